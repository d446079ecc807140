// SPDX-License-Identifier: Apache-2.0
// A PostgreSQL database of 100,000 tables: the connect command of the real
// main window (offscreen) and its table list, beside psql -Atc listing the
// same tables, in alternating turns in the same run. Reports the time of
// each and their ratio (psql_ratio; client_ratio against the psql program
// without Debian's wrapper script), the window's memory growth for the list,
// and psql's peak memory and its growth for the list. A second benchmark
// does the same with the connection object alone, without the window.
//
// Needs the servers of script/services: run
//   script/services start /tmp/svc && source /tmp/svc/env &&
//   build/bench/bench_catalog_window_ui
// The first run on a server makes the database sorvane_bench_100k there
// (several minutes); without the servers every benchmark is skipped.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "ADOConnection.h"
#include "Application.h"
#include "BenchSupport.h"
#include "ChildProcess.h"
#include "Dialogs.h"
#include "UnitMain.h"
#include "WindowBenchSupport.h"

namespace {

using bench::Env;
using bench::kMiB;

constexpr int kTables = 100000;
constexpr int kTurns = 5;  // turns of each side for the ratio
const char kDatabase[] = "sorvane_bench_100k";

// Program (psql) as the test user over TCP; the password reaches it through
// PGPASSWORD, which main sets, so that it is in no command line.
bench::ChildOutput Psql(const std::string& Database, const std::string& Sql, bool Peak = false,
                        const std::string& Program = "psql") {
  return bench::RunChild(
      {Program, "-X", "-q", "-h", Env("SORVANE_PG_HOST"), "-p", Env("SORVANE_PG_PORT"), "-U",
       Env("SORVANE_PG_USER"), "-d", Database, "-v", "ON_ERROR_STOP=1", "-Atc", Sql},
      Peak ? CHILD_PEAK_EXE : nullptr);
}

// Makes the benchmark database once per server; a run that was cut short is
// completed. One DO block commits after every thousand tables: a single
// transaction runs out of locks.
bool PrepareDatabase() {
  static bool done = false;
  if (done) return true;
  if (Env("SORVANE_PG_PORT").empty()) return false;
  const std::string exists =
      "SELECT 1 FROM pg_database WHERE datname = '" + std::string(kDatabase) + "'";
  if (bench::LineCount(Psql("postgres", exists).Out) == 0) {
    Psql("postgres", "CREATE DATABASE " + std::string(kDatabase));
  }
  if (bench::LineCount(Psql(kDatabase, bench::kPsqlTablesQuery).Out) <
      static_cast<std::size_t>(kTables)) {
    std::fprintf(stderr, "making %d tables in %s...\n", kTables, kDatabase);
    Psql(kDatabase, "DO $$ BEGIN FOR i IN 1.." + std::to_string(kTables) +
                        " LOOP EXECUTE format('CREATE TABLE IF NOT EXISTS t%s (id integer "
                        "PRIMARY KEY, name varchar(40), price numeric(10,2))', lpad(i::text, 6, "
                        "'0')); IF i % 1000 = 0 THEN COMMIT; END IF; END LOOP; END $$;");
  }
  done = true;
  return true;
}

std::string ConnectionString(const std::string& Database) {
  return "Provider=MSDASQL.1;Extended Properties=\"DRIVER=PostgreSQL Unicode;Servername=" +
         Env("SORVANE_PG_HOST") + ";Port=" + Env("SORVANE_PG_PORT") + ";Database=" + Database +
         "\"";
}

bool Ready(benchmark::State& State) {
  try {
    if (PrepareDatabase()) return true;
    State.SkipWithError("PostgreSQL is not running: start script/services and source its env");
  } catch (const std::exception& Error) {
    State.SkipWithError(Error.what());
  }
  return false;
}

// psql listing the tables, through the wrapper and as the program alone:
// seconds of each, and the program's peak memory.
struct PsqlTurns {
  const std::string Client = bench::ClientProgram();
  double Seconds = 0;
  double ClientSeconds = 0;
  double PeakBytes = 0;
  bool Listed = true;  // every turn listed every table
  void Turn() {
    bench::ChildOutput child;
    Seconds += bench::Seconds([&] { child = Psql(kDatabase, bench::kPsqlTablesQuery, false); });
    Listed = Listed && bench::LineCount(child.Out) == kTables;
    ClientSeconds +=
        bench::Seconds([&] { child = Psql(kDatabase, bench::kPsqlTablesQuery, true, Client); });
    Listed = Listed && bench::LineCount(child.Out) == kTables;
    PeakBytes = std::max(PeakBytes, child.PeakBytes);
  }
  // The program's peak memory when it lists nothing.
  double BaseBytes() const {
    return Psql(kDatabase, std::string(bench::kPsqlTablesQuery) + " LIMIT 0", true, Client)
        .PeakBytes;
  }
  void Report(benchmark::State& State, double WorkSeconds) const {
    const double turns = static_cast<double>(State.iterations());
    State.counters["psql_ms"] = Seconds * 1000 / turns;
    State.counters["psql_ratio"] = WorkSeconds / Seconds;
    State.counters["client_ms"] = ClientSeconds * 1000 / turns;
    State.counters["client_ratio"] = WorkSeconds / ClientSeconds;
    if (!Listed) State.SkipWithError("psql does not list the tables");
  }
};

// The main window in the direct mode with the test user's name and password,
// its message boxes recorded instead of shown.
class Window {
public:
  Window() : FForm(std::make_unique<TFormMain>(FProgram.ExePath())) {
    FOldHandler = dialogs::SetMessageHandler(
        [this](dialogs::MessageKind, const QString& Text) { FMessages += Text.toStdString(); });
    FForm->show();
    Settle();
    Control<QLineEdit>("edUser")->setText(QString::fromStdString(Env("SORVANE_PG_USER")));
    Control<QLineEdit>("edPass")->setText(QString::fromStdString(Env("SORVANE_PG_PASSWORD")));
    Control<QRadioButton>("rbSw2")->setChecked(true);
    Settle();
  }
  ~Window() { dialogs::SetMessageHandler(FOldHandler); }
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // A press of "接続" with Database in the connection string, then the
  // window painted with the table panel.
  void Connect(const std::string& Database) {
    Control<QLineEdit>("edConnect")->setText(QString::fromStdString(ConnectionString(Database)));
    Control<QPushButton>("btOpen")->click();
    QCoreApplication::processEvents();
    if (!FMessages.empty()) throw std::runtime_error(FMessages);
  }
  int Tables() const { return Control<QComboBox>("cbTable")->count(); }
  std::string Status() const { return Control<QLabel>("stbInfoPanel1")->text().toStdString(); }

private:
  static void Settle() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  }
  template <class T>
  T* Control(const char* Name) const {
    return FForm->findChild<T*>(QString::fromLatin1(Name));
  }

  bench::ProgramFolder FProgram;
  std::unique_ptr<TFormMain> FForm;
  dialogs::MessageHandler FOldHandler;
  std::string FMessages;
};

void WindowConnectAndListTables(benchmark::State& State) {
  Window window;
  // The first connect loads the driver: made to the small test database, so
  // that the memory measured next belongs to the list.
  const double start = bench::ResidentBytes();
  window.Connect(Env("SORVANE_PG_DATABASE"));
  const double before = bench::ResidentBytes();
  bench::ResetPeak();
  window.Connect(kDatabase);
  const double peak = bench::PeakResidentBytes();
  const double after = bench::ResidentBytes();
  if (window.Tables() != kTables) {
    State.SkipWithError("the window does not list the tables");
    return;
  }

  PsqlTurns psql;
  double seconds = 0;
  for (auto _ : State) {
    const double turn = bench::Seconds([&] { window.Connect(kDatabase); });
    State.SetIterationTime(turn);
    seconds += turn;
    psql.Turn();
  }
  const double psqlBase = psql.BaseBytes();
  State.counters["tables"] = window.Tables();
  psql.Report(State, seconds);
  State.counters["before_MiB"] = before / kMiB;
  State.counters["driver_load_MiB"] = (before - start) / kMiB;
  State.counters["list_growth_MiB"] = (after - before) / kMiB;
  State.counters["list_peak_MiB"] = (peak - before) / kMiB;
  State.counters["window_MiB"] = bench::ResidentBytes() / kMiB;
  State.counters["psql_peak_MiB"] = psql.PeakBytes / kMiB;
  State.counters["psql_growth_MiB"] = (psql.PeakBytes - psqlBase) / kMiB;
  std::printf("status panel: %s\n", window.Status().c_str());
}
void BM_WindowConnectAndListTables(benchmark::State& State) {
  if (!Ready(State)) return;
  try {
    WindowConnectAndListTables(State);
  } catch (const std::exception& Error) {
    State.SkipWithError(Error.what());
  }
}
BENCHMARK(BM_WindowConnectAndListTables)
    ->Iterations(kTurns)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_ConnectionConnectAndListTables(benchmark::State& State) {
  if (!Ready(State)) return;
  PsqlTurns psql;
  double seconds = 0;
  std::vector<std::string> names;
  for (auto _ : State) {
    const double turn = bench::Seconds([&] {
      TADOConnection connection;
      connection.SetConnectionString(ConnectionString(kDatabase));
      connection.Open(Env("SORVANE_PG_USER"), Env("SORVANE_PG_PASSWORD"));
      connection.GetTableNames(names);
      connection.Close();
    });
    State.SetIterationTime(turn);
    seconds += turn;
    psql.Turn();
  }
  if (names.size() != kTables) State.SkipWithError("unexpected number of tables");
  State.counters["tables"] = static_cast<double>(names.size());
  psql.Report(State, seconds);
}
BENCHMARK(BM_ConnectionConnectAndListTables)
    ->Iterations(kTurns)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  ::setenv("PGPASSWORD", Env("SORVANE_PG_PASSWORD").c_str(), 1);
  TApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
