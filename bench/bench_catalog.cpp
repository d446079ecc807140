// SPDX-License-Identifier: Apache-2.0
// The database catalogue against PostgreSQL: connect and list 10,000 tables,
// and read the fields of a table with 1,600 columns, each next to psql doing
// the matching catalog query in the same run.
//
// Needs the servers of script/services: run
//   script/services start /tmp/svc && source /tmp/svc/env && build/bench/bench_catalog
// The first run makes the database sorvane_bench (10,000 tables and one of
// 1,600 columns) on that server; without the servers every benchmark is skipped.
#include <benchmark/benchmark.h>
#include <stdio.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "ADOConnection.h"
#include "ADOTable.h"
#include "ChildProcess.h"

namespace {

using bench::Env;

constexpr int kTables = 10000;
constexpr int kColumns = 1600;
const char kDatabase[] = "sorvane_bench";

bool ServerThere() {
  return !Env("SORVANE_PG_PORT").empty();
}

// psql as the test user over TCP; the password reaches it through PGPASSWORD,
// which PrepareDatabase sets, so that it is in no command line.
std::string Psql(const std::string& Database, const std::string& Sql) {
  return "psql -X -q -h " + Env("SORVANE_PG_HOST") + " -p " + Env("SORVANE_PG_PORT") + " -U " +
         Env("SORVANE_PG_USER") + " -d " + Database + " -v ON_ERROR_STOP=1 -Atc \"" + Sql + "\"";
}

// Runs Command and returns what it printed.
std::string Output(const std::string& Command) {
  FILE* pipe = ::popen(Command.c_str(), "r");
  if (!pipe) throw std::runtime_error("cannot run psql");
  std::string out;
  char buffer[65536];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0) out.append(buffer, got);
  if (::pclose(pipe) != 0) throw std::runtime_error("psql failed");
  return out;
}

std::size_t CountLines(const std::string& Command) {
  const std::string out = Output(Command);
  std::size_t lines = 0;
  for (char c : out) lines += c == '\n';
  return lines;
}

// Makes the benchmark database once; a run that was cut short is completed.
void PrepareDatabase() {
  static bool done = false;
  if (done) return;
  ::setenv("PGPASSWORD", Env("SORVANE_PG_PASSWORD").c_str(), 1);
  const std::string exists = Psql(
      "postgres", "SELECT 1 FROM pg_database WHERE datname = '" + std::string(kDatabase) + "'");
  if (CountLines(exists) == 0) {
    Output(Psql("postgres", "CREATE DATABASE " + std::string(kDatabase)));
  }
  // One transaction per thousand tables: a single one runs out of locks.
  for (int first = 1; first <= kTables; first += 1000) {
    const int last = std::min(kTables, first + 999);
    Output(Psql(kDatabase,
                "DO \\$\\$ BEGIN FOR i IN " + std::to_string(first) + ".." + std::to_string(last) +
                    " LOOP EXECUTE format('CREATE TABLE IF NOT EXISTS t%s (id integer PRIMARY KEY, "
                    "name varchar(40), price numeric(10,2))', lpad(i::text, 5, '0')); END LOOP; "
                    "END \\$\\$;"));
  }
  Output(Psql(kDatabase,
              "DO \\$\\$ BEGIN EXECUTE 'CREATE TABLE IF NOT EXISTS wide (' || (SELECT "
              "string_agg(format('c%s %s', g, CASE g % 4 WHEN 0 THEN 'integer' WHEN 1 THEN "
              "'varchar(20)' WHEN 2 THEN 'numeric(8,2)' ELSE 'date' END), ', ') FROM "
              "generate_series(1, " +
                  std::to_string(kColumns) + ") g) || ')'; END \\$\\$;"));
  done = true;
}

std::string ConnectionString() {
  return "Provider=MSDASQL.1;Extended Properties=\"DRIVER=PostgreSQL Unicode;Servername=" +
         Env("SORVANE_PG_HOST") + ";Port=" + Env("SORVANE_PG_PORT") + ";Database=" + kDatabase +
         "\"";
}

bool Ready(benchmark::State& State) {
  if (!ServerThere()) {
    State.SkipWithError("PostgreSQL is not running: start script/services and source its env");
    return false;
  }
  PrepareDatabase();
  return true;
}

// The names and types of the columns of a table, in order.
const char kColumnsQuery[] =
    "SELECT a.attname, pg_catalog.format_type(a.atttypid, a.atttypmod) FROM "
    "pg_catalog.pg_attribute a WHERE a.attrelid = 'wide'::regclass AND a.attnum > 0 AND NOT "
    "a.attisdropped ORDER BY a.attnum";

void BM_ConnectAndListTables(benchmark::State& State) {
  if (!Ready(State)) return;
  std::vector<std::string> names;
  for (auto _ : State) {
    TADOConnection connection;
    connection.SetConnectionString(ConnectionString());
    connection.Open(Env("SORVANE_PG_USER"), Env("SORVANE_PG_PASSWORD"));
    connection.GetTableNames(names);
    connection.Close();
  }
  if (names.size() != kTables + 1) State.SkipWithError("unexpected number of tables");
  State.counters["tables"] = static_cast<double>(names.size());
}

void BM_PsqlListTables(benchmark::State& State) {
  if (!Ready(State)) return;
  const std::string command = Psql(kDatabase, bench::kPsqlTablesQuery);
  std::size_t lines = 0;
  for (auto _ : State) lines = CountLines(command);
  State.counters["tables"] = static_cast<double>(lines);
}

void BM_ConnectAndOpenWideTable(benchmark::State& State) {
  if (!Ready(State)) return;
  int fields = 0;
  for (auto _ : State) {
    TADOConnection connection;
    connection.SetConnectionString(ConnectionString());
    connection.Open(Env("SORVANE_PG_USER"), Env("SORVANE_PG_PASSWORD"));
    TADOTable table(connection);
    table.SetTableName("wide");
    table.Open();
    fields = table.FieldCount();
    table.Close();
    connection.Close();
  }
  if (fields != kColumns) State.SkipWithError("unexpected number of fields");
  State.counters["fields"] = fields;
}

void BM_OpenWideTableOnOpenConnection(benchmark::State& State) {
  if (!Ready(State)) return;
  TADOConnection connection;
  connection.SetConnectionString(ConnectionString());
  connection.Open(Env("SORVANE_PG_USER"), Env("SORVANE_PG_PASSWORD"));
  TADOTable table(connection);
  table.SetTableName("wide");
  for (auto _ : State) {
    table.Open();
    table.Close();
  }
}

void BM_PsqlWideTable(benchmark::State& State) {
  if (!Ready(State)) return;
  const std::string command = Psql(kDatabase, kColumnsQuery);
  std::size_t lines = 0;
  for (auto _ : State) lines = CountLines(command);
  State.counters["fields"] = static_cast<double>(lines);
}

BENCHMARK(BM_ConnectAndListTables)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PsqlListTables)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ConnectAndOpenWideTable)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PsqlWideTable)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenWideTableOnOpenConnection)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
