// SPDX-License-Identifier: Apache-2.0
// Speed of a generation run through the real main window, on the offscreen
// platform: a table of 1,600 field rows (4 of them also where fields), every
// shipped format ticked, from the press of "ソース生成" to the result text
// painted in the result pane. Each figure is measured against a floor in the
// same program, in alternating blocks so that a change in the machine's load
// falls on both:
//
//   BM_GenerationRun   the whole run over the expansions alone (MakeSource for
//                      every format with the same entries, joined into one
//                      text): expansion_ratio, goal under 3
//   BM_ShowText        SetText of the run's text and the pane's first paint
//                      over the expansions alone: show_ratio, goal under 1
//   BM_SelectAllCopy   Ctrl+A, Ctrl+C on the focused pane until the clipboard
//                      holds the text: copy_ms, goal under 10 ms; copy_ratio
//                      over QClipboard::setText of the same text alone
//   BM_ScrollToEnd     Ctrl+End and the pane repainted: scroll_ms, goal under
//                      5 ms; scroll_ratio over a repaint at the top;
//                      scroll_all_ms with the scroll bars painted too
//   BM_PaneMemory      the heap a pane holds for the shown text over the
//                      text's bytes: held_ratio, goal under 2
//   BM_SmallRun        the whole run at 40 field rows: run_ms, goal under
//                      2 ms; expansion_ratio over its expansions
//
// The shipped formats are taken from SORVANE_FORMAT_DIR, else from the format
// folder that the build puts beside the programs.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "Application.h"
#include "BenchSupport.h"
#include "FieldRows.h"
#include "SourceView.h"
#include "UnitMain.h"
#include "UnitMkSql.h"
#include "WindowBenchSupport.h"
#include "WindowTiming.h"

namespace {

using bench::KeyClick;
using bench::Paired;
using bench::Seconds;
using bench::TPaintWatch;
using bench::TPair;

constexpr int kFields = 1600;
constexpr int kSmallFields = 40;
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
  QTreeWidget* Fields = nullptr;
  QPushButton* Generate = nullptr;
  TSourceView* Result = nullptr;
  TRunInputs Inputs;  // the entries a run builds from the rows
  int Formats = 0;
};
Bench* The = nullptr;

void Settle() {
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

// The field rows as a table choice makes them, the first four also where
// fields, and the entries that a run builds from them.
void SetFieldRows(int Count) {
  The->Fields->clear();
  The->Inputs.OutputFields.clear();
  The->Inputs.WhereFields.clear();
  for (int i = 0; i < Count; ++i) {
    const bool where = i < kWhereFields;
    const std::string entry = (Quoted(i) ? "*" : " ") + FieldName(i);
    std::unique_ptr<QTreeWidgetItem> row =
        field_rows::MakeRow(TFieldRow{"  " + FieldName(i), Quoted(i) ? "*文字" : " 整数(int)",
                                      Quoted(i) ? "50" : " ", kFlagOn, where ? kFlagOn : kFlagOff},
                            entry, nullptr);
    The->Fields->addTopLevelItem(row.release());
    The->Inputs.OutputFields.push_back(entry);
    if (where) The->Inputs.WhereFields.push_back(entry);
  }
}

// The expansions of the run alone: every ticked format, in list order, with
// the same entries and names, joined.
std::string Expansions() {
  TExpansionScratch scratch;  // shared by the expansions, as in a run
  std::string text;
  for (int i = 0; i < The->Formats; ++i) {
    std::string source;
    MakeSource(The->Inputs, i, source, scratch);
    text += source;
  }
  return text;
}

// Text as the pane gives it back: one LF per CR LF line end.
std::string WithLfEnds(const std::string& Text) {
  std::string shown;
  shown.reserve(Text.size());
  for (std::size_t i = 0; i < Text.size(); ++i) {
    if (!(Text[i] == '\r' && i + 1 < Text.size() && Text[i + 1] == '\n')) shown += Text[i];
  }
  return shown;
}

// Whether the pane shows Text: as given, and as its plain text.
bool PaneShows(const std::string& Text) {
  return The->Result->Utf8Text() == Text &&
         The->Result->toPlainText().toStdString() == WithLfEnds(Text);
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

constexpr double kMs = 1e3;

void BM_GenerationRun(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    BackToFormats();
    state.ResumeTiming();
    Run();
  }
  const std::string text = Expansions();
  if (!PaneShows(text)) {
    state.SkipWithError("the pane does not show the expansions' text");
    return;
  }
  // A run takes a few milliseconds: blocks of about 20 ms.
  const TPair run = Paired(
      [] {
        BackToFormats();
        return Seconds(Run);
      },
      [] { return Seconds([] { benchmark::DoNotOptimize(Expansions()); }); }, 2.0, 0.02);
  state.counters["expansion_ratio"] = run.Ratio;
  state.counters["run_ms"] = run.Work * kMs;
  state.counters["expansions_ms"] = run.Floor * kMs;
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

// Showing the joined text alone, as the window does it: the text into the
// pane, caret and view to the start, and the pane's first paint.
void BM_ShowText(benchmark::State& state) {
  The->Window->ShowPanel(5);
  Settle();
  const std::string text = Expansions();
  TPaintWatch paints(*The->Result->viewport());
  auto show = [&text] {
    The->Result->SetText(text);
    The->Result->viewport()->repaint();
  };
  for (auto _ : state) show();
  if (!paints.Painted() || !PaneShows(text)) {
    state.SkipWithError("the pane was not painted with the expansions' text");
    return;
  }
  const TPair shown =
      Paired([&] { return Seconds(show); },
             [] { return Seconds([] { benchmark::DoNotOptimize(Expansions()); }); }, 2.0, 0.02);
  state.counters["show_ratio"] = shown.Ratio;
  state.counters["show_ms"] = shown.Work * kMs;
  state.counters["expansions_ms"] = shown.Floor * kMs;
  Settle();
}
BENCHMARK(BM_ShowText)->Unit(benchmark::kMillisecond)->UseRealTime();

// The focused pane showing the run's text, on the source panel.
bool FocusPaneWithText(benchmark::State& State, const std::string& Text) {
  The->Window->ShowPanel(5);
  The->Result->SetText(Text);
  The->Window->activateWindow();
  The->Result->setFocus();
  Settle();
  if (QApplication::focusWidget() != The->Result) {
    State.SkipWithError("the pane does not get the focus");
    return false;
  }
  return true;
}

// Select all and copy with the keys, as the user copies the result, until
// the pane has painted the selection; the floor is handing the same text to
// the clipboard alone. Before each of them the selection is taken away and
// the clipboard is given the floor's text, so that neither pays for freeing
// a text that the other left there.
void BM_SelectAllCopy(benchmark::State& state) {
  const std::string text = Expansions();
  if (!FocusPaneWithText(state, text)) return;
  QClipboard& clipboard = *QApplication::clipboard();
  const QString plain = The->Result->toPlainText();
  auto copy = [] {
    QWidget& pane = *QApplication::focusWidget();
    KeyClick(pane, Qt::Key_A, Qt::ControlModifier);
    KeyClick(pane, Qt::Key_C, Qt::ControlModifier);
    QCoreApplication::processEvents();
  };
  auto reset = [&] {
    The->Result->Select(0, 0);
    clipboard.setText(plain);
    QCoreApplication::processEvents();
  };
  for (auto _ : state) {
    state.PauseTiming();
    reset();
    state.ResumeTiming();
    copy();
  }
  // The pane's copy, not the floor's text that reset puts there.
  const QString copied = clipboard.text();
  if (copied.constData() == plain.constData() || copied != plain ||
      plain.toStdString() != WithLfEnds(text)) {
    state.SkipWithError("the clipboard does not hold the pane's text");
    return;
  }
  const TPair times = Paired(
      [&] {
        reset();
        return Seconds(copy);
      },
      [&] {
        reset();
        return Seconds([&] { clipboard.setText(plain); });
      },
      1.0, 0.02);
  state.counters["copy_ratio"] = times.Ratio;
  state.counters["copy_ms"] = times.Work * kMs;
  state.counters["set_text_us"] = times.Floor * 1e6;
  reset();
}
BENCHMARK(BM_SelectAllCopy)->Unit(benchmark::kMillisecond)->UseRealTime();

// Ctrl+End on the focused pane and the pane repainted at the text's end; the
// floor is a repaint at the top. Also the same with the message loop run
// after it, which paints the moved scroll bar too.
void BM_ScrollToEnd(benchmark::State& state) {
  const std::string text = Expansions();
  if (!FocusPaneWithText(state, text)) return;
  TSourceView& pane = *The->Result;
  auto toEnd = [&pane] {
    KeyClick(*QApplication::focusWidget(), Qt::Key_End, Qt::ControlModifier);
    pane.viewport()->repaint();
  };
  auto toTop = [&pane] {
    KeyClick(*QApplication::focusWidget(), Qt::Key_Home, Qt::ControlModifier);
    pane.viewport()->repaint();
    QCoreApplication::processEvents();
  };
  TPaintWatch paints(*pane.viewport());
  for (auto _ : state) {
    state.PauseTiming();
    toTop();
    paints.Painted();
    state.ResumeTiming();
    toEnd();
  }
  if (!paints.Painted() || pane.CaretPosition() != pane.CharacterCount() ||
      pane.FirstVisibleLine() == 0) {
    state.SkipWithError("Ctrl+End did not show the text's end");
    return;
  }
  const TPair scrolled = Paired(
      [&] {
        toTop();
        return Seconds(toEnd);
      },
      [&] {
        toTop();
        return Seconds([&] { pane.viewport()->repaint(); });
      },
      1.0, 0.02);
  state.counters["scroll_ratio"] = scrolled.Ratio;
  state.counters["scroll_ms"] = scrolled.Work * kMs;
  state.counters["top_repaint_ms"] = scrolled.Floor * kMs;
  // The same with the scroll bars and whatever else changed painted too.
  const TPair whole = Paired(
      [&] {
        toTop();
        return Seconds([&] {
          toEnd();
          QCoreApplication::processEvents();
        });
      },
      [&] {
        toTop();
        return Seconds([&] { pane.viewport()->repaint(); });
      },
      1.0, 0.02);
  state.counters["scroll_all_ratio"] = whole.Ratio;
  state.counters["scroll_all_ms"] = whole.Work * kMs;
  toTop();
}
BENCHMARK(BM_ScrollToEnd)->Unit(benchmark::kMillisecond)->UseRealTime();

// The heap that a pane of the result pane's size and font holds for the run's
// text, after SetText and after its first paint, over the text's bytes. A new
// pane each time, so that no room kept from an earlier text hides what the
// text takes; the first one, which may also fill the font's caches, is not
// counted.
void BM_PaneMemory(benchmark::State& state) {
  const std::string text = Expansions();
  double held = 0, shown = 0;
  for (auto _ : state) {
    for (int round = 0; round < 2; ++round) {
      TSourceView pane;
      pane.setFont(The->Result->font());
      pane.resize(The->Result->size());
      pane.show();
      Settle();
      const double before = bench::HeapBytesInUse();
      pane.SetText(text);
      const double afterSet = bench::HeapBytesInUse();
      pane.viewport()->repaint();
      const double afterPaint = bench::HeapBytesInUse();
      if (pane.Utf8Text() != text) {
        state.SkipWithError("the pane does not hold the text");
        return;
      }
      if (before <= 0) {
        state.SkipWithError("the C library gives no heap figures (a sanitizer's allocator?)");
        return;
      }
      held = afterSet - before;
      shown = afterPaint - before;
    }
  }
  state.counters["text_KB"] = static_cast<double>(text.size()) / 1024;
  state.counters["held_KB"] = held / 1024;
  state.counters["held_ratio"] = held / static_cast<double>(text.size());
  state.counters["shown_held_ratio"] = shown / static_cast<double>(text.size());
}
BENCHMARK(BM_PaneMemory)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The whole run on a table of 40 field rows, against its expansions; the
// 1,600 rows are put back afterwards.
void BM_SmallRun(benchmark::State& state) {
  SetFieldRows(kSmallFields);
  for (auto _ : state) {
    state.PauseTiming();
    BackToFormats();
    state.ResumeTiming();
    Run();
  }
  const std::string text = Expansions();
  if (!PaneShows(text)) {
    state.SkipWithError("the pane does not show the expansions' text");
  } else {
    const TPair run = Paired(
        [] {
          BackToFormats();
          return Seconds(Run);
        },
        [] { return Seconds([] { benchmark::DoNotOptimize(Expansions()); }); }, 2.0, 0.02);
    state.counters["expansion_ratio"] = run.Ratio;
    state.counters["run_ms"] = run.Work * kMs;
    state.counters["expansions_ms"] = run.Floor * kMs;
    state.counters["out_bytes"] = static_cast<double>(text.size());
  }
  SetFieldRows(kFields);
}
BENCHMARK(BM_SmallRun)->Unit(benchmark::kMillisecond)->UseRealTime();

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
  The = &bench;

  bench.Fields = window.findChild<QTreeWidget*>(QStringLiteral("lvField"));
  SetFieldRows(kFields);
  window.findChild<QAction*>(QStringLiteral("miFormatChkOn"))->trigger();
  bench.Formats = window.findChild<QListWidget*>(QStringLiteral("cbOutList"))->count();
  bench.Generate = window.findChild<QPushButton*>(QStringLiteral("btSrcMake"));
  bench.Result = window.findChild<TSourceView*>(QStringLiteral("meSQL"));
  if (bench.Formats == 0) {
    std::fprintf(stderr, "no formats found in %s\n", bench::FormatFolder().c_str());
    return 1;
  }
  if (bench.Result == nullptr) {
    std::fprintf(stderr, "the result pane meSQL is not a TSourceView\n");
    return 1;
  }
  std::printf("%d formats, %d field rows\n", bench.Formats, kFields);

  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  The = nullptr;
  bench.Window.reset();
  return 0;
}
