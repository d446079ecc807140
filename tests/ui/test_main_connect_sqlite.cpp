// SPDX-License-Identifier: Apache-2.0
// The window end to end against a real SQLite database through the "SQLite3"
// driver: the connect command from the database panel (file DSN and direct
// mode), the status panels, the table list, the field rows of a chosen table,
// and the failures of connecting and choosing.
#include <QTimer>

#include <cstdlib>

#include "ConnectWindowTestSupport.h"
#include "SqliteTestSupport.h"

namespace {

using namespace connect_test;

const std::vector<std::string> kTables = {"every_type", "named", "a b\"c", "keep",
                                          "x\"; DROP TABLE keep; --"};

class ConnectSqlite : public ConnectWindow {
protected:
  // A file DSN for the test database, with CR LF lines.
  std::string WriteDsn() const {
    const std::string path = Database / "test.dsn";
    WriteBytes(path,
               "[ODBC]\r\nDRIVER=SQLite3\r\nDatabase=" + Database.Path() + "\r\nNoCreat=1\r\n");
    return path;
  }
  // Kind 4 with the test database's file DSN; a server text when given.
  void ConnectFileDsn(const std::string& Server = "") const {
    if (!Server.empty()) Type("edServer", Server);  // the box of kind 0, shown at first start
    UseKind(4);
    Type("edDSN", WriteDsn());
    PressConnect();
  }
  // Runs Sql on the test database with the sqlite3 program, as another user would.
  void RunSql(const std::string& Sql) const {
    const std::string command = "sqlite3 '" + Database.Path() + "' \"" + Sql + "\"";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }

  db_test::SqliteDatabase Database{"sqlite_schema.sql"};
};

TEST_F(ConnectSqlite, AFileDsnConnectsListsTheTablesAndShowsTheFieldsOfAChoice) {
  Open();
  ConnectFileDsn();
  EXPECT_TRUE(Errors().empty());
  EXPECT_EQ(Panel(0), "接続完了  ");  // kind 4 has no database name, the server box is empty
  EXPECT_EQ(Panel(1), "5テーブル");
  EXPECT_EQ(ShownPanel(), 2);
  EXPECT_EQ(Tables(), kTables);
  EXPECT_EQ(Control<QComboBox>("cbTable")->currentIndex(), -1);
  EXPECT_EQ(WindowCursor(), Qt::ArrowCursor);

  ChooseTable("every_type");
  EXPECT_TRUE(Errors().empty());
  EXPECT_EQ(Rows(), (std::vector<Row>{
                        {"  id", " カウンタ(int)", " ", "出力", "-"},
                        {"  count_int", " 整数(int)", " ", "出力", "-"},
                        {"  tiny", " 整数(Smallint)", " ", "出力", "-"},
                        {"  small", " 整数(Smallint)", " ", "出力", "-"},
                        {"  big", " 整数(LargeInt)", " ", "出力", "-"},
                        {"  flag", " 数字", " ", "出力", "-"},
                        {"  amount", " 浮動小数点", " ", "出力", "-"},
                        {"  name", "*文字", "50", "出力", "-"},
                        {"  memo", "*メモ", " ", "出力", "-"},
                        {"  born", "*日付", " ", "出力", "-"},
                        {"  wake", "*時刻", " ", "出力", "-"},
                        {"  seen", "*日付時刻", " ", "出力", "-"},
                        {"  code", " 固定長バイト", "255", "出力", "-"},
                        {"  raw", " 可変長バイト", "16", "出力", "-"},
                        {"  picture", " バイナリオブジェクト", " ", "出力", "-"},
                    }));

  // Names that need quoting open safely and show their own fields; the one
  // that looks like a statement leaves the other table in place.
  ChooseTable("a b\"c");
  EXPECT_EQ(Rows(), (std::vector<Row>{{"  no", " 整数(int)", " ", "出力", "-"},
                                      {"  label", "*文字", "8", "出力", "-"}}));
  ChooseTable("x\"; DROP TABLE keep; --");
  EXPECT_EQ(Captions(), std::vector<std::string>{"  y"});
  ChooseTable("keep");
  EXPECT_EQ(Captions(), std::vector<std::string>{"  x"});
  ChooseTable("named");  // a view
  EXPECT_EQ(Captions(), (std::vector<std::string>{"  id", "  name"}));
  EXPECT_TRUE(Errors().empty());
}

// The list finds a table by the letters typed on it, as a list box does, and
// the table it lands on shows its fields.
TEST_F(ConnectSqlite, TypedLettersChooseATableByItsFirstLetters) {
  Open();
  ConnectFileDsn();
  QComboBox* tables = Control<QComboBox>("cbTable");
  tables->setFocus();
  QTest::keyClicks(tables, "ke");
  EXPECT_EQ(S(tables->currentText()), "keep");
  EXPECT_EQ(Captions(), std::vector<std::string>{"  x"});
  QTest::keyClick(tables, Qt::Key_Home);
  EXPECT_EQ(S(tables->currentText()), "every_type");
  EXPECT_EQ(Panel(1), "5テーブル");
}

TEST_F(ConnectSqlite, AFileDsnWithQuotesInADescriptionConnects) {
  Open();
  const std::string dsn = Database / "quoted.dsn";
  WriteBytes(dsn, "[ODBC]\r\nDRIVER=SQLite3\r\nDESCRIPTION=the \"main\" db\r\nDatabase=" +
                      Database.Path() + "\r\nNoCreat=1\r\n");
  UseKind(4);
  Type("edDSN", dsn);
  PressConnect();
  EXPECT_TRUE(Errors().empty()) << Errors()[0];
  EXPECT_EQ(Panel(0), "接続完了  ");
  EXPECT_EQ(Tables(), kTables);
}

TEST_F(ConnectSqlite, ChoosingAgainGivesFreshRowsAndANewConnectEmptiesThem) {
  Open();
  ConnectFileDsn("leftover");
  EXPECT_EQ(Panel(0), "接続完了  leftover@");  // kind 4 takes the disabled server box
  ChooseTable("a b\"c");
  QTreeWidget* fields = Control<QTreeWidget>("lvField");
  fields->topLevelItem(0)->setText(3, QStringLiteral("-"));
  fields->topLevelItem(1)->setText(4, QStringLiteral("出力"));
  ChooseTable("a b\"c");
  EXPECT_EQ(Rows(), (std::vector<Row>{{"  no", " 整数(int)", " ", "出力", "-"},
                                      {"  label", "*文字", "8", "出力", "-"}}));

  // Connecting again: closing shows first and empties both panels, then the
  // opening; the dialog seam shows the state in the middle of the opening.
  Control<QCheckBox>("cbLogin")->setChecked(true);
  std::vector<std::string> during;
  Qt::CursorShape cursorDuring = Qt::ArrowCursor;
  LoginScript login([&](TLoginDialog&) {
    during = {Panel(0), Panel(1)};
    cursorDuring = WindowCursor();
    return true;
  });
  ClickRadio("rbSw1");
  PressConnect();
  EXPECT_EQ(during, (std::vector<std::string>{"接続中...", ""}));
  EXPECT_EQ(cursorDuring, Qt::WaitCursor);
  EXPECT_EQ(Panel(0), "接続完了  leftover@");
  EXPECT_EQ(Panel(1), "5テーブル");
  EXPECT_TRUE(Rows().empty());
  EXPECT_EQ(Tables(), kTables);
  EXPECT_EQ(Control<QComboBox>("cbTable")->currentIndex(), -1);
  EXPECT_EQ(WindowCursor(), Qt::ArrowCursor);
}

TEST_F(ConnectSqlite, TheDirectModeUsesTheTypedStringAndTheCurrentKind) {
  Open();
  UseKind(4);  // not the SQL Server kind: no key lookup
  UseDirect(Database.ConnectionString());
  PressConnect();
  EXPECT_TRUE(Errors().empty());
  EXPECT_EQ(Panel(0), "接続完了  ");
  EXPECT_EQ(Panel(1), "5テーブル");
  EXPECT_EQ(ShownPanel(), 2);
  ChooseTable("named");
  const std::vector<Row> viewRows = {{"  id", " カウンタ(int)", " ", "出力", "-"},
                                     {"  name", "*文字", "50", "出力", "-"}};
  EXPECT_EQ(Rows(), viewRows);

  // The kind list on "SQL server" at the moment of the choice: the key lookup
  // runs and fails on a database without sp_pkeys. The error is shown and the
  // old rows stay; the next choice works again.
  Control<QComboBox>("cbSelDB")->setCurrentIndex(0);
  ChooseTable("keep");
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_EQ(Rows(), viewRows);
  Control<QComboBox>("cbSelDB")->setCurrentIndex(5);
  ChooseTable("keep");
  EXPECT_EQ(Captions(), std::vector<std::string>{"  x"});
  EXPECT_EQ(Errors().size(), 1u);
}

TEST_F(ConnectSqlite, ATableThatCannotBeOpenedLeavesTheOldRows) {
  Open();
  ConnectFileDsn();
  ChooseTable("a b\"c");
  const std::vector<Row> before = Rows();
  RunSql("DROP TABLE keep");  // gone after the list was made
  ChooseTable("keep");
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_NE(Errors()[0].find("keep"), std::string::npos) << Errors()[0];
  EXPECT_EQ(Rows(), before);
  EXPECT_EQ(Panel(0), "接続完了  ");  // the connection stays open and usable
  ChooseTable("named");
  EXPECT_EQ(Captions(), (std::vector<std::string>{"  id", "  name"}));
}

TEST_F(ConnectSqlite, FailedOpeningsShowTheErrorAndLeaveTheListsAlone) {
  Open();
  ConnectFileDsn();
  const std::vector<Row> rows = {{"  no", " 整数(int)", " ", "出力", "-"},
                                 {"  label", "*文字", "8", "出力", "-"}};

  struct Case {
    const char* Name;
    std::function<void()> Prepare;
    std::string Message;  // part of the error box's text
  };
  const Case cases[] = {
      {"no kind chosen", [&] { Control<QComboBox>("cbSelDB")->setCurrentIndex(-1); }, "IM002"},
      {"a missing database file",
       [&] {
         UseDirect("Provider=MSDASQL.1;Extended Properties=\"DRIVER=SQLite3;Database=" +
                   (Database / "missing.db") + ";NoCreat=1\"");
       },
       "データベースファイルがありません: " + (Database / "missing.db")},
      {"an unknown provider", [&] { UseDirect("Provider=Nope.1;Data Source=x"); }, "Nope.1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    UseKind(4);
    PressConnect();  // a connection is open before each case
    ASSERT_EQ(Panel(0), "接続完了  ");
    ChooseTable("a b\"c");
    ASSERT_EQ(Rows(), rows);
    Dialogs.Messages.clear();
    c.Prepare();
    PressConnect();
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_NE(Errors()[0].find(c.Message), std::string::npos) << Errors()[0];
    EXPECT_EQ(Panel(0), "接続エラー");
    EXPECT_EQ(Panel(1), "");  // the open connection was closed first
    EXPECT_EQ(WindowCursor(), Qt::ArrowCursor);
    EXPECT_EQ(Tables(), kTables);
    EXPECT_EQ(Rows(), rows);
    // No connection: a choice does nothing.
    ChooseTable("every_type");
    EXPECT_EQ(Rows(), rows);
    EXPECT_EQ(Errors().size(), 1u);
  }
}

TEST_F(ConnectSqlite, AnEmptyOrMissingDsnFileIsAFileThatCannotBeOpened) {
  Open();
  UseDirect(Database.ConnectionString());
  UseKind(4);
  for (const std::string& dsn : {std::string(), Database / "none.dsn"}) {
    SCOPED_TRACE("DSN box \"" + dsn + "\"");
    ClickRadio("rbSw2");
    PressConnect();  // direct mode: opens
    ASSERT_EQ(Panel(0), "接続完了  ");
    ASSERT_EQ(Panel(1), "5テーブル");
    Dialogs.Messages.clear();
    ClickRadio("rbSw1");
    Type("edDSN", dsn);
    PressConnect();
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_EQ(Errors()[0].rfind("ファイルを読み込めません: " + dsn, 0), 0u) << Errors()[0];
    // Closed before the file was read; no opening was tried.
    EXPECT_EQ(Panel(0), "");
    EXPECT_EQ(Panel(1), "");
    EXPECT_EQ(Tables(), kTables);
  }
}

TEST_F(ConnectSqlite, TheLoginDialogShowsTheUserNameAndCancellingFails) {
  Open();
  Type("edUser", "alice");
  Type("edPass", "typed secret");
  Control<QCheckBox>("cbLogin")->setChecked(true);
  {
    LoginScript login([](TLoginDialog& Dialog) {
      Dialog.PasswordBox()->setText(QStringLiteral("other"));
      return true;
    });
    ConnectFileDsn();
    ASSERT_EQ(login.Requests.size(), 1u);
    EXPECT_EQ(login.Requests[0].UserName, "alice");
    EXPECT_TRUE(login.Requests[0].Masked);
    EXPECT_EQ(login.Requests[0].Password, "");  // the typed password is never shown
    EXPECT_EQ(Panel(0), "接続完了  ");
  }
  {
    LoginScript login([](TLoginDialog&) { return false; });
    PressConnect();
    EXPECT_EQ(login.Requests.size(), 1u);
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_NE(Errors()[0].find("ログインが取り消されました"), std::string::npos) << Errors()[0];
    EXPECT_EQ(Panel(0), "接続エラー");
    EXPECT_EQ(Panel(1), "");
    EXPECT_EQ(WindowCursor(), Qt::ArrowCursor);
  }
  // Unticked: no dialog.
  Control<QCheckBox>("cbLogin")->setChecked(false);
  LoginScript login([](TLoginDialog&) { return true; });
  PressConnect();
  EXPECT_TRUE(login.Requests.empty());
  EXPECT_EQ(Panel(0), "接続完了  ");
}

TEST_F(ConnectSqlite, ClosingTheWindowClosesTheConnection) {
  Open();
  ConnectFileDsn();
  ChooseTable("keep");
  ASSERT_EQ(Panel(1), "5テーブル");
  Window->close();
  EXPECT_EQ(Panel(0), "");
  EXPECT_EQ(Panel(1), "");
  // Closed: a table choice does nothing now.
  RunSql("DROP TABLE keep");
  ChooseTable("a b\"c");
  EXPECT_EQ(Captions(), std::vector<std::string>{"  x"});
  EXPECT_TRUE(Errors().empty());
}

TEST_F(ConnectSqlite, AConnectionClosedWhileItOpensIsReportedAsFailed) {
  // The window closes while the opening lets the message loop run: the
  // opening ends without error, but no connection is open.
  Open();
  Control<QCheckBox>("cbLogin")->setChecked(true);
  LoginScript login([this](TLoginDialog&) {
    QTimer::singleShot(0, Window.get(), [this] { Window->close(); });
    return true;
  });
  ConnectFileDsn();
  EXPECT_TRUE(Errors().empty());
  EXPECT_EQ(Notices(), std::vector<std::string>{"接続に失敗しました。"});
  EXPECT_EQ(Panel(0), "");
  EXPECT_TRUE(Tables().empty());
  EXPECT_EQ(ShownPanel(), -1);  // the window is closed; the table panel was not shown
}

TEST_F(ConnectSqlite, APressWhileTheCommandRunsIsIgnored) {
  // A second press arrives while the first connect lets the message loop run.
  Open();
  UseDirect("Provider=MSDASQL.1;Extended Properties=\"DRIVER=SQLite3;Database=" +
            (Database / "missing.db") + ";NoCreat=1\"");
  QPushButton* button = Control<QPushButton>("btOpen");
  QTimer::singleShot(0, button, &QPushButton::click);
  button->click();
  QCoreApplication::processEvents();
  EXPECT_EQ(Errors().size(), 1u);  // one connect ran, not two
  EXPECT_EQ(Panel(0), "接続エラー");

  UseDirect(Database.ConnectionString());
  QTimer::singleShot(0, button, &QPushButton::click);
  button->click();
  QCoreApplication::processEvents();
  EXPECT_EQ(Errors().size(), 1u);
  EXPECT_EQ(Panel(0), "接続完了  ");
  EXPECT_EQ(Tables(), kTables);
}

TEST(ConnectSample, OnePressConnectsToTheSampleOfAFirstStart) {
  // What script/run sets up: the sample beside the executable and a first
  // settings file that selects its file DSN.
  ProgramFolder program;
  const std::string command = "'" + db_test::Env("SORVANE_SOURCE_DIR") + "/script/make-sample' '" +
                              (program / "") + "' >/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  program.WriteSettings(
      "[setting]\nSw1=TRUE\nSw2=FALSE\nSelDB=4\nDSN=" + (program / "sample/shop.dsn") + "\n");
  DialogScript dialogs;
  std::unique_ptr<TFormMain> window = OpenWindow(program);
  QTest::mouseClick(Find<QPushButton>(*window, "btOpen"), Qt::LeftButton);
  EXPECT_TRUE(dialogs.Messages.empty());
  EXPECT_EQ(S(Find<QLabel>(*window, "stbInfoPanel0")->text()), "接続完了  ");
  EXPECT_EQ(S(Find<QLabel>(*window, "stbInfoPanel1")->text()), "5テーブル");
  QComboBox* tables = Find<QComboBox>(*window, "cbTable");
  ASSERT_EQ(tables->itemText(1), QStringLiteral("products"));
  tables->setCurrentIndex(0);
  QTest::keyClick(tables, Qt::Key_Down);
  QTreeWidget* fields = Find<QTreeWidget>(*window, "lvField");
  ASSERT_EQ(fields->topLevelItemCount(), 7);
  EXPECT_EQ(S(fields->topLevelItem(1)->text(0)), "  sku");
  EXPECT_EQ(S(fields->topLevelItem(1)->text(1)), "*文字");
  EXPECT_EQ(S(fields->topLevelItem(1)->text(2)), "8");
}

}  // namespace
