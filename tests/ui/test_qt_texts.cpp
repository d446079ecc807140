// Qt's own texts in the program's windows (the result pane's menu, the
// open-file dialog) are Japanese, as every other text of the interface.
#include <QAction>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>

#include <map>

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
  QPlainTextEdit* result = Find<QPlainTextEdit>(*Window, "meSQL");
  const QPoint at(10, 10);
  QContextMenuEvent request(QContextMenuEvent::Mouse, at, result->viewport()->mapToGlobal(at));
  QApplication::sendEvent(result->viewport(), &request);
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  ASSERT_NE(menu, nullptr);
  std::map<std::string, std::string> texts;
  for (const QAction* action : menu->actions()) {
    if (!action->objectName().isEmpty()) texts[S(action->objectName())] = S(action->text());
  }
  menu->close();
  EXPECT_EQ(texts["edit-copy"], "コピー(&C)\tCtrl+C");
  EXPECT_EQ(texts["select-all"], "すべてを選択\tCtrl+A");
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
