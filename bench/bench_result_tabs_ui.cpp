// SPDX-License-Identifier: Apache-2.0
// Memory of the real main window holding 64 result tabs, on the offscreen
// platform: 64 generation runs, each of every shipped format on a table of
// 1,600 field rows (4 of them also where fields), then every tab shown once
// in turn. The floor is the text the tabs hold: the bytes of the 64 results.
// It reports the growth of the resident memory from before the first run to
// its peak over that text (growth_ratio; the goal is under 3), and the
// process's whole peak over that text (peak_ratio).
//
// The shipped formats are taken from SORVANE_FORMAT_DIR, else from the format
// folder that the build puts beside the programs.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QAction>
#include <QCoreApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTreeWidget>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Application.h"
#include "FieldRows.h"
#include "SourceView.h"
#include "UnitMain.h"
#include "UnitMkSql.h"
#include "WindowBenchSupport.h"

namespace {

using bench::kMiB;

constexpr int kFields = 1600;
constexpr int kWhereFields = 4;
constexpr int kTabs = 64;

void Settle() {
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

// The field name of row i; every third field is quoted.
std::string FieldName(int Index) {
  return "FIELD_NAME_" + std::to_string(Index);
}
bool Quoted(int Index) {
  return Index % 3 == 0;
}

// The main window with the field rows of a 1,600-column table and every
// format ticked, as a table choice and the format menu leave it.
struct Window {
  bench::ProgramFolder Program;
  std::unique_ptr<TFormMain> Form;
  std::vector<std::string> OutputFields;
  std::vector<std::string> WhereFields;
  int Formats = 0;

  Window() : Form(std::make_unique<TFormMain>(Program.ExePath())) {
    Form->show();
    Settle();
    auto* fields = Form->findChild<QTreeWidget*>(QStringLiteral("lvField"));
    for (int i = 0; i < kFields; ++i) {
      const bool where = i < kWhereFields;
      const std::string entry = (Quoted(i) ? "*" : " ") + FieldName(i);
      std::unique_ptr<QTreeWidgetItem> row = field_rows::MakeRow(
          TFieldRow{"  " + FieldName(i), Quoted(i) ? "*文字" : " 整数(int)", Quoted(i) ? "50" : " ",
                    kFlagOn, where ? kFlagOn : kFlagOff},
          entry, nullptr);
      fields->addTopLevelItem(row.release());
      OutputFields.push_back(entry);
      if (where) WhereFields.push_back(entry);
    }
    Form->findChild<QAction*>(QStringLiteral("miFormatChkOn"))->trigger();
    Formats = Form->findChild<QListWidget*>(QStringLiteral("cbOutList"))->count();
    Settle();
  }
  template <class T>
  T* Control(const char* Name) const {
    return Form->findChild<T*>(QString::fromLatin1(Name));
  }
  // One run as the user makes it: on the format panel, a press of the
  // button, then the window painted with the result.
  void Run() const {
    Form->ShowPanel(3);
    QCoreApplication::processEvents();
    Control<QPushButton>("btSrcMake")->click();
    QCoreApplication::processEvents();
  }
  // The user's choice of result tab Index, then the window painted.
  void ShowTab(int Index) const {
    Control<QTabBar>("tcPage")->setCurrentIndex(Index);
    QCoreApplication::processEvents();
  }
  // The text of one run: every format's expansion with the same entries, joined.
  std::string Expected() const {
    std::string text;
    for (int i = 0; i < Formats; ++i) {
      std::string source;
      MakeSource(OutputFields, WhereFields, "", "", i, source);
      text += source;
    }
    return text;
  }
  // Whether the pane shows Text: as given, and as its plain text, one line
  // per CR LF line.
  bool Shows(const std::string& Text) const {
    const auto& pane = *Control<TSourceView>("meSQL");
    if (pane.Utf8Text() != Text) return false;
    std::string shown;
    shown.reserve(Text.size());
    for (std::size_t i = 0; i < Text.size(); ++i) {
      if (!(Text[i] == '\r' && i + 1 < Text.size() && Text[i + 1] == '\n')) shown += Text[i];
    }
    return pane.toPlainText().toStdString() == shown;
  }
};

void BM_SixtyFourResultTabs(benchmark::State& State) {
  Window window;
  if (window.Formats == 0) {
    State.SkipWithError("no formats found: build sorvane_formats or set SORVANE_FORMAT_DIR");
    return;
  }
  const double runBytes = static_cast<double>(window.Expected().size());
  const double textBytes = runBytes * kTabs;

  const double before = bench::ResidentBytes();
  if (!bench::ResetPeak()) {
    State.SkipWithError("the peak memory cannot be reset (/proc/self/clear_refs)");
    return;
  }
  double afterFirst = 0;
  for (auto _ : State) {
    for (int tab = 0; tab < kTabs; ++tab) {
      window.Run();
      if (tab == 0) afterFirst = bench::ResidentBytes();
    }
  }
  const double runsPeak = bench::PeakResidentBytes();
  const double afterRuns = bench::ResidentBytes();
  for (int tab = 0; tab < kTabs; ++tab) window.ShowTab(tab);
  const double shownPeak = bench::PeakResidentBytes();
  const double afterShown = bench::ResidentBytes();

  if (window.Control<QTabBar>("tcPage")->count() != kTabs || !window.Shows(window.Expected())) {
    State.SkipWithError("the window does not hold the runs' texts");
    return;
  }
  State.counters["formats"] = window.Formats;
  State.counters["text_MiB"] = textBytes / kMiB;
  State.counters["before_MiB"] = before / kMiB;
  State.counters["peak_MiB"] = runsPeak / kMiB;
  State.counters["after_MiB"] = afterRuns / kMiB;
  State.counters["growth_ratio"] = (runsPeak - before) / textBytes;
  State.counters["peak_ratio"] = runsPeak / textBytes;
  // What each tab after the first adds, over its text.
  State.counters["tab_ratio"] = (afterRuns - afterFirst) / (runBytes * (kTabs - 1));
  // After every tab was shown once more.
  State.counters["shown_growth_ratio"] = (shownPeak - before) / textBytes;
  State.counters["shown_after_MiB"] = afterShown / kMiB;
}
BENCHMARK(BM_SixtyFourResultTabs)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  TApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  std::printf("%d result tabs of %d field rows, every shipped format\n", kTabs, kFields);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
