// SPDX-License-Identifier: Apache-2.0
#include "GenerationSession.h"

#include <algorithm>
#include <utility>

#include "DatabaseError.h"
#include "DriverPrimaryKeys.h"
#include "GenerationJob.h"

// Takes a table from an open connection to the text of a run. Connecting sets the database name
// and name rules; describing a table opens it, finds its keys by a policy and pairs each field
// with its entry and facts; flags then sort the fields into output and where lists. The session's
// names are shared state, copied into the inputs when they are made and again around each
// expansion. Connect must come before describing a table, since table and key lookups go through
// the connection.
TKeySource KeySourceOf(const TKeySources& Sources, std::optional<int> Kind) {
  if (!Kind) return Sources.NoKind;
  // A kind of -1 still counts as a kind and takes OtherKinds; an empty optional alone takes
  // NoKind. With the marks of kFieldListKeys, kind 0 gives ServerProcedure, kind 2 None, and no
  // kind DriverCall.
  return *Kind == dkSqlServer ? Sources.SqlServerKind : Sources.OtherKinds;
}

std::vector<TDescribedField> DescribeFields(const std::vector<TField>& Fields,
                                            const std::vector<std::string>& Keys,
                                            const std::string& Dbms) {
  // One key list serves both purposes, so marks and facts cannot differ here.
  return DescribeFields(Fields, TTableKeys{Keys, Keys}, Dbms);
}

std::vector<TDescribedField> DescribeFields(const std::vector<TField>& Fields,
                                            const TTableKeys& Keys, const std::string& Dbms) {
  std::vector<TFieldRow> rows = MakeFieldRows(Fields, Keys.Marks);
  std::vector<TDescribedField> described;
  described.reserve(Fields.size());
  for (std::size_t i = 0; i < Fields.size(); ++i) {
    TDescribedField field;
    // The entry is made from the row before the row is moved away in the next step.
    field.Entry = FieldEntry(rows[i]);
    field.Row = std::move(rows[i]);
    field.Facts = FactsOf(Fields[i], Keys.Facts, Dbms);
    described.push_back(std::move(field));
  }
  return described;
}

namespace {

// The one rule from fields and flags to the entries and facts of a run, over
// Count fields: EntryOf(i), FactsOf(i) (null when not known) and FlagsOf(i).
template <class TEntryOf, class TFactsOf, class TFlagsOf>
void Choose(std::size_t Count, const TEntryOf& EntryOf, const TFactsOf& FactsOf,
            const TFlagsOf& FlagsOf, TRunInputs& Inputs) {
  // Facts go in for all fields or for none. One field without facts, even one with neither flag
  // set, keeps them all out, so that a fact never stands beside another field's entry.
  bool withFacts = true;
  for (std::size_t i = 0; i < Count; ++i) withFacts = withFacts && FactsOf(i) != nullptr;
  for (std::size_t i = 0; i < Count; ++i) {
    const TFieldFlags& flags = FlagsOf(i);
    if (flags.Output) {
      // Entries are appended and nothing is cleared first, so Inputs should arrive with empty
      // field lists.
      Inputs.OutputFields.push_back(EntryOf(i));
      if (withFacts) Inputs.OutputFacts.push_back(*FactsOf(i));
    }
    if (flags.Where) {
      Inputs.WhereFields.push_back(EntryOf(i));
      if (withFacts) Inputs.WhereFacts.push_back(*FactsOf(i));
    }
  }
}

}  // namespace

void ChooseFields(const std::vector<TFieldChoice>& Fields, TRunInputs& Inputs) {
  Choose(
      Fields.size(), [&](std::size_t i) -> const std::string& { return Fields[i].Entry; },
      [&](std::size_t i) { return Fields[i].Facts ? &*Fields[i].Facts : nullptr; },
      [&](std::size_t i) -> const TFieldFlags& { return Fields[i].Flags; }, Inputs);
}

void ChooseFields(const std::vector<TDescribedField>& Fields, const std::vector<TFieldFlags>& Flags,
                  TRunInputs& Inputs) {
  // The shorter list sets the count: fields without a flag pair are left out, and surplus flags
  // are ignored.
  Choose(
      std::min(Fields.size(), Flags.size()),
      [&](std::size_t i) -> const std::string& { return Fields[i].Entry; },
      [&](std::size_t i) { return &Fields[i].Facts; },
      [&](std::size_t i) -> const TFieldFlags& { return Flags[i]; }, Inputs);
}

void TGenerationSession::BeginConnect() {
  if (FConnection.Connected()) FConnection.Close();
  FDatabaseName.clear();
}

bool TGenerationSession::Connect(const TConnectionProfile& Profile, const std::string& User,
                                 const std::string& Password, bool LoginPrompt) {
  // Set before the opening, so the name stays set even when the connection does not open. The name
  // rules change only after success, so a failed connect leaves the earlier ones in place.
  FDatabaseName = Profile.DatabaseName;
  FConnection.SetConnectionString(Profile.ConnectionString);
  FConnection.SetLoginPrompt(LoginPrompt);
  FConnection.Open(User, Password);
  if (!FConnection.Connected()) return false;
  FNames = NameRulesOf(FConnection);
  return true;
}

void TGenerationSession::TableNames(std::vector<std::string>& List) const {
  FConnection.GetTableNames(List,
                            [this](std::string_view Part) { return FNames.NeedsQuotes(Part); });
}

void TGenerationSession::SetTable(const std::string& Table) {
  FTableName = Table;
  // The schema and bare name are worked out once, by the connection as it is now; a later connect
  // does not refresh them until a table is set again.
  FTableRef = FConnection.TableRefOf(Table);
}

void TGenerationSession::OpenTable(const std::string& Table) {
  SetTable(Table);
  // Closes a table left open by an earlier description whose key lookup threw, before the name
  // changes.
  if (FTable.Active()) FTable.Close();
  FTable.SetTableName(FTableName);
  FTable.Open();
}

void TGenerationSession::NameRun(TRunInputs& Run) const {
  Run.DatabaseName = FDatabaseName;
  Run.TableName = FTableName;
  Run.SchemaName = FTableRef.Schema;
  Run.BareTableName = FTableRef.Table;
  Run.Names = FNames;
}

std::vector<TDescribedField> TGenerationSession::DescribeTable(const std::string& Table,
                                                               const TKeyPolicy& Policy,
                                                               std::optional<int> Kind) {
  OpenTable(Table);
  // The lookup runs while the table object is open. If it throws, the session already carries the
  // new table name.
  const TTableKeys keys = PrimaryKeys(FTableName, Policy, Kind);
  std::vector<TDescribedField> described = Describe(FTable.FieldList(), keys);
  FTable.Close();
  return described;
}

std::vector<TField> TGenerationSession::ReadFields(const std::string& Table) {
  OpenTable(Table);
  // The fields are copied out before the table object is closed.
  std::vector<TField> fields = FTable.FieldList();
  FTable.Close();
  return fields;
}

const std::vector<std::string>* TGenerationSession::KeysReadAtOnce(const std::string& Table) const {
  // A run over many tables may have read every table's key at once, which
  // are the driver call's keys.
  const TRunCatalogue* catalogue = FTable.Catalogue();
  return catalogue != nullptr ? catalogue->KeysOf(FConnection, Table) : nullptr;
}

// Gets the keys from one source. For both driver sources, keys already read for the whole run are
// copied and returned without a call to the driver.
std::vector<std::string> TGenerationSession::KeysFrom(const std::string& Table, TKeySource Source) {
  std::vector<std::string> keys;
  switch (Source) {
    case TKeySource::None:
      break;
    case TKeySource::ServerProcedure:
      LookUpPrimaryKeys(FQuery, Table, dkSqlServer, keys);
      break;
    case TKeySource::DriverCall:
      if (const std::vector<std::string>* read = KeysReadAtOnce(Table)) return *read;
      try {
        LookUpDriverPrimaryKeys(FConnection, Table, keys);
      } catch (const EOdbcError&) {
        throw;
      } catch (const EDatabaseError&) {
        // A driver without the call: no keys.
      }
      break;
    case TKeySource::DriverCallOnly:
      if (const std::vector<std::string>* read = KeysReadAtOnce(Table)) return *read;
      LookUpDriverPrimaryKeys(FConnection, Table, keys);
      break;
  }
  return keys;
}

TTableKeys TGenerationSession::PrimaryKeys(const std::string& Table, const TKeyPolicy& Policy,
                                           std::optional<int> Kind) {
  const TKeySource marks = KeySourceOf(Policy.Marks, Kind);
  const TKeySource facts = KeySourceOf(Policy.Facts, Kind);
  TTableKeys keys;
  keys.Marks = KeysFrom(Table, marks);
  // DriverCall and DriverCallOnly ask the same call; DriverCallOnly fails
  // where DriverCall gives no keys.
  const bool sameCall = facts == TKeySource::DriverCall && marks == TKeySource::DriverCallOnly;
  if (facts == marks || sameCall) {
    keys.Facts = keys.Marks;
  } else {
    keys.Facts = KeysFrom(Table, facts);
  }
  return keys;
}

std::vector<TDescribedField> TGenerationSession::Describe(const std::vector<TField>& Fields,
                                                          const TTableKeys& Keys) const {
  return DescribeFields(Fields, Keys, FConnection.DbmsName());
}

TRunInputs TGenerationSession::RunInputs(const std::vector<TFieldChoice>& Fields) const {
  TRunInputs inputs;
  ChooseFields(Fields, inputs);
  NameRun(inputs);
  return inputs;
}

TRunInputs TGenerationSession::RunInputs(const std::vector<TDescribedField>& Fields,
                                         const std::vector<TFieldFlags>& Flags) const {
  TRunInputs inputs;
  ChooseFields(Fields, Flags, inputs);
  NameRun(inputs);
  return inputs;
}

// Inputs is taken by value because its names are rewritten during the run; the caller's own inputs
// stay unchanged.
std::string TGenerationSession::RunText(TRunInputs Inputs, int EntryCount,
                                        const std::function<bool(int Entry)>& Ticked,
                                        const std::function<void(int Entry)>& AfterEntry) const {
  // The session's names as they stand when each format runs: a table chosen
  // or a connection made while the window's run lets the message loop run
  // names the later formats.
  NameRun(Inputs);
  // The lambda changes the same Inputs object that the run reads by reference, which is how new
  // names reach the next entry. AfterEntry must run first, since it may change the session's
  // names. The fields and facts stay those passed in, even when another table is chosen meanwhile.
  return MakeRunText(Inputs, EntryCount, Ticked, [&](int Entry) {
    if (AfterEntry) AfterEntry(Entry);
    NameRun(Inputs);
  });
}
