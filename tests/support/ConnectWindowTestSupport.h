// SPDX-License-Identifier: Apache-2.0
// Helpers for the window tests of the connect command and the table choice:
// the main window on a program folder, its database and table panels driven
// as a user does (clicks, typing, keyboard choice), the status panels, the
// field rows, and scripted answers for the login dialog.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "DbTestSupport.h"
#include "LoginDialog.h"
#include "UiTestSupport.h"

namespace connect_test {

using namespace ui_test;

// One field row: caption, type label, size, output flag, where flag.
using Row = std::vector<std::string>;

// While it lives, the login dialog is answered by Answer instead of shown.
// Every dialog is recorded (user name shown, whether the password box masks
// and was empty) before Answer runs.
class LoginScript {
public:
  struct Request {
    std::string UserName;
    bool Masked;
    std::string Password;
  };
  // Answer may change the dialog's boxes; true confirms, false cancels.
  explicit LoginScript(std::function<bool(TLoginDialog&)> Answer) : FAnswer(std::move(Answer)) {
    FOld = dialogs::SetLoginDialogHandler([this](TLoginDialog& Dialog) {
      Requests.push_back({S(Dialog.UserNameBox()->text()),
                          Dialog.PasswordBox()->echoMode() == QLineEdit::Password,
                          S(Dialog.PasswordBox()->text())});
      return FAnswer(Dialog);
    });
  }
  LoginScript(const LoginScript&) = delete;
  LoginScript& operator=(const LoginScript&) = delete;
  ~LoginScript() { dialogs::SetLoginDialogHandler(FOld); }

  std::vector<Request> Requests;

private:
  std::function<bool(TLoginDialog&)> FAnswer;
  dialogs::LoginDialogHandler FOld;
};

class ConnectWindow : public ::testing::Test {
protected:
  // Opens the window; write settings before when the test needs them.
  void Open() { Window = OpenWindow(Program); }

  // Copies the shipped templates into the program's format folder.
  void CopyShippedFormats() const {
    const std::filesystem::path shipped = db_test::Env("SORVANE_SOURCE_DIR") + "/format";
    for (const auto& file : std::filesystem::directory_iterator(shipped)) {
      std::filesystem::copy_file(file.path(),
                                 std::filesystem::path(Program.Formats()) / file.path().filename());
    }
  }

  // Connects in the direct mode to the PostgreSQL test database. The SQL
  // Server kind stays chosen, so the key lookup runs through the test
  // database's own sp_pkeys.
  void ConnectPostgresDirect() {
    ASSERT_EQ(Control<QComboBox>("cbSelDB")->currentIndex(), 0);
    Type("edUser", db_test::Env("SORVANE_PG_USER"));
    Type("edPass", db_test::Env("SORVANE_PG_PASSWORD"));
    UseDirect(db_test::PgDirectString());
    PressConnect();
    ASSERT_TRUE(Errors().empty()) << Errors()[0];
  }

  template <class T>
  T* Control(const char* Name) const {
    return Find<T>(*Window, Name);
  }
  std::string Panel(int Number) const {
    const std::string name = "stbInfoPanel" + std::to_string(Number);
    return S(Control<QLabel>(name.c_str())->text());
  }
  // Number of the work panel shown (-1 when none is).
  int ShownPanel() const {
    const std::pair<int, const char*> panels[] = {
        {0, "pnlSub1"}, {1, "pnlSub2"}, {2, "pnlSub3"}, {3, "pnlSub4"}, {5, "pnlSub6"}};
    for (const auto& [number, name] : panels) {
      if (Control<QWidget>(name)->isVisible()) return number;
    }
    return -1;
  }
  Qt::CursorShape WindowCursor() const { return Window->cursor().shape(); }

  void Type(const char* Box, const std::string& Text) const {
    QLineEdit* edit = Control<QLineEdit>(Box);
    edit->clear();
    QTest::keyClicks(edit, QString::fromStdString(Text));
  }
  void ClickRadio(const char* Name) const {
    QRadioButton* button = Control<QRadioButton>(Name);
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
  }
  // Profile mode with Kind chosen in the kind list with the keyboard.
  void UseKind(int Kind) const {
    ClickRadio("rbSw1");
    QComboBox* kinds = Control<QComboBox>("cbSelDB");
    kinds->setCurrentIndex(Kind - 1);
    QTest::keyClick(kinds, Qt::Key_Down);
    ASSERT_EQ(kinds->currentIndex(), Kind);
  }
  // Direct mode with Text typed as the connection string.
  void UseDirect(const std::string& Text) const {
    ClickRadio("rbSw2");
    Type("edConnect", Text);
  }
  void PressConnect() const { QTest::mouseClick(Control<QPushButton>("btOpen"), Qt::LeftButton); }

  std::vector<std::string> Tables() const {
    std::vector<std::string> names;
    QComboBox* tables = Control<QComboBox>("cbTable");
    for (int i = 0; i < tables->count(); ++i) names.push_back(S(tables->itemText(i)));
    return names;
  }
  // Chooses the entry Name of the table list with the keyboard.
  void ChooseTable(const std::string& Name) const {
    QComboBox* tables = Control<QComboBox>("cbTable");
    const int index = tables->findText(QString::fromStdString(Name), Qt::MatchExactly);
    ASSERT_GE(index, 0) << "no table " << Name;
    tables->setCurrentIndex(index - 1);
    QTest::keyClick(tables, Qt::Key_Down);
    ASSERT_EQ(tables->currentIndex(), index);
  }
  std::vector<Row> Rows() const {
    std::vector<Row> rows;
    QTreeWidget* fields = Control<QTreeWidget>("lvField");
    for (int i = 0; i < fields->topLevelItemCount(); ++i) {
      Row row;
      for (int column = 0; column < 5; ++column) {
        row.push_back(S(fields->topLevelItem(i)->text(column)));
      }
      rows.push_back(row);
    }
    return rows;
  }
  std::vector<std::string> Captions() const {
    std::vector<std::string> captions;
    for (const Row& row : Rows()) captions.push_back(row[0]);
    return captions;
  }
  std::vector<std::string> Errors() const { return Dialogs.Texts(dialogs::MessageKind::Error); }
  std::vector<std::string> Notices() const {
    return Dialogs.Texts(dialogs::MessageKind::Information);
  }

  ProgramFolder Program;
  DialogScript Dialogs;
  std::unique_ptr<TFormMain> Window;
};

}  // namespace connect_test
