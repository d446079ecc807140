// SPDX-License-Identifier: Apache-2.0
// The version dialog: its fixed text and look, its opening from the
// project panel's header picture, and its making after the window's first
// paint, as the main block does.
#include <QLabel>
#include <QScreen>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>

#include "UiTestSupport.h"
#include "UnitVer.h"

#include <optional>

namespace {

using namespace ui_test;

// The memo's text cut at its line ends. Blank lines stay in the list as empty strings, so an index
// is the line's number less one.
QStringList Lines(const TFormVer& Dialog) {
  return Find<QTextEdit>(Dialog, "Memo1")->toPlainText().split(QLatin1Char('\n'));
}

TEST(VersionDialog, HoldsItsFixedTextInAFixedSmallerWindow) {
  App();
  TFormVer dialog;
  // Constructing the dialog is enough to set the global FormVer to it; showing it is not needed.
  EXPECT_EQ(FormVer, &dialog);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(S(dialog.windowTitle()), "バージョン情報");
  // Equal minimum and maximum sizes are what keep the user from resizing the window.
  EXPECT_EQ(dialog.minimumSize(), QSize(230, 186));
  EXPECT_EQ(dialog.maximumSize(), QSize(230, 186));
  EXPECT_FALSE(dialog.windowFlags() & Qt::WindowMinMaxButtonsHint);
  EXPECT_TRUE(dialog.windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_EQ(dialog.font().pixelSize(), 12);

  QTextEdit* memo = Find<QTextEdit>(dialog, "Memo1");
  // The memo is larger than the 230 by 186 dialog and runs past its right and lower edges, so
  // showing all the text in the memo would not yet mean it shows in the dialog.
  EXPECT_EQ(memo->geometry(), QRect(0, 0, 273, 201));
  EXPECT_EQ(memo->frameShape(), QFrame::NoFrame);
  EXPECT_TRUE(memo->isReadOnly());
  EXPECT_EQ(memo->lineWrapMode(), QTextEdit::WidgetWidth);
  EXPECT_EQ(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  EXPECT_EQ(memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

  const QStringList lines = Lines(dialog);
  ASSERT_EQ(lines.size(), 15);
  EXPECT_TRUE(lines[8].contains(QLatin1String("Sorvane")));
  EXPECT_TRUE(lines[12].contains(QLatin1String("2003")));
  for (int empty : {10, 11, 13}) EXPECT_TRUE(lines[empty].isEmpty()) << empty + 1;
  EXPECT_EQ(S(lines[14]), "    V1.0  2003/10/7");
  // Counts characters from U+2000 up against those below it over the first ten lines, which hold
  // the picture.
  int fullWidth = 0, other = 0;
  for (int i = 0; i < 10; ++i) {
    for (QChar ch : lines[i]) (ch.unicode() >= 0x2000 ? fullWidth : other) += 1;
  }
  EXPECT_GT(fullWidth, other) << "the picture is drawn mostly with full-width characters";

  dialog.show();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  // All 15 lines show inside the dialog: the last one ends above its bottom edge.
  const QRect last = memo->cursorRect(QTextCursor(memo->document()->lastBlock()));
  // The cursor's rectangle is in the memo's viewport coordinates and has to be mapped to the
  // dialog before it is compared with the dialog's height.
  EXPECT_LE(memo->viewport()->mapTo(&dialog, last.bottomLeft()).y(), dialog.height());
}

TEST(VersionDialog, TheProjectPanelsPictureOpensItModallyEveryTime) {
  ProgramFolder program;
  DialogScript dialogs;
  auto window = OpenWindow(program);
  TFormVer dialog;
  QTreeWidget* tree = Find<QTreeWidget>(*window, "trvMain");
  // Selecting the tree's first top-level item brings up the panel that holds the picture.
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                    tree->visualItemRect(tree->topLevelItem(0)).center());
  ASSERT_TRUE(Find<QWidget>(*window, "pnlSub1")->isVisible());
  const QStringList text = Lines(dialog);

  // A click on the header strip beside the picture opens nothing.
  QTest::mouseClick(Find<QLabel>(*window, "Panel9"), Qt::LeftButton, {}, QPoint(200, 16));
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

  for (int showing = 1; showing <= 2; ++showing) {
    SCOPED_TRACE(showing);
    bool seen = false;
    // The click further down doesn't return while the modal dialog is open, so the checks are
    // queued beforehand and run inside the dialog's own event loop.
    QTimer::singleShot(0, [&] {
      // If something else or nothing is open, seen stays false and the check after the click
      // fails.
      if (QApplication::activeModalWidget() != &dialog) return;
      seen = true;
      EXPECT_TRUE(dialog.isModal());
      const QRect screen = dialog.screen()->geometry();
      // Centred on the screen, within the window frame's width.
      EXPECT_LE((dialog.geometry().center() - screen.center()).manhattanLength(), 6);
      QTextEdit* memo = Find<QTextEdit>(dialog, "Memo1");
      memo->setFocus();
      QTest::keyClicks(memo, "typed");
      for (Qt::Key key : {Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_Return}) {
        QTest::keyClick(memo, key);
      }
      EXPECT_EQ(Lines(dialog), text) << "typing changes nothing";
      // Ends the modal loop, which lets the click return and the next showing begin.
      dialog.reject();
    });
    QTimer::singleShot(10000, [&] { dialog.reject(); });  // never hangs
    // Moved away in between: each showing centres it again.
    dialog.move(5, 5);
    QTest::mouseClick(Find<QLabel>(*window, "imgSub1"), Qt::LeftButton);
    EXPECT_TRUE(seen);
    EXPECT_FALSE(dialog.isVisible());
  }
}

// The main block's way: the dialog waits for the window's first paint; a
// click on the picture that comes before that paint still opens it.
TEST(VersionDialog, MadeAfterTheFirstPaintOrAtAnEarlierClick) {
  for (const bool painted : {true, false}) {
    SCOPED_TRACE(painted ? "after the first paint" : "clicked before it");
    ProgramFolder program;
    DialogScript dialogs;
    App();
    std::unique_ptr<TFormMain> window = std::make_unique<TFormMain>(program.ExePath());
    std::optional<TFormVer> dialog;
    int made = 0;
    window->AfterFirstPaint([&] {
      dialog.emplace();
      ++made;
    });
    EXPECT_EQ(FormVer, nullptr);
    if (painted) {
      window->show();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
      QTRY_VERIFY_WITH_TIMEOUT(FormVer != nullptr, 10000);
    }
    bool seen = false;
    QTimer::singleShot(0, [&] {
      if (dialog && QApplication::activeModalWidget() == &*dialog) {
        seen = true;
        dialog->reject();
      }
    });
    QTimer::singleShot(10000, [&] {
      if (dialog) dialog->reject();
    });  // never hangs
    window->imgSub1Click();
    EXPECT_TRUE(seen);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(FormVer, &*dialog);
    // Painted or not, the dialog is made once.
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QApplication::processEvents();
    EXPECT_EQ(made, 1);
    dialog.reset();
    window.reset();
    EXPECT_TRUE(dialogs.Messages.empty());
  }
}

}  // namespace
