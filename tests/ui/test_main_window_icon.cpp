// SPDX-License-Identifier: Apache-2.0
// The main window's icon: the application's own, every size drawn, its
// pictures decoded once for the application and the window together.
#include <QIcon>
#include <QList>
#include <QSize>

#include "UiTestSupport.h"

namespace {

using namespace ui_test;

TEST(MainWindowIcon, IsTheApplicationsIconInEverySizeDrawn) {
  App();
  ProgramFolder program;
  DialogScript dialogs;
  auto window = OpenWindow(program);

  const QIcon icon = window->windowIcon();
  EXPECT_TRUE(window->testAttribute(Qt::WA_SetWindowIcon));
  EXPECT_EQ(icon.availableSizes(), (QList<QSize>{{16, 16}, {32, 32}, {48, 48}}));
  // One icon, not a second one decoded from the same pictures.
  EXPECT_EQ(icon.cacheKey(), QApplication::windowIcon().cacheKey());
  EXPECT_TRUE(dialogs.Messages.empty());
}

}  // namespace
