// SPDX-License-Identifier: Apache-2.0
// The window end to end against the PostgreSQL servers of script/services
// through the "PostgreSQL Unicode" driver: a system DSN, the direct mode with
// the key lookup of the SQL Server kind, a wrong password, the login dialog,
// and a server that goes away after connecting.
#include <QTimer>

#include <cstdlib>

#include "ConnectWindowTestSupport.h"
#include "DbTestSupport.h"

namespace {

using namespace connect_test;
using db_test::Env;
using db_test::kPgTables;
using db_test::SpareServer;

class ConnectPostgres : public ConnectWindow {
protected:
  void SetUp() override {
    SORVANE_REQUIRE_POSTGRES();
    Open();
  }
  // The user name and password typed in the profile mode (their boxes are
  // disabled in the direct mode, but still used).
  void TypeCredentials(const std::string& Password = Env("SORVANE_PG_PASSWORD")) const {
    ClickRadio("rbSw1");
    Type("edUser", Env("SORVANE_PG_USER"));
    Type("edPass", Password);
  }
  void ConnectDirect(const std::string& Port = Env("SORVANE_PG_PORT")) const {
    TypeCredentials();
    UseDirect(db_test::PgDirectString(Port));
    PressConnect();
  }
};

TEST_F(ConnectPostgres, ASystemDsnConnectsAndAWrongPasswordIsAConnectionError) {
  UseKind(5);
  Type("edServer", Env("SORVANE_PG_DSN"));
  TypeCredentials();
  PressConnect();
  ASSERT_TRUE(Errors().empty()) << Errors()[0];
  EXPECT_EQ(Panel(0), "接続完了  " + Env("SORVANE_PG_DSN") + "@");
  EXPECT_EQ(Panel(1), "8テーブル");
  EXPECT_EQ(ShownPanel(), 2);
  EXPECT_EQ(Tables(), kPgTables);

  ChooseTable("customers");
  const std::vector<Row> customers = {
      {"  customer_id", " カウンタ(int)", " ", "出力", "-"},
      {"  name", "*ワイド文字", "50", "出力", "-"},
      {"  code", "*ワイド文字", "8", "出力", "-"},
      {"  note", "*メモ", " ", "出力", "-"},
      {"  active", "*文字", "5", "出力", "-"},  // the driver's BoolsAsChar default
      {"  born", "*日付", " ", "出力", "-"},
      {"  last_seen", "*日付時刻", " ", "出力", "-"},
      {"  wake_up", "*時刻", " ", "出力", "-"},
      {"  rate", " 数字(EBCDIC)", "2", "出力", "-"},
      {"  score", " 浮動小数点", " ", "出力", "-"},
      {"  ratio", " 浮動小数点", " ", "出力", "-"},
      {"  rank", " 整数(Smallint)", " ", "出力", "-"},
      {"  visits", " 整数(LargeInt)", " ", "出力", "-"},
      {"  photo", " バイナリオブジェクト", " ", "出力", "-"},
      {"  ref", " GUID", "38", "出力", "-"},
      {"  plain_number", " 数字(EBCDIC)", "6", "出力", "-"},
  };
  EXPECT_EQ(Rows(), customers);

  const std::string wrong = "Wr0ng;pa}ss";
  Type("edPass", wrong);
  PressConnect();
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_NE(Errors()[0].find("password authentication failed"), std::string::npos) << Errors()[0];
  EXPECT_EQ(Errors()[0].find(wrong), std::string::npos) << Errors()[0];
  EXPECT_EQ(Panel(0), "接続エラー");
  EXPECT_EQ(Panel(1), "");
  EXPECT_EQ(WindowCursor(), Qt::ArrowCursor);
  EXPECT_EQ(Tables(), kPgTables);
  EXPECT_EQ(Rows(), customers);
}

TEST_F(ConnectPostgres, TheSqlServerKindMarksKeysThroughSpPkeysInTheDirectMode) {
  // First start: the kind list shows "SQL server"; the connection is made in
  // the direct mode to a database that has an sp_pkeys function.
  ASSERT_EQ(Control<QComboBox>("cbSelDB")->currentIndex(), 0);
  ConnectDirect();
  ASSERT_TRUE(Errors().empty()) << Errors()[0];
  EXPECT_EQ(Panel(0), "接続完了  ");

  struct Case {
    const char* Table;
    std::vector<std::string> Captions;
  };
  const Case cases[] = {
      {"order_lines", {"* order_no", "* line_no", "  item"}},  // a key of two columns
      {"Parts", {"* PartCode", "  Label"}},                    // reported in lower case
      {"notes", {"  body"}},                                   // no key
      {"customer_names", {"  customer_id", "  name"}},         // a view
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Table);
    ChooseTable(c.Table);
    EXPECT_EQ(Captions(), c.Captions);
  }
  // The lookup follows the kind list at the moment of the choice.
  Control<QComboBox>("cbSelDB")->setCurrentIndex(5);
  ChooseTable("order_lines");
  EXPECT_EQ(Captions(), (std::vector<std::string>{"  order_no", "  line_no", "  item"}));
  EXPECT_TRUE(Errors().empty());
}

TEST_F(ConnectPostgres, TheLoginDialogsEntriesReplaceTheTypedOnes) {
  UseKind(5);
  Type("edServer", Env("SORVANE_PG_DSN"));
  Type("edUser", "nobody");
  Type("edPass", "wrong");
  Control<QCheckBox>("cbLogin")->setChecked(true);
  LoginScript login([](TLoginDialog& Dialog) {
    Dialog.UserNameBox()->setText(QString::fromStdString(Env("SORVANE_PG_USER")));
    Dialog.PasswordBox()->setText(QString::fromStdString(Env("SORVANE_PG_PASSWORD")));
    return true;
  });
  PressConnect();
  ASSERT_EQ(login.Requests.size(), 1u);
  EXPECT_EQ(login.Requests[0].UserName, "nobody");
  EXPECT_EQ(login.Requests[0].Password, "");
  ASSERT_TRUE(Errors().empty()) << Errors()[0];
  EXPECT_EQ(Panel(0), "接続完了  " + Env("SORVANE_PG_DSN") + "@");
  EXPECT_EQ(Tables(), kPgTables);
}

TEST_F(ConnectPostgres, AServerThatGoesAwayGivesErrorsAndANewConnectWorks) {
  const std::string port = Env("SORVANE_PG_SPARE_PORT");
  ASSERT_FALSE(port.empty());
  Control<QComboBox>("cbSelDB")->setCurrentIndex(5);  // no key lookup
  ConnectDirect(port);
  ASSERT_TRUE(Errors().empty()) << Errors()[0];
  ChooseTable("customers");
  const std::vector<Row> customers = Rows();
  ASSERT_EQ(customers.size(), 16u);

  SpareServer server;
  server.Stop();
  ChooseTable("order_lines");
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_EQ(Rows(), customers);
  // The window goes on working: another choice reports again, the panels switch.
  ChooseTable("notes");
  EXPECT_EQ(Errors().size(), 2u);
  Window->ShowPanel(1);
  EXPECT_EQ(ShownPanel(), 1);

  server.Start();
  PressConnect();  // closes the broken link, then connects again
  EXPECT_EQ(Errors().size(), 2u);
  EXPECT_EQ(Panel(0), "接続完了  ");
  EXPECT_EQ(Panel(1), "8テーブル");
  EXPECT_EQ(ShownPanel(), 2);
  ChooseTable("order_lines");
  EXPECT_EQ(Captions(), (std::vector<std::string>{"  order_no", "  line_no", "  item"}));
}

TEST_F(ConnectPostgres, AnErrorWhileListingTablesLeavesTheConnectionOpenAndTheListEmpty) {
  const std::string port = Env("SORVANE_PG_SPARE_PORT");
  ASSERT_FALSE(port.empty());
  Control<QComboBox>("cbSelDB")->setCurrentIndex(5);
  ConnectDirect(port);
  ChooseTable("notes");
  const std::vector<Row> notes = Rows();
  ASSERT_EQ(notes.size(), 1u);
  Window->ShowPanel(1);

  // The server goes away once the connection is open, before the tables are
  // listed: the connected handler lets the message loop run in between.
  SpareServer server;
  Control<QCheckBox>("cbLogin")->setChecked(true);
  LoginScript login([&](TLoginDialog& Dialog) {
    Dialog.PasswordBox()->setText(QString::fromStdString(Env("SORVANE_PG_PASSWORD")));
    QTimer::singleShot(0, Window.get(), [&] { server.Stop(); });
    return true;
  });
  PressConnect();
  ASSERT_EQ(login.Requests.size(), 1u);
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_EQ(Panel(0), "接続完了  ");  // still open: no disconnect ran
  EXPECT_EQ(Panel(1), "");
  EXPECT_TRUE(Tables().empty());
  EXPECT_EQ(ShownPanel(), 1);
  EXPECT_EQ(Rows(), notes);

  server.Start();
  Control<QCheckBox>("cbLogin")->setChecked(false);
  PressConnect();
  EXPECT_EQ(Errors().size(), 1u);
  EXPECT_EQ(Panel(1), "8テーブル");
  EXPECT_EQ(Tables(), kPgTables);
}

}  // namespace
