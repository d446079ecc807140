// SPDX-License-Identifier: Apache-2.0
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <thread>
#include <utility>

#include "Commands.h"
#include "DatabaseError.h"
#include "ErrorOutput.h"
#include "ExpansionPipeline.h"
#include "GenerationJob.h"
#include "Localized.h"
#include "OutputFile.h"
#include "SignalCleanup.h"
#include "TemplateReader.h"
#include "UnitMkSql.h"

namespace gen {

namespace {

// From this many tables on, a run reads the column catalogue at once, and
// the structures of this many tables in one round trip.
constexpr std::size_t kCatalogueAtOnce = 16;
constexpr std::size_t kStructuresAtOnce = 64;
// Tables read and waiting for their expansion at most, on each of the
// threads that expand them.
constexpr std::size_t kExpansionsWaiting = 8;

// The threads that expand a run's tables: up to three, one fewer than the
// processors, which leaves one to the reading and the writing.
unsigned ExpansionThreads() {
  const unsigned processors = std::thread::hardware_concurrency();
  return std::clamp(processors <= 1 ? 1u : processors - 1, 1u, 3u);
}

// Every name of Named must be a field of Fields.
void CheckNamed(const std::vector<TField>& Fields, const std::vector<std::string>& Named,
                const std::string& Table) {
  for (const std::string& name : Named) {
    const bool found = std::any_of(Fields.begin(), Fields.end(), [&name](const TField& Field) {
      return Field.FieldName == name;
    });
    if (!found) {
      throw UsageError(Localized("テーブル %1 にフィールド \"%2\" はありません", {Table, name}));
    }
  }
}

}  // namespace

// The chosen formats, checked before the password is asked for.
void TGenerateCommand::BeforeConnect() {
  LoadFormats();
  FTicked = ChosenFormats();
  CheckReadable(FTicked);
  // The body lines a chosen format drops are said once, as its body is read.
  for (std::size_t i = 0; i < FTicked.size(); ++i) {
    if (FTicked[i] && !Dropped[i].empty()) Say(Dropped[i]);
  }
  // The facts' keys are looked up only for formats that write them or
  // choose lines by them: one more catalogue call a table.
  for (std::size_t i = 0; i < FTicked.size() && !FWritesKeys; ++i) {
    FWritesKeys = FTicked[i] && UsesKeyFacts(FormatTable[i]);
  }
}

TRunInputs TGenerateCommand::TableInputs(const std::string& Table) {
  const std::vector<TField> fields = Session.ReadFields(Table);
  CheckNamed(fields, O.Where, Table);
  CheckNamed(fields, O.Skip, Table);
  const std::vector<TDescribedField> described =
      Session.Describe(fields, Keys(Table, O.WhereKeys   ? kWhereKeys
                                           : FWritesKeys ? kGenerateKeys
                                                         : kNoKeys));
  // --skip takes a field out of the output, --where puts it into the where
  // clause, and so does --where-keys for the key fields.
  std::vector<TFieldFlags> flags;
  flags.reserve(described.size());
  for (const TDescribedField& field : described) {
    const std::string name = field.Name();
    flags.push_back(
        {!Holds(O.Skip, name), Holds(O.Where, name) || (O.WhereKeys && field.Facts.Key)});
  }
  TRunInputs inputs = Session.RunInputs(described, flags);
  if (O.WhereKeys && inputs.WhereFields.empty()) {
    Say(
        Localized("警告: テーブル %1 には主キーがありません。UPDATE、DELETE、SELECT に WHERE が"
                  "付かず、すべての行が対象になります。",
                  {Table}));
  }
  return inputs;
}

std::string TGenerateCommand::TableText(const TRunInputs& Inputs) const {
  // Each thread that expands tables has a work record of its own.
  thread_local TFormatRec work;
  std::string text = MakeRunText(
      Inputs, static_cast<int>(FTicked.size()),
      [this](int Entry) { return FTicked[static_cast<std::size_t>(Entry)]; }, work);
  if (O.Lf) return WithLfLineEnds(text);
  return text;
}

int TGenerateCommand::RunConnected() {
  std::vector<std::string> listed;
  Session.TableNames(listed);
  const std::vector<std::string> tables = O.All ? listed : O.Names;
  CheckListed(tables, listed);
  if (O.OutputDir) {
    std::error_code error;
    std::filesystem::create_directories(*O.OutputDir, error);
    if (!platform::IsFolder(*O.OutputDir)) {
      throw TExit(kFile, Localized("出力フォルダを作れませんでした: %1", {*O.OutputDir}));
    }
  }
  const bool progress = tables.size() > 1 && ::isatty(STDERR_FILENO) == 1;
  std::string out;
  std::optional<TOutputBatch> files;
  if (O.OutputDir) files.emplace(*O.OutputDir);
  std::vector<std::string> failed;  // the tables that could not be read
  // A run over many tables reads the driver's column catalogue in one call
  // instead of one call a table, the structures a batch at a time, and on
  // PostgreSQL the primary keys in one query; each table takes the same facts
  // from them.
  TRunCatalogue catalogue;
  const bool many = O.All || tables.size() >= kCatalogueAtOnce;
  if (many) {
    catalogue.ReadAll(Connection);
    if (FWritesKeys || O.WhereKeys) catalogue.ReadKeys(Connection);
    Fields.SetCatalogue(&catalogue);
  }
  struct TForgetCatalogue {
    TADOTable& Table;
    ~TForgetCatalogue() { Table.SetCatalogue(nullptr); }
  } forget{Fields};
  {
    TExpansionPipeline expansions(ExpansionThreads(), kExpansionsWaiting);
    // While the run's threads live only the writing one takes the termination
    // signals, so that their cleanup never runs beside a file being made or
    // put in place; it runs there as soon as the file is whole.
    const TSignalsHeld writerOnly;
    for (std::size_t k = 0; k < tables.size(); ++k) {
      if (progress) {
        ShowProgress(std::to_string(k + 1) + " / " + std::to_string(tables.size()) + "  " +
                     tables[k]);
      }
      TRunInputs inputs;
      try {
        if (many && k % kStructuresAtOnce == 0) {
          const auto batchEnd = tables.begin() + static_cast<std::ptrdiff_t>(std::min(
                                                     k + kStructuresAtOnce, tables.size()));
          catalogue.ReadStructures(
              Connection,
              std::vector<std::string>(tables.begin() + static_cast<std::ptrdiff_t>(k), batchEnd));
        }
        inputs = TableInputs(tables[k]);
      } catch (const EDatabaseError& error) {
        // Standard output stops at the table; files are written for the
        // tables that could be read, and the run ends with the database's status.
        if (!files) throw;
        Say(Localized("テーブル %1 を読めませんでした: %2", {tables[k], error.what()}));
        failed.push_back(tables[k]);
        continue;
      }
      // The expansion and the writing of this table go on beside the reading
      // of the next ones; the texts are written in the tables' order.
      expansions.Push([this, inputs = std::move(inputs)] { return TableText(inputs); },
                      [&files, &out, name = OutputFileName(tables[k])](const std::string& Text) {
                        if (files) {
                          files->Add(name, Text);
                        } else {
                          out += Text;
                        }
                      });
    }
    if (files) expansions.PushWrite([&files] { files->Commit(); });
    expansions.Finish();
  }
  ClearProgress();
  if (!failed.empty()) {
    std::string names;
    for (const std::string& table : failed) names += (names.empty() ? "" : ", ") + table;
    throw TExit(kDatabase,
                Localized("%1 個のテーブルを読めなかったため、そのファイルは書いていません: %2",
                          {std::to_string(failed.size()), names}));
  }
  // Standard output gets the text only once every table has been made.
  if (!O.OutputDir) WriteOut(out);
  return kDone;
}

}  // namespace gen
