// SPDX-License-Identifier: Apache-2.0
// The default error handling: an error that escapes an event handler is
// shown in an error box, that handler ends and the program goes on.
#include <QCoreApplication>
#include <QEvent>
#include <QPushButton>
#include <QTreeWidget>

#include <stdexcept>

#include "UiTestSupport.h"

namespace {

using namespace ui_test;

class ErrorHandling : public ::testing::Test {
protected:
  void SetUp() override { Window = OpenWindow(Program); }

  ProgramFolder Program;
  DialogScript Dialogs;
  std::unique_ptr<TFormMain> Window;
};

TEST_F(ErrorHandling, AnErrorInAClickHandlerIsShownAndTheWindowGoesOn) {
  // A button of the window whose handler fails, as a connect command does
  // when the database cannot be reached.
  QPushButton* button =
      std::make_unique<QPushButton>(QStringLiteral("失敗"), Window->centralWidget()).release();
  button->show();
  int ran = 0, finished = 0;
  ConnectHandler(button, &QPushButton::clicked, Window.get(), [&] {
    ++ran;
    if (ran > 0) throw std::runtime_error("接続に失敗: テスト");
    ++finished;
  });

  QTest::mouseClick(button, Qt::LeftButton);
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_EQ(ran, 2) << "the button still reacts";
  EXPECT_EQ(finished, 0) << "the handler ended at the error";
  EXPECT_EQ(Dialogs.Texts(dialogs::MessageKind::Error),
            (std::vector<std::string>{"接続に失敗: テスト", "接続に失敗: テスト"}));
  EXPECT_FALSE(button->isDown());

  QTreeWidget* tree = Find<QTreeWidget>(*Window, "trvMain");
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                    tree->visualItemRect(tree->topLevelItem(0)->child(1)).center());
  EXPECT_TRUE(Find<QWidget>(*Window, "pnlSub4")->isVisible()) << "the window keeps working";
}

TEST_F(ErrorHandling, AnErrorOfAnotherKindIsShownAsAnUnknownError) {
  QPushButton* button = Find<QPushButton>(*Window, "btSrcMake");
  ConnectHandler(button, &QPushButton::clicked, Window.get(), [] { throw 42; });
  Window->ShowPanel(3);
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_EQ(Dialogs.Texts(dialogs::MessageKind::Error),
            std::vector<std::string>{"不明なエラーが発生しました。"});
}

// An object whose own event handling fails.
class FailingReceiver : public QObject {
public:
  int Events = 0;

protected:
  bool event(QEvent* Event) override {
    if (Event->type() != QEvent::User) return QObject::event(Event);
    ++Events;
    throw std::runtime_error("event handler failed");
  }
};

TEST_F(ErrorHandling, TheApplicationShowsAnErrorThatEscapesAnEventHandler) {
  FailingReceiver receiver;
  for (int i = 0; i < 2; ++i) QCoreApplication::postEvent(&receiver, new QEvent(QEvent::User));
  QCoreApplication::processEvents();
  EXPECT_EQ(receiver.Events, 2) << "the loop goes on after the first error";
  EXPECT_EQ(Dialogs.Texts(dialogs::MessageKind::Error),
            (std::vector<std::string>{"event handler failed", "event handler failed"}));
}

}  // namespace
