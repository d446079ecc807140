// SPDX-License-Identifier: Apache-2.0
// Window bounds left of and above the main screen: ctest runs this program
// with a second offscreen screen (left_screen.json) at -1280, -200, so a
// window there has negative coordinates, which must survive a restart.
#include <QGuiApplication>
#include <QScreen>

#include <QList>

#include <ostream>

#include "UiTestSupport.h"

void PrintTo(const QRect& Rect, std::ostream* Out) {
  *Out << Rect.x() << "," << Rect.y() << " " << Rect.width() << "x" << Rect.height();
}

namespace {

using namespace ui_test;

TEST(LeftScreen, NegativeBoundsComeBackWhereTheWindowWasClosed) {
  App();
  const QList<QScreen*> screens = QGuiApplication::screens();
  ASSERT_EQ(screens.size(), 2) << "run through ctest: it sets up the screens";
  ASSERT_EQ(screens[0]->availableGeometry().united(screens[1]->availableGeometry()),
            QRect(-1280, -200, 2560, 1200));

  ProgramFolder Program;
  DialogScript Dialogs;
  const QRect placed[] = {{-300, 40, 600, 400}, {-900, -20, 600, 400}, {-1280, -200, 640, 480}};
  for (const QRect& place : placed) {
    SCOPED_TRACE(place.x());
    {
      auto window = OpenWindow(Program);
      window->move(place.topLeft());
      window->resize(place.size());
      window->close();
    }
    auto saved = ReadSettings(Program.Ini());
    ASSERT_EQ(QRect(saved->Left(), saved->Top(), saved->Width(), saved->Height()), place);
    // The next start reads what the last close wrote and opens there.
    auto window = OpenWindow(Program);
    EXPECT_EQ(QRect(window->pos(), window->size()), place);
    window->close();
  }
  EXPECT_TRUE(Dialogs.Messages.empty());
}

}  // namespace
