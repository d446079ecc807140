// SPDX-License-Identifier: Apache-2.0
// The data-access layer against a real PostgreSQL server through the
// "PostgreSQL Unicode" driver (started by script/services): the connection
// kinds, a wrong password, a server that goes away, field types and the key
// lookup through sp_pkeys.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "ADOConnection.h"
#include "ADOQuery.h"
#include "ADOTable.h"
#include "ConnectionProfile.h"
#include "DatabaseError.h"
#include "DbTestSupport.h"
#include "FieldCatalogue.h"

namespace {

using db_test::Env;
using db_test::ErrorOf;
using db_test::EventLog;
using db_test::kPgTables;
using db_test::SpareServer;

// Drives connections, tables and the key lookup against a live server. The fixture reads the login
// from the environment and leaves Connection closed; a test opens it through OpenDirect or with a
// connection string of its own, then builds its tables and queries on it. Failures are expected as
// exceptions that leave the objects closed and usable again. The last test works on a server with
// a port setting of its own, which it stops and starts.
class PostgresTest : public ::testing::Test {
protected:
  void SetUp() override {
    SORVANE_REQUIRE_POSTGRES();
    User = Env("SORVANE_PG_USER");
    Password = Env("SORVANE_PG_PASSWORD");
  }

  // The login goes to Open and not into the connection string, which stays free of credentials.
  void OpenDirect() {
    Connection.SetConnectionString(db_test::PgDirectString());
    Connection.Open(User, Password);
  }

  std::string User;
  std::string Password;
  // GoogleTest builds a new fixture for each test, so an open link or a login dialog set in one
  // does not reach the next.
  TADOConnection Connection;
};

TEST_F(PostgresTest, ConnectsInEveryOdbcKindAndListsTables) {
  db_test::TempFolder folder;
  const std::string dsn = folder / "pg.dsn";
  db_test::WriteBytes(dsn, "[ODBC]\r\n" + db_test::PgAttributes() + "\r\n");
  // The attributes of one line hold ";" already: written one per line as well.
  const std::string dsnLines = folder / "lines.dsn";
  // The first file ends its lines with CR LF and this one with LF alone, so both endings are
  // covered.
  std::string lines = "[ODBC]\n";
  for (const char* attribute : {"DRIVER=PostgreSQL Unicode", "Servername=127.0.0.1"}) {
    lines += std::string(attribute) + "\n";
  }
  lines += "Port=" + Env("SORVANE_PG_PORT") + "\nDatabase=" + Env("SORVANE_PG_DATABASE") + "\n";
  db_test::WriteBytes(dsnLines, lines);

  struct Case {
    const char* Name;
    std::string ConnectionString;
  };
  const Case cases[] = {
      {"direct mode", db_test::PgDirectString()},
      {"kind 4, file DSN", MakeConnectionProfile(dkFileDsn, "", "", "", dsn).ConnectionString},
      {"kind 4, LF lines", MakeConnectionProfile(dkFileDsn, "", "", "", dsnLines).ConnectionString},
      {"kind 5, system DSN",
       MakeConnectionProfile(dkSystemDsn, Env("SORVANE_PG_DSN"), "", "", "").ConnectionString},
  };
  // One Connection serves all the cases, so each pass after the first also shows that a closed
  // connection takes another string and opens again.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Connection.SetConnectionString(c.ConnectionString);
    Connection.Open(User, Password);
    ASSERT_TRUE(Connection.Connected());
    EXPECT_EQ(Connection.ConnectionString(), c.ConnectionString);  // no credentials added
    std::vector<std::string> names;
    Connection.GetTableNames(names);
    EXPECT_EQ(names, kPgTables);
    Connection.Close();
  }
}

TEST_F(PostgresTest, AWrongPasswordGivesTheDriversMessageWithoutThePassword) {
  EventLog log;
  log.Watch(Connection);
  Connection.SetConnectionString(db_test::PgDirectString());
  // In an ODBC connection string ";" ends an attribute and "}" closes a braced value, so this
  // password has to be escaped to get through whole.
  const std::string wrong = "Wr0ng;pa}ss";
  try {
    Connection.Open(User, wrong);
    FAIL() << "connected with a wrong password";
  } catch (const EOdbcError& error) {
    const std::string message = error.what();
    EXPECT_NE(message.find("password authentication failed"), std::string::npos) << message;
    EXPECT_EQ(message.find(wrong), std::string::npos) << message;
    // Inside braces "}" is doubled, which makes the password "Wr0ng;pa}}ss". The search for the
    // plain form would miss that, so the escaped tail is looked for as well.
    EXPECT_EQ(message.find("pa}}ss"), std::string::npos) << message;
    EXPECT_EQ(error.SqlState(), "08001");
  }
  EXPECT_FALSE(Connection.Connected());
  // A failed Open stops after the first event: no event may report a connection that was never
  // made.
  EXPECT_EQ(log.Events, std::vector<std::string>{"BeforeConnect"});
  EXPECT_EQ(Connection.ConnectionString().find(wrong), std::string::npos);
}

TEST_F(PostgresTest, LoginDialogEntriesReplaceTheGivenOnes) {
  std::string asked;
  Connection.SetLoginPrompt(true);
  // The dialog receives the user name given to Open, and the entries it returns take the place of
  // both arguments.
  Connection.SetLoginDialog([&](const std::string& UserName) {
    asked = UserName;
    return std::optional<TLoginEntries>(TLoginEntries{User, Password});
  });
  Connection.SetConnectionString(db_test::PgDirectString());
  // These values would not log in by themselves, so being connected afterwards proves that the
  // dialog's entries were used.
  Connection.Open("nobody", "wrong");
  EXPECT_TRUE(Connection.Connected());
  EXPECT_EQ(asked, "nobody");
}

TEST_F(PostgresTest, ReadsTheFieldsOfATable) {
  OpenDirect();
  TADOTable table(Connection);
  table.SetTableName("customers");
  table.Open();
  // boolean comes as text: the driver's default BoolsAsChar=1.
  const std::vector<db_test::ExpectedFieldRow> expected = {
      {"customer_id", " カウンタ(int)", " "},
      {"name", "*ワイド文字", "50"},
      {"code", "*ワイド文字", "8"},
      {"note", "*メモ", " "},
      {"active", "*文字", "5"},
      {"born", "*日付", " "},
      {"last_seen", "*日付時刻", " "},
      {"wake_up", "*時刻", " "},
      {"rate", " 数字(EBCDIC)", "2"},
      {"score", " 浮動小数点", " "},
      {"ratio", " 浮動小数点", " "},
      {"rank", " 整数(Smallint)", " "},
      {"visits", " 整数(LargeInt)", " "},
      {"photo", " バイナリオブジェクト", " "},
      {"ref", " GUID", "38"},
      {"plain_number", " 数字(EBCDIC)", "6"},
  };
  ASSERT_NO_FATAL_FAILURE(db_test::ExpectFieldRows(MakeFieldRows(table.FieldList(), {}), expected));
  // name and code carry the same label in the rows above, yet their ADO types differ; only these
  // checks tell the two apart.
  EXPECT_EQ(table.Fields(1).AdoType, 202);
  EXPECT_EQ(table.Fields(2).AdoType, 130);
  EXPECT_EQ(table.Fields(3).AdoType, 203);

  // The table is still open on customers: a new name and another Open must move it on without a
  // Close between. The first name holds a blank and a quote character, so it works only if it is
  // quoted and its quote doubled.
  for (const std::string& name : {std::string("odd \"name"), std::string("customer_names")}) {
    SCOPED_TRACE(name);
    table.SetTableName(name);
    table.Open();
    EXPECT_GT(table.FieldCount(), 0);
  }
  table.SetTableName("missing");
  const std::string message = ErrorOf([&] { table.Open(); });
  // 42P01 is PostgreSQL's SQLSTATE for an undefined table. The Open before this one succeeded, so
  // the check of Active shows that the failure does not leave the earlier table open.
  EXPECT_NE(message.find("42P01"), std::string::npos) << message;
  EXPECT_FALSE(table.Active());
}

TEST_F(PostgresTest, KeyLookupThroughSpPkeysMarksTheKeyFields) {
  OpenDirect();
  TADOTable table(Connection);
  TADOQuery query(Connection);
  struct Case {
    const char* Table;
    int Kind;
    std::vector<std::string> Keys;
    std::vector<std::string> Captions;
  };
  // Only dkSqlServer looks the keys up: order_lines gives two keys in key order under it, and none
  // under dkFileDsn or -1. In Parts the lookup returns "partcode" while the field is "PartCode",
  // and the caption is still marked, so names are matched without regard to case.
  const Case cases[] = {
      {"order_lines", dkSqlServer, {"order_no", "line_no"}, {"* order_no", "* line_no", "  item"}},
      {"Parts", dkSqlServer, {"partcode"}, {"* PartCode", "  Label"}},  // differs in case only
      {"notes", dkSqlServer, {}, {"  body"}},
      {"customer_names", dkSqlServer, {}, {"  customer_id", "  name"}},
      {"日本語 テーブル", dkSqlServer, {"列 一"}, {"* 列 一", "  名前"}},
      {"order_lines", dkFileDsn, {}, {"  order_no", "  line_no", "  item"}},
      {"order_lines", -1, {}, {"  order_no", "  line_no", "  item"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Table) + " kind " + std::to_string(c.Kind));
    table.SetTableName(c.Table);
    table.Open();
    std::vector<std::string> keys;
    LookUpPrimaryKeys(query, c.Table, c.Kind, keys);
    EXPECT_EQ(keys, c.Keys);
    // The query is shared by all the cases, so each lookup has to leave it closed, also when it
    // finds no keys.
    EXPECT_FALSE(query.Active());
    std::vector<std::string> captions;
    for (const TFieldRow& row : MakeFieldRows(table.FieldList(), keys)) {
      captions.push_back(row.Caption);
    }
    EXPECT_EQ(captions, c.Captions);
    table.Close();
  }
  // The table name is a bound value, never SQL text.
  std::vector<std::string> keys;
  // Pasted into a quoted literal, this name would end the literal at its quote and add a condition
  // that is true for every row; bound, it is just a table that does not exist.
  LookUpPrimaryKeys(query, "x') OR 1=1 --", dkSqlServer, keys);
  EXPECT_TRUE(keys.empty());
}

TEST_F(PostgresTest, AServerThatGoesAwayGivesErrorsAndANewConnectWorks) {
  const std::string port = Env("SORVANE_PG_SPARE_PORT");
  ASSERT_FALSE(port.empty());
  EventLog log;
  log.Watch(Connection);
  Connection.SetConnectionString(db_test::PgDirectString(port));
  Connection.Open(User, Password);
  // Opening the table once while the server runs shows that the later failure comes from the stop
  // and not from the table or the login.
  TADOTable table(Connection);
  table.SetTableName("customers");
  table.Open();
  table.Close();

  SpareServer server;
  server.Stop();
  // Connection was not told of the stop, so the broken link is first noticed here, when the table
  // sends its query.
  EXPECT_THROW(table.Open(), EOdbcError);
  EXPECT_FALSE(table.Active());
  // Closing a broken link still runs the events and leaves the object closed.
  log.Events.clear();
  Connection.Close();
  EXPECT_FALSE(Connection.Connected());
  EXPECT_EQ(log.Events, (std::vector<std::string>{"BeforeDisconnect", "AfterDisconnect"}));
  // The server is still down: a new attempt must fail with the driver's error and leave Connection
  // fit for the Open after the restart.
  EXPECT_THROW(Connection.Open(User, Password), EOdbcError);

  server.Start();
  Connection.Open(User, Password);
  // The same table object is used again with its name kept; 16 is the number of fields that
  // ReadsTheFieldsOfATable lists for customers.
  table.Open();
  EXPECT_EQ(table.FieldCount(), 16);
}

}  // namespace
