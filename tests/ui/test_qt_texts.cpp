// SPDX-License-Identifier: Apache-2.0
// The texts of the result pane's menu and Qt's own texts in the open-file
// dialog are Japanese, as every other text of the interface.
#include <QAction>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "SourceView.h"
#include "UiTestSupport.h"

namespace {

using namespace ui_test;

class QtTexts : public ::testing::Test {
protected:
  void SetUp() override { Window = OpenWindow(Program); }

  ProgramFolder Program;
  DialogScript Dialogs;
  std::unique_ptr<TFormMain> Window;
};

TEST_F(QtTexts, TheResultPanesMenuIsJapanese) {
  Window->ShowPanel(5);
  TSourceView* result = Find<TSourceView>(*Window, "meSQL");
  result->SetText("SELECT 1\r\n");
  // The menu of a right click, read while it shows and then closed.
  std::map<std::string, std::string> texts;
  std::vector<std::string> entries;
  bool shown = false;
  QTimer::singleShot(0, result, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (menu == nullptr) return;
    shown = true;
    for (const QAction* action : menu->actions()) {
      if (action->isSeparator()) continue;
      entries.push_back(S(action->text()));
      if (!action->objectName().isEmpty()) texts[S(action->objectName())] = S(action->text());
    }
    menu->close();
  });
  const QPoint at(10, 10);
  QContextMenuEvent request(QContextMenuEvent::Mouse, at, result->viewport()->mapToGlobal(at));
  QApplication::sendEvent(result->viewport(), &request);
  QCoreApplication::processEvents();  // a menu that shows without a loop of its own
  ASSERT_TRUE(shown);
  EXPECT_EQ(texts["actCopy"], "コピー(&C)");
  EXPECT_EQ(texts["actSelectAll"], "すべてを選択");
  // Every entry, the save command included, has a Japanese text.
  for (const std::string& entry : entries) {
    const QString text = QString::fromStdString(entry);
    EXPECT_TRUE(std::any_of(text.begin(), text.end(), [](QChar c) {
      return c.unicode() >= 0x3040;
    })) << entry;
  }
  EXPECT_GE(entries.size(), 3u);
}

TEST_F(QtTexts, TheOpenFileDialogIsJapanese) {
  Window->btFileClick();  // the dialog script cancels it
  ASSERT_EQ(Dialogs.FileRequests.size(), 1u);
  QFileDialog* dialog = Find<QFileDialog>(*Window, "odMDB");
  auto* buttons = dialog->findChild<QDialogButtonBox*>();
  ASSERT_NE(buttons, nullptr);
  EXPECT_EQ(S(buttons->button(QDialogButtonBox::Open)->text()), "開く(&O)");
  EXPECT_EQ(S(buttons->button(QDialogButtonBox::Cancel)->text()), "キャンセル");
  EXPECT_EQ(S(Find<QLabel>(*dialog, "lookInLabel")->text()), "アドレス:");
}

}  // namespace
