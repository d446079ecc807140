// Speed of a generation run through the real main window, on the offscreen
// platform: a table of 1,600 field rows (4 of them also where fields), every
// shipped format ticked, from the press of "ソース生成" to the result text
// painted in the pane. In the same program it times the expansions alone
// (MakeSource for every format with the same entries, joined into one text)
// and reports expansion_ratio = run time / expansion time, measured in
// alternating blocks so that a change in the machine's load falls on both.
// The goal is a ratio under 2.
//
// The shipped formats are taken from SORVANE_FORMAT_DIR, else from the format
// folder that the build puts beside the programs.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QAction>
#include <QCoreApplication>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Application.h"
#include "BenchSupport.h"
#include "UnitMain.h"
#include "UnitMkSql.h"
#include "WindowBenchSupport.h"

namespace {

using bench::Seconds;

constexpr int kFields = 1600;
constexpr int kWhereFields = 4;

// The field name of row i; every third field is quoted.
std::string FieldName(int Index) {
  return "FIELD_NAME_" + std::to_string(Index);
}
bool Quoted(int Index) {
  return Index % 3 == 0;
}

struct Bench {
  std::unique_ptr<bench::ProgramFolder> Program;
  std::unique_ptr<TFormMain> Window;
  QPushButton* Generate = nullptr;
  QPlainTextEdit* Result = nullptr;
  std::vector<std::string> OutputFields;
  std::vector<std::string> WhereFields;
  int Formats = 0;
};
Bench* The = nullptr;

void Settle() {
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

// The expansions of the run alone: every ticked format, in list order, with
// the same entries and names, joined.
std::string Expansions() {
  std::string text;
  for (int i = 0; i < The->Formats; ++i) {
    std::string source;
    MakeSource(The->OutputFields, The->WhereFields, "", "", i, source);
    text += source;
  }
  return text;
}

// One run as the user makes it: on the format panel, a press of the button,
// then the window painted with the result.
void Run() {
  The->Generate->click();
  QCoreApplication::processEvents();
}
void BackToFormats() {
  The->Window->ShowPanel(3);
  QCoreApplication::processEvents();
}

void BM_GenerationRun(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    BackToFormats();
    state.ResumeTiming();
    Run();
  }
  std::string text = Expansions();
  // The pane shows the joined text, one line per CR LF line.
  std::string shown;
  shown.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) shown += text[i];
  }
  if (The->Result->toPlainText().toStdString() != shown) {
    state.SkipWithError("the pane does not show the expansions' text");
    return;
  }
  // A run takes a few milliseconds: blocks of about 20 ms.
  const double ratio = bench::SelfTimedRatio(
      [] {
        BackToFormats();
        return Seconds(Run);
      },
      [] { return Seconds([] { benchmark::DoNotOptimize(Expansions()); }); }, 2.0, 0.02);
  state.counters["expansion_ratio"] = ratio;
  state.counters["out_bytes"] = static_cast<double>(text.size());
  std::size_t lines = 0;
  for (std::size_t at = 0; (at = text.find("\r\n", at)) != std::string::npos; at += 2) ++lines;
  state.counters["out_lines"] = static_cast<double>(lines);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_GenerationRun)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ExpansionsAlone(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(Expansions());
}
BENCHMARK(BM_ExpansionsAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

// Showing the joined text alone, as the window does it: UTF-8 to Qt text,
// into the pane's document, caret to the start, and the pane painted.
void BM_ShowText(benchmark::State& state) {
  const std::string text = Expansions();
  for (auto _ : state) {
    The->Result->document()->setPlainText(QString::fromStdString(text));
    The->Result->moveCursor(QTextCursor::Start);
    QCoreApplication::processEvents();
  }
}
BENCHMARK(BM_ShowText)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  TApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);

  Bench bench;
  bench.Program = std::make_unique<bench::ProgramFolder>();
  bench.Window = std::make_unique<TFormMain>(bench.Program->ExePath());
  TFormMain& window = *bench.Window;
  window.show();
  Settle();

  // The rows as a table choice makes them, the first four also where fields.
  auto* fields = window.findChild<QTreeWidget*>(QStringLiteral("lvField"));
  for (int i = 0; i < kFields; ++i) {
    const bool where = i < kWhereFields;
    auto row = std::make_unique<QTreeWidgetItem>(
        QStringList{QStringLiteral("  ") + QString::fromStdString(FieldName(i)),
                    Quoted(i) ? QStringLiteral("*文字") : QStringLiteral(" 整数(int)"),
                    Quoted(i) ? QStringLiteral("50") : QStringLiteral(" "), QStringLiteral("出力"),
                    where ? QStringLiteral("出力") : QStringLiteral("-")});
    fields->addTopLevelItem(row.release());
    const std::string entry = (Quoted(i) ? "*" : " ") + FieldName(i);
    bench.OutputFields.push_back(entry);
    if (where) bench.WhereFields.push_back(entry);
  }
  window.findChild<QAction*>(QStringLiteral("miFormatChkOn"))->trigger();
  bench.Formats = window.findChild<QListWidget*>(QStringLiteral("cbOutList"))->count();
  bench.Generate = window.findChild<QPushButton*>(QStringLiteral("btSrcMake"));
  bench.Result = window.findChild<QPlainTextEdit*>(QStringLiteral("meSQL"));
  if (bench.Formats == 0) {
    std::fprintf(stderr, "no formats found in %s\n", bench::FormatFolder().c_str());
    return 1;
  }
  std::printf("%d formats, %d field rows\n", bench.Formats, kFields);
  The = &bench;

  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  The = nullptr;
  bench.Window.reset();
  return 0;
}
