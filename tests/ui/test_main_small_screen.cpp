// SPDX-License-Identifier: Apache-2.0
// Stored window bounds on screens that show less than the bounds ask for:
// ctest runs this program with two small offscreen screens (small_screens.json)
// and a scale factor of 2, so the first one is 640 x 450 device-independent
// pixels and the second one, at 1280, 0, is 800 x 500.
#include <QGuiApplication>
#include <QScreen>

#include <ostream>

#include "UiTestSupport.h"

void PrintTo(const QRect& Rect, std::ostream* Out) {
  *Out << Rect.x() << "," << Rect.y() << " " << Rect.width() << "x" << Rect.height();
}

namespace {

using namespace ui_test;

class SmallScreen : public ::testing::Test {
protected:
  void SetUp() override {
    App();
    const QList<QScreen*> screens = QGuiApplication::screens();
    ASSERT_EQ(screens.size(), 2) << "run through ctest: it sets up the screens";
    ASSERT_EQ(QGuiApplication::primaryScreen()->availableGeometry(), QRect(0, 0, 640, 450));
    ASSERT_EQ(screens[1]->availableGeometry(), QRect(1280, 0, 800, 500));
  }

  ProgramFolder Program;
  DialogScript Dialogs;
};

TEST_F(SmallScreen, StoredBoundsAreFittedOntoAScreenOnlyWhenTheScreensDoNotShowThem) {
  const struct {
    const char* Case;
    QRect Stored;
    QRect Opened;
  } cases[] = {
      {"stored at a scale factor of 1", {30, 20, 950, 700}, {0, 0, 640, 450}},
      {"on a monitor that is gone", {3000, 2000, 560, 400}, {80, 50, 560, 400}},
      {"partly beyond the bottom edge", {40, 200, 560, 400}, {40, 50, 560, 400}},
      {"shown by the first screen", {20, 10, 600, 420}, {20, 10, 600, 420}},
      {"shown by the second screen", {1300, 30, 700, 450}, {1300, 30, 700, 450}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Case);
    const QRect& s = c.Stored;
    Program.WriteSettings("[Form]\nleft=" + std::to_string(s.left()) + "\ntop=" +
                          std::to_string(s.top()) + "\nwidth=" + std::to_string(s.width()) +
                          "\nheight=" + std::to_string(s.height()) + "\nstate=0\n");
    auto window = OpenWindow(Program);
    EXPECT_EQ(QRect(window->pos(), window->size()), c.Opened);
    // What the window opened with is what the settings file gets at the end.
    window->close();
    window.reset();
    auto saved = ReadSettings(Program.Ini());
    EXPECT_EQ(QRect(saved->Left(), saved->Top(), saved->Width(), saved->Height()), c.Opened);
  }
  EXPECT_TRUE(Dialogs.Messages.empty());
}

TEST_F(SmallScreen, AMaximizedWindowGetsFittedNormalBounds) {
  // Bounds a maximized window had on a larger screen.
  Program.WriteSettings("[Form]\nleft=8\ntop=8\nwidth=1296\nheight=916\nstate=2\n");
  auto window = OpenWindow(Program);
  EXPECT_TRUE(window->isMaximized());
  EXPECT_EQ(window->normalGeometry(), QRect(0, 0, 640, 450));
}

}  // namespace
