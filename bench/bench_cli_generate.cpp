// sorvane-gen generate --all --output DIR on a PostgreSQL database of 1,000
// tables of 20 columns each, with the 14 shipped formats, run as a process.
// In the same run, in alternating turns: psql -Atc reading the same
// catalogue (the table list, then every table's columns), and the expansions
// alone (the joined text of the 14 formats for every table's field entries,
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
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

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
#include "FieldCatalogue.h"
#include "GenerationJob.h"
#include "UnitMkSql.h"

extern char** environ;

namespace {

constexpr int kTables = 1000;
constexpr int kColumns = 20;
constexpr int kFormats = 14;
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

std::string Env(const char* Name) {
  const char* value = std::getenv(Name);
  return value ? value : "";
}

// Runs Args (the program found on PATH) and returns what it printed.
std::string Run(std::vector<std::string> Args) {
  int out[2];
  if (::pipe(out) != 0) throw std::runtime_error("pipe failed");
  std::vector<char*> argv;
  for (std::string& arg : Args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addclose(&actions, out[1]);
  pid_t pid = -1;
  const int error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  std::string text;
  if (error == 0) {
    char buffer[65536];
    ssize_t got;
    while ((got = ::read(out[0], buffer, sizeof(buffer))) > 0) text.append(buffer, got);
  }
  ::close(out[0]);
  if (error != 0) throw std::runtime_error("cannot start " + Args[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error(Args[0] + " failed");
  return text;
}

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
  return Run(args);
}

std::size_t Lines(const std::string& Text) {
  std::size_t lines = 0;
  for (char c : Text) lines += c == '\n';
  return lines;
}

// What psqlodbc's SQLTables asks for tables and views, without system schemas.
const char kTablesQuery[] =
    "SELECT c.relname FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = "
    "c.relnamespace WHERE c.relkind IN ('r', 'v', 'p', 'm', 'f') AND n.nspname NOT IN "
    "('pg_catalog', 'information_schema') AND n.nspname !~ '^pg_toast' ORDER BY n.nspname, "
    "c.relname";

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
  if (Lines(Psql("postgres", {exists})) == 0) {
    Psql("postgres", {"CREATE DATABASE " + std::string(kDatabase)});
  }
  if (Lines(Psql(kDatabase, {kTablesQuery})) < static_cast<std::size_t>(kTables)) {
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
  std::vector<std::string> Output;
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
    for (const TFieldRow& row : MakeFieldRows(fields.FieldList(), {})) {
      table.Output.push_back(FieldEntry(row));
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
  if (FormatCount != kFormats) throw std::runtime_error("not the 14 shipped formats");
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
  for (int i = 1; i <= kFormats; ++i) command.push_back("--format=" + std::to_string(i));

  std::vector<std::string> perTable = {kTablesQuery};
  for (const TableEntries& table : tables) {
    perTable.push_back(ColumnsQuery("c.relname = '" + table.Name + "' AND n.nspname = 'public'"));
  }
  const std::vector<std::string> oneQuery = {
      kTablesQuery, ColumnsQuery("c.relkind IN ('r', 'v') AND n.nspname = 'public'")};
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
    const double turn = bench::Seconds([&] { Run(command); });
    State.SetIterationTime(turn);
    commandSeconds += turn;
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(output))
      files += entry.is_regular_file();
    complete = complete && files == kTables;

    std::string read;
    psqlSeconds += bench::Seconds([&] { read = Psql(kDatabase, perTable); });
    complete = complete && Lines(read) == catalogueLines;
    clientSeconds += bench::Seconds([&] { read = Psql(kDatabase, perTable, client); });
    complete = complete && Lines(read) == catalogueLines;
    oneQuerySeconds += bench::Seconds([&] { read = Psql(kDatabase, oneQuery, client); });
    complete = complete && Lines(read) == catalogueLines;

    textBytes = 0;
    expansionSeconds += bench::Seconds([&] {
      for (const TableEntries& table : tables) {
        textBytes += MakeRunText(table.Output, {}, "", table.Name, FormatCount, [](int) {
                       return true;
                     }).size();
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
