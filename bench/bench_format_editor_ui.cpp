// SPDX-License-Identifier: Apache-2.0
// Speed of the format editor's live preview, through the real editor window
// on the offscreen platform: a keystroke in meFormat (a letter typed, then
// taken back) until the preview meFormatPreview is painted with the new
// expansion, for a table of 1,600 fields (4 of them also where fields), with
// the shipped INSERT and UPDATE templates. In the same run, in alternating
// blocks, the floor: the expansion alone (MakeSource of the loaded format for
// the same fields). Reports keystroke_ms (goal under 16 ms, one frame) and
// expansion_ratio = keystroke / expansion (goal at most 3), and where the
// keystroke's time goes: update_ms (the preview's work), paint_ms (the
// preview painted), editor_paint_ms (the editor's own text painted).
//
// The shipped formats are taken from SORVANE_FORMAT_DIR, else from the format
// folder that the build puts beside the programs.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QTextBlock>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Application.h"
#include "BenchSupport.h"
#include "FormatPreview.h"
#include "SourceView.h"
#include "UnitFormat.h"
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
constexpr int kWhereFields = 4;
constexpr double kMs = 1e3;

// 1,600 fields, every third one text, the first four also where fields.
TRunInputs Fields() {
  TRunInputs inputs;
  inputs.TableName = "CUSTOMER_TABLE";
  inputs.DatabaseName = "SALES_DATABASE";
  for (int i = 0; i < kFields; ++i) {
    const std::string entry = (i % 3 == 0 ? "*" : " ") + ("FIELD_NAME_" + std::to_string(i));
    inputs.OutputFields.push_back(entry);
    if (i < kWhereFields) inputs.WhereFields.push_back(entry);
  }
  return inputs;
}

void Settle() {
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

std::string Folder() {
  std::string folder = bench::FormatFolder();
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

void BM_Keystroke(benchmark::State& state, const std::string& File) {
  const std::string folder = Folder();
  int32_t entries = 0;
  LoadFormatTable(
      folder, [&](const std::string&) { return entries++; }, [](const std::string&) {});
  const std::vector<std::string> files = FormatFileNames(folder);
  const auto at = std::find(files.begin(), files.end(), File);
  if (at == files.end()) {
    state.SkipWithError("the shipped format is missing");
    return;
  }
  const int32_t index = static_cast<int32_t>(at - files.begin());
  const TRunInputs inputs = Fields();

  // The editor on a copy of the file, so that nothing is ever saved into the build.
  bench::ProgramFolder program;
  const std::string path =
      program.ExePath().substr(0, program.ExePath().rfind('/')) + "/format/" + File;
  TFormFormat editor(path);
  editor.setAttribute(Qt::WA_DeleteOnClose, false);
  editor.SetRunInputs(inputs);
  editor.resize(1100, 700);
  editor.show();
  Settle();
  auto* text = editor.findChild<QPlainTextEdit*>(QStringLiteral("meFormat"));
  auto* preview = editor.findChild<TSourceView*>(QStringLiteral("meFormatPreview"));
  // The caret at the end of the first body line after the settings: a letter
  // there changes every run's text.
  QTextBlock block = text->document()->firstBlock();
  while (block.isValid() && block.text().startsWith(QLatin1Char('#'))) block = block.next();
  QTextCursor caret(block);
  caret.movePosition(QTextCursor::EndOfBlock);
  text->setTextCursor(caret);
  text->setFocus();
  TPaintWatch painted(*preview->viewport());

  bool typed = false;
  std::string before = preview->Utf8Text();
  // One key: a letter, or the Backspace that takes it back; the preview runs
  // once the key is taken and is painted before the call returns.
  const auto keystroke = [&] {
    return Seconds([&] {
      if (typed) {
        KeyClick(*text, Qt::Key_Backspace);
      } else {
        KeyClick(*text, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
      }
      typed = !typed;
      while (!painted.Painted()) QCoreApplication::processEvents();
    });
  };
  std::string expanded;
  TExpansionScratch scratch;  // kept between expansions, as the preview keeps its own
  const auto expansion = [&] {
    return Seconds([&] {
      MakeSource(inputs, index, expanded, scratch);
      benchmark::DoNotOptimize(expanded.data());
    });
  };
  for (auto _ : state) keystroke();
  if (typed) keystroke();
  if (preview->Utf8Text() != before) {
    state.SkipWithError("the preview did not come back to its text");
    return;
  }
  keystroke();
  if (preview->Utf8Text() == before) {
    state.SkipWithError("a keystroke did not change the preview");
    return;
  }
  keystroke();
  const TPair pair = Paired(keystroke, expansion, 2.0, 0.02);
  // Where a keystroke's time goes: the preview's work (expansion, problems,
  // the text handed to the pane), the paint of the preview, and the paint of
  // the editor's own text, which QPlainTextEdit repaints whole on each change.
  double update = 0;
  double paint = 0;
  double editorPaint = 0;
  for (int i = 0; i < 20; ++i) {
    update += Seconds([&] { editor.UpdatePreview(); });
    paint += Seconds([&] { preview->viewport()->repaint(); });
    editorPaint += Seconds([&] { text->viewport()->repaint(); });
  }
  painted.Painted();
  state.counters["update_ms"] = update / 20 * kMs;
  state.counters["paint_ms"] = paint / 20 * kMs;
  state.counters["editor_paint_ms"] = editorPaint / 20 * kMs;
  state.counters["keystroke_ms"] = pair.Work * kMs;
  state.counters["expansion_ms"] = pair.Floor * kMs;
  state.counters["expansion_ratio"] = pair.Ratio;
  state.counters["preview_bytes"] = static_cast<double>(preview->Utf8Text().size());
  editor.CloseWithoutAsking();
}

}  // namespace

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  TApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  for (const char* file : {"01_insert.txt", "03_update.txt"}) {
    benchmark::RegisterBenchmark((std::string("BM_Keystroke/") + file).c_str(), BM_Keystroke,
                                 std::string(file))
        ->Unit(benchmark::kMillisecond)
        ->Iterations(20);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
