// SPDX-License-Identifier: Apache-2.0
// The progress bar of a generation run over fourteen formats: the states it
// paints, from the reset at the start to the full bar at the end, and the
// value it shows while the run services the message loop.
#include <QCoreApplication>
#include <QEvent>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>

#include <string>
#include <vector>

#include "UiTestSupport.h"

namespace {

using namespace ui_test;

constexpr int FormatCount = 14;

// Records the value of the bar at each of its paints.
class PaintedValues : public QObject {
public:
  explicit PaintedValues(QProgressBar& Bar) : FBar(Bar) { Bar.installEventFilter(this); }
  ~PaintedValues() override { FBar.removeEventFilter(this); }
  PaintedValues(const PaintedValues&) = delete;
  PaintedValues& operator=(const PaintedValues&) = delete;

  std::vector<int> Values;

protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    if (Watched == &FBar && Event->type() == QEvent::Paint) Values.push_back(FBar.value());
    return false;
  }

private:
  QProgressBar& FBar;
};

class GenerationProgress : public ::testing::Test {
protected:
  void SetUp() override {
    for (int f = 0; f < FormatCount; ++f) {
      const std::string number = std::to_string(10 + f);
      WriteBytes(Program.Formats() + "/" + number + ".txt",
                 "#TITLE=Format " + number + "\r\nTABLE [###TABLE#] " + number + "\r\n");
    }
    Window = OpenWindow(Program);
    Formats = Find<QListWidget>(*Window, "cbOutList");
    Progress = Find<QProgressBar>(*Window, "pbInc");
    ASSERT_EQ(Formats->count(), FormatCount);
    for (int f = 0; f < FormatCount; ++f) Formats->item(f)->setCheckState(Qt::Checked);
  }

  // Goes on to the format panel, where the bar is, and has it painted there.
  void ShowFormats() const {
    QTest::mouseClick(Find<QPushButton>(*Window, "btOut"), Qt::LeftButton);
    ASSERT_TRUE(Progress->isVisible());
    QCoreApplication::processEvents();
  }
  // Presses "ソース生成".
  void Generate() const {
    QTest::mouseClick(Find<QPushButton>(*Window, "btSrcMake"), Qt::LeftButton);
  }

  ProgramFolder Program;
  std::unique_ptr<TFormMain> Window;
  QListWidget* Formats = nullptr;
  QProgressBar* Progress = nullptr;
};

TEST_F(GenerationProgress, TheBarPaintsItsResetAndEndsPaintedFull) {
  for (int run = 0; run < 2; ++run) {  // the second run starts from a full bar
    SCOPED_TRACE(run);
    ShowFormats();
    const PaintedValues painted(*Progress);
    Generate();
    EXPECT_EQ(Progress->maximum(), FormatCount);
    EXPECT_EQ(Progress->value(), FormatCount);
    ASSERT_FALSE(painted.Values.empty());
    if (run > 0) {
      EXPECT_EQ(painted.Values.front(), 0);
    }
    EXPECT_EQ(painted.Values.back(), FormatCount) << "the full bar was never painted";
    for (std::size_t i = 1; i < painted.Values.size(); ++i) {
      EXPECT_LE(painted.Values[i - 1], painted.Values[i]);
    }
  }
}

TEST_F(GenerationProgress, TheFirstTurnOfTheMessageLoopSeesTheFirstFormatDone) {
  ShowFormats();
  int seen = -1;
  QMetaObject::invokeMethod(
      Window.get(), [&] { seen = Progress->value(); }, Qt::QueuedConnection);
  Generate();
  EXPECT_EQ(seen, 1);
  EXPECT_EQ(Progress->value(), FormatCount);
}

}  // namespace
