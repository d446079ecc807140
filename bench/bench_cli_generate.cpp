// SPDX-License-Identifier: Apache-2.0
// sorvane-gen generate --all --output DIR on a PostgreSQL database of 1,000
// tables of 20 columns each, with every shipped format, run as a process.
// In the same run, in alternating turns: psql -Atc reading the same
// catalogue (the table list, then every table's columns), and the expansions
// alone (the joined text of the formats for every table's field entries,
// in this process). Reports the time per table and the ratio of the command
// to the sum of psql and the expansions (ratio; client_ratio against the psql
// program without Debian's wrapper script; one_query_ratio against psql
// reading all the columns in one query instead of one query per table).
//
// Needs the servers of script/services: run
//   script/services start /tmp/svc && source /tmp/svc/env &&
//   build/bench/bench_cli_generate
// The first run on a server makes the database sorvane_bench_1k20 there;
// without the servers the benchmark is skipped.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "ADOConnection.h"
#include "ADOTable.h"
#include "BenchSupport.h"
#include "ChildProcess.h"
#include "FieldCatalogue.h"
#include "GenerationJob.h"
#include "UnitMkSql.h"

namespace {

using bench::Env;

constexpr int kTables = 1000;
constexpr int kColumns = 20;
constexpr int kTurns = 3;
const char kDatabase[] = "sorvane_bench_1k20";
constexpr double kMiB = 1024.0 * 1024.0;

// A temporary folder, removed with what it holds.
class TempFolder {
public:
  TempFolder() {
    std::string name = (std::filesystem::temp_directory_path() / "sorvane-bench.XXXXXX").string();
    if (::mkdtemp(name.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    FPath = name;
  }
  ~TempFolder() {
    std::error_code error;
    std::filesystem::remove_all(FPath, error);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& Path() const { return FPath; }

private:
  std::filesystem::path FPath;
};

// Program (psql) as the test user over TCP, one -c per statement; the
// password reaches it through PGPASSWORD, which main sets.
std::string Psql(const std::string& Database, const std::vector<std::string>& Statements,
                 const std::string& Program = "psql") {
  std::vector<std::string> args = {Program,
                                   "-X",
                                   "-q",
                                   "-h",
                                   Env("SORVANE_PG_HOST"),
                                   "-p",
                                   Env("SORVANE_PG_PORT"),
                                   "-U",
                                   Env("SORVANE_PG_USER"),
                                   "-d",
                                   Database,
                                   "-v",
                                   "ON_ERROR_STOP=1",
                                   "-At"};
  for (const std::string& statement : Statements) args.insert(args.end(), {"-c", statement});
  return bench::RunChild(args).Out;
}

// The columns of the tables that Filter picks: name, type, size, nullability.
std::string ColumnsQuery(const std::string& Filter) {
  return "SELECT c.relname, a.attname, pg_catalog.format_type(a.atttypid, a.atttypmod), "
         "a.attlen, a.attnotnull FROM pg_catalog.pg_attribute a JOIN pg_catalog.pg_class c ON "
         "c.oid = a.attrelid JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace WHERE " +
         Filter + " AND a.attnum > 0 AND NOT a.attisdropped ORDER BY c.relname, a.attnum";
}

// Makes the benchmark database once per server: tables t0001..t1000, each an
// integer key and 19 columns of the usual types.
void PrepareDatabase() {
  const std::string exists =
      "SELECT 1 FROM pg_database WHERE datname = '" + std::string(kDatabase) + "'";
  if (bench::LineCount(Psql("postgres", {exists})) == 0) {
    Psql("postgres", {"CREATE DATABASE " + std::string(kDatabase)});
  }
  if (bench::LineCount(Psql(kDatabase, {bench::kPsqlTablesQuery})) <
      static_cast<std::size_t>(kTables)) {
    std::fprintf(stderr, "making %d tables in %s...\n", kTables, kDatabase);
    const char* types[] = {"varchar(40)",  "integer",   "numeric(10,2)", "date",
                           "text",         "timestamp", "boolean",       "bigint",
                           "char(8)",      "bytea",     "smallint",      "double precision",
                           "varchar(200)", "time",      "real",          "varchar(10)",
                           "integer",      "text",      "numeric(18,4)"};
    std::string columns = "id integer PRIMARY KEY";
    for (int i = 0; i < kColumns - 1; ++i) {
      columns += ", c" + std::to_string(i + 2) + " " + types[i];
    }
    Psql(kDatabase, {"DO $$ BEGIN FOR i IN 1.." + std::to_string(kTables) +
                     " LOOP EXECUTE format('CREATE TABLE IF NOT EXISTS t%s (" + columns +
                     ")', lpad(i::text, 4, '0')); IF i % 250 = 0 THEN COMMIT; END IF; END "
                     "LOOP; END $$;"});
  }
}

std::string ConnectionString() {
  return "Provider=MSDASQL.1;Extended Properties=\"DRIVER=PostgreSQL Unicode;Servername=" +
         Env("SORVANE_PG_HOST") + ";Port=" + Env("SORVANE_PG_PORT") + ";Database=" + kDatabase +
         "\"";
}

// The output and where field entries of every table, as the command makes
// them without --where or --skip.
struct TableEntries {
  std::string Name;
  TRunInputs Inputs;  // the output entries and the table name
};

std::vector<TableEntries> ReadEntries() {
  TADOConnection connection;
  connection.SetConnectionString(ConnectionString());
  connection.SetLoginPrompt(false);
  connection.Open(Env("SORVANE_PG_USER"), Env("SORVANE_PG_PASSWORD"));
  std::vector<std::string> names;
  connection.GetTableNames(names);
  TADOTable fields{connection};
  std::vector<TableEntries> tables;
  for (const std::string& name : names) {
    fields.SetTableName(name);
    fields.Open();
    TableEntries table{name, {}};
    table.Inputs.TableName = name;
    for (const TFieldRow& row : MakeFieldRows(fields.FieldList(), {})) {
      table.Inputs.OutputFields.push_back(FieldEntry(row));
    }
    fields.Close();
    tables.push_back(std::move(table));
  }
  connection.Close();
  return tables;
}

void GenerateAll(benchmark::State& State) {
  PrepareDatabase();
  const std::string formats = SORVANE_FORMATS_DIR;
  LoadFormatTable(
      formats + "/", [](const std::string&) { return FormatCount; }, [](const std::string&) {});
  if (FormatCount == 0) throw std::runtime_error("no shipped formats");
  const std::vector<TableEntries> tables = ReadEntries();
  if (tables.size() != kTables) throw std::runtime_error("unexpected number of tables");

  const TempFolder home;
  ::setenv("XDG_CONFIG_HOME", (home.Path() / "config").c_str(), 1);
  const std::string output = home.Path() / "out";
  std::vector<std::string> command = {SORVANE_GEN_EXE,
                                      "--connect",
                                      ConnectionString(),
                                      "--kind",
                                      "4",
                                      "--user",
                                      Env("SORVANE_PG_USER"),
                                      "--password-env",
                                      "SORVANE_PG_PASSWORD",
                                      "--formats-dir",
                                      formats,
                                      "generate",
                                      "--all",
                                      "--output",
                                      output};
  for (int i = 1; i <= FormatCount; ++i) command.push_back("--format=" + std::to_string(i));

  std::vector<std::string> perTable = {bench::kPsqlTablesQuery};
  for (const TableEntries& table : tables) {
    perTable.push_back(ColumnsQuery("c.relname = '" + table.Name + "' AND n.nspname = 'public'"));
  }
  const std::vector<std::string> oneQuery = {
      bench::kPsqlTablesQuery, ColumnsQuery("c.relkind IN ('r', 'v') AND n.nspname = 'public'")};
  const std::string client = bench::ClientProgram();
  const std::size_t catalogueLines = kTables + kTables * kColumns;

  double commandSeconds = 0;
  double psqlSeconds = 0;
  double clientSeconds = 0;
  double oneQuerySeconds = 0;
  double expansionSeconds = 0;
  bool complete = true;
  std::size_t textBytes = 0;
  for (auto _ : State) {
    std::filesystem::remove_all(output);
    const double turn = bench::Seconds([&] { bench::RunChild(command); });
    State.SetIterationTime(turn);
    commandSeconds += turn;
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(output))
      files += entry.is_regular_file();
    complete = complete && files == kTables;

    std::string read;
    psqlSeconds += bench::Seconds([&] { read = Psql(kDatabase, perTable); });
    complete = complete && bench::LineCount(read) == catalogueLines;
    clientSeconds += bench::Seconds([&] { read = Psql(kDatabase, perTable, client); });
    complete = complete && bench::LineCount(read) == catalogueLines;
    oneQuerySeconds += bench::Seconds([&] { read = Psql(kDatabase, oneQuery, client); });
    complete = complete && bench::LineCount(read) == catalogueLines;

    textBytes = 0;
    expansionSeconds += bench::Seconds([&] {
      for (const TableEntries& table : tables) {
        textBytes += MakeRunText(table.Inputs, FormatCount, [](int) { return true; }).size();
      }
    });
  }
  if (!complete) State.SkipWithError("a file or a catalogue line is missing");
  const double turns = static_cast<double>(State.iterations());
  State.counters["tables"] = kTables;
  State.counters["per_table_ms"] = commandSeconds * 1000 / turns / kTables;
  State.counters["psql_ms"] = psqlSeconds * 1000 / turns;
  State.counters["client_ms"] = clientSeconds * 1000 / turns;
  State.counters["one_query_ms"] = oneQuerySeconds * 1000 / turns;
  State.counters["expansion_ms"] = expansionSeconds * 1000 / turns;
  State.counters["text_MiB"] = static_cast<double>(textBytes) / kMiB;
  State.counters["ratio"] = commandSeconds / (psqlSeconds + expansionSeconds);
  State.counters["client_ratio"] = commandSeconds / (clientSeconds + expansionSeconds);
  State.counters["one_query_ratio"] = commandSeconds / (oneQuerySeconds + expansionSeconds);
}

void BM_CommandGenerateAll(benchmark::State& State) {
  if (Env("SORVANE_PG_PORT").empty()) {
    State.SkipWithError("PostgreSQL is not running: start script/services and source its env");
    return;
  }
  try {
    GenerateAll(State);
  } catch (const std::exception& Error) {
    State.SkipWithError(Error.what());
  }
}
BENCHMARK(BM_CommandGenerateAll)
    ->Iterations(kTurns)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  ::setenv("PGPASSWORD", Env("SORVANE_PG_PASSWORD").c_str(), 1);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
