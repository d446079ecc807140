// SPDX-License-Identifier: Apache-2.0
// The data-access layer against a real SQLite database through the "SQLite3"
// ODBC driver: connection and events, table list, field structure, quoting,
// the query object with a bound parameter, a file DSN, and Japanese names.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ADOConnection.h"
#include "ADOQuery.h"
#include "ADOTable.h"
#include "ConnectionProfile.h"
#include "DatabaseError.h"
#include "DbTestSupport.h"
#include "FieldCatalogue.h"
#include "SqliteTestSupport.h"

namespace {

using db_test::ErrorOf;
using db_test::EventLog;
using db_test::SqliteDatabase;

// Runs connections, tables and queries end to end against a database made for each test. The
// fixture only hands the database's string to a closed connection; tests open it themselves,
// because several are about opening and its failures. Tables and queries are tied to a connection
// and give back field lists or rows, while failures arrive as exceptions or as the message
// returned by ErrorOf. The Japanese test does without the fixture because it needs another schema.
class SqliteTest : public ::testing::Test {
protected:
  void SetUp() override { Connection.SetConnectionString(Database.ConnectionString()); }

  // Declared before Connection, so it is destroyed after it: the connection is gone before its
  // database object.
  SqliteDatabase Database{"sqlite_schema.sql"};
  TADOConnection Connection;
};

TEST_F(SqliteTest, ListsTablesAndViewsOnly) {
  Connection.Open("", "");
  ASSERT_TRUE(Connection.Connected());
  // The old entry must disappear, which shows that GetTableNames replaces the contents of the
  // vector instead of adding to them.
  std::vector<std::string> names = {"left over"};
  Connection.GetTableNames(names);
  // No sqlite_sequence or other system table, no index; tables and views in the
  // driver's order.
  EXPECT_EQ(names, (std::vector<std::string>{"every_type", "named", "a b\"c", "keep",
                                             "x\"; DROP TABLE keep; --"}));
}

TEST_F(SqliteTest, ReadsEveryColumnTypeOfTheDriver) {
  Connection.Open("", "");
  TADOTable table(Connection);
  table.SetTableName("every_type");
  table.Open();
  EXPECT_TRUE(table.Active());
  struct Expected {
    const char* Name;
    TFieldType Type;
    int Size;
    int AdoType;
    const char* Label;
  };
  // Entries stand in column order, since field i is compared with entry i. Both id and count_int
  // have AdoType 3, so only the field type tells the counter from the plain integer. Size is
  // nonzero for name, code and raw alone; memo and picture report 0 although they hold data of
  // varying length.
  const Expected expected[] = {
      {"id", ftAutoInc, 0, 3, " カウンタ(int)"},
      {"count_int", ftInteger, 0, 3, " 整数(int)"},
      {"tiny", ftSmallint, 0, 16, " 整数(Smallint)"},
      {"small", ftSmallint, 0, 2, " 整数(Smallint)"},
      {"big", ftLargeint, 0, 20, " 整数(LargeInt)"},
      {"flag", ftBoolean, 0, 11, " 数字"},
      {"amount", ftFloat, 0, 5, " 浮動小数点"},
      {"name", ftString, 50, 200, "*文字"},
      {"memo", ftMemo, 0, 201, "*メモ"},
      {"born", ftDate, 0, 133, "*日付"},
      {"wake", ftTime, 0, 134, "*時刻"},
      {"seen", ftDateTime, 0, 135, "*日付時刻"},
      {"code", ftBytes, 255, 128, " 固定長バイト"},
      {"raw", ftVarBytes, 16, 204, " 可変長バイト"},
      {"picture", ftBlob, 0, 205, " バイナリオブジェクト"},
  };
  // This has to be a fatal check: the loop runs to FieldCount, and a surplus field would index
  // past the end of the expected array.
  ASSERT_EQ(table.FieldCount(), static_cast<int>(std::size(expected)));
  for (int i = 0; i < table.FieldCount(); ++i) {
    SCOPED_TRACE(expected[i].Name);
    EXPECT_EQ(table.Fields(i).FieldName, expected[i].Name);
    EXPECT_EQ(table.Fields(i).DataType, expected[i].Type);
    EXPECT_EQ(table.Fields(i).Size, expected[i].Size);
    EXPECT_EQ(table.Fields(i).AdoType, expected[i].AdoType);
    EXPECT_EQ(TypeLabel(table.Fields(i).DataType), expected[i].Label);
  }
  table.Close();
  EXPECT_FALSE(table.Active());
  EXPECT_EQ(table.FieldCount(), 0);
}

TEST_F(SqliteTest, OpensViewsAndNamesThatNeedQuoting) {
  Connection.Open("", "");
  TADOTable table(Connection);
  // Names are passed raw, and the table has to quote them. Put between plain double quotes, the
  // third would end the identifier after x and leave DROP TABLE keep as a statement of its own, so
  // inner quotes must be escaped.
  const std::pair<std::string, std::vector<std::string>> cases[] = {
      {"named", {"id", "name"}},
      {"a b\"c", {"no", "label"}},
      {"x\"; DROP TABLE keep; --", {"y"}},
  };
  for (const auto& [name, fields] : cases) {
    SCOPED_TRACE(name);
    table.SetTableName(name);
    table.Open();
    std::vector<std::string> got;
    for (const TField& field : table.FieldList()) got.push_back(field.FieldName);
    EXPECT_EQ(got, fields);
    table.Close();
  }
  // The name that looks like a statement was only ever a name.
  table.SetTableName("keep");
  table.Open();
  EXPECT_EQ(table.FieldCount(), 1);
}

TEST_F(SqliteTest, ATableThatCannotBeOpenedIsAnErrorAndStaysClosed) {
  Connection.Open("", "");
  TADOTable table(Connection);
  table.SetTableName("every_type");
  table.Open();
  // The table is open on every_type when the first bad name arrives, so the checks also show that
  // a failed Open drops the earlier fields. The second name is an existing table plus a stray
  // quote, which must not be quietly reduced to keep.
  for (const char* name : {"no_such_table", "keep\"", ""}) {
    SCOPED_TRACE(name);
    table.SetTableName(name);
    const std::string message = ErrorOf([&] { table.Open(); });
    EXPECT_FALSE(table.Active());
    EXPECT_EQ(table.FieldCount(), 0);
    EXPECT_FALSE(message.empty());
  }
  EXPECT_NE(ErrorOf([&] {
              table.SetTableName("no_such_table");
              table.Open();
            }).find("no_such_table"),
            std::string::npos);
  // The same object opens again after the failures, so an error leaves nothing behind that blocks
  // later use.
  table.SetTableName("keep");
  table.Open();
  EXPECT_TRUE(table.Active());
}

TEST_F(SqliteTest, EventsRunAroundConnectingAndClosing) {
  EventLog log;
  log.Watch(Connection);
  Connection.Close();  // closed already: nothing runs
  EXPECT_TRUE(log.Events.empty());

  Connection.Open("", "");
  EXPECT_EQ(log.Events, (std::vector<std::string>{"BeforeConnect", "AfterConnect"}));
  // Clearing the log after each step lets the next comparison cover that step alone.
  log.Events.clear();

  Connection.Open("", "");  // an open connection is closed first
  EXPECT_EQ(log.Events, (std::vector<std::string>{"BeforeDisconnect", "AfterDisconnect",
                                                  "BeforeConnect", "AfterConnect"}));
  log.Events.clear();

  Connection.Close();
  EXPECT_FALSE(Connection.Connected());
  EXPECT_EQ(log.Events, (std::vector<std::string>{"BeforeDisconnect", "AfterDisconnect"}));
  log.Events.clear();

  // Allowed here because the connection was closed above. The ODBC string sits in double quotes
  // because its own semicolons would otherwise end the Extended Properties value. NoCreat=1 keeps
  // the driver from creating the missing file, which would let the open succeed.
  Connection.SetConnectionString(
      "Provider=MSDASQL.1;Extended Properties=\"DRIVER=SQLite3;"
      "Database=" +
      (Database / "missing.db") + ";NoCreat=1\"");
  EXPECT_THROW(Connection.Open("", ""), EDatabaseError);
  EXPECT_FALSE(Connection.Connected());
  EXPECT_EQ(log.Events, (std::vector<std::string>{"BeforeConnect"}));
}

TEST_F(SqliteTest, ConnectionStringChangesOnlyWhileClosed) {
  Connection.Open("", "");
  EXPECT_THROW(Connection.SetConnectionString("DSN=other"), EDatabaseError);
  // The refused call must leave the earlier string in place, not just throw.
  EXPECT_EQ(Connection.ConnectionString(), Database.ConnectionString());
  Connection.Close();
  // Setting a string does not connect, so a DSN that may not exist is accepted here.
  Connection.SetConnectionString("DSN=other");
  EXPECT_EQ(Connection.ConnectionString(), "DSN=other");
}

TEST_F(SqliteTest, BadConnectionStringsFailToOpen) {
  // In turn: an empty string, a provider with nothing to connect to, a quote that is never closed,
  // and an unknown provider. SetConnectionString takes each of them without complaint, and the
  // error comes from Open. The next round can set a new string because a failed Open leaves the
  // connection closed.
  for (const std::string& text :
       {std::string(), std::string("Provider=MSDASQL.1;Persist Security Info=False;"),
        std::string("Provider=\"open"), std::string("Provider=Nope.1;Data Source=x")}) {
    SCOPED_TRACE(text);
    Connection.SetConnectionString(text);
    EXPECT_THROW(Connection.Open("u", "p"), EDatabaseError);
    EXPECT_FALSE(Connection.Connected());
  }
}

TEST_F(SqliteTest, LoginDialogGetsTheUserNameAndCanCancel) {
  std::vector<std::string> asked;
  std::optional<TLoginEntries> answer = TLoginEntries{"bob", "secret"};
  // The lambda holds answer by reference, so resetting that variable later turns this same dialog
  // into one that is cancelled.
  Connection.SetLoginDialog([&](const std::string& UserName) {
    asked.push_back(UserName);
    return answer;
  });

  Connection.Open("alice", "pw");  // prompt off: no dialog
  EXPECT_TRUE(asked.empty());
  Connection.Close();

  Connection.SetLoginPrompt(true);
  Connection.Open("alice", "pw");
  EXPECT_TRUE(Connection.Connected());
  // The dialog is offered the name given to Open, not the bob it answers with.
  EXPECT_EQ(asked, std::vector<std::string>{"alice"});
  Connection.Close();

  EventLog log;
  log.Watch(Connection);
  // An empty optional stands for a cancelled dialog.
  answer.reset();
  const std::string message = ErrorOf([&] { Connection.Open("carol", "pw"); });
  EXPECT_FALSE(Connection.Connected());
  EXPECT_EQ(asked.back(), "carol");
  // BeforeConnect has run although the login was cancelled, so a handler cannot take it as a sign
  // that a connection will follow.
  EXPECT_EQ(log.Events, std::vector<std::string>{"BeforeConnect"});
  EXPECT_NE(message.find("ログイン"), std::string::npos) << message;
}

TEST_F(SqliteTest, ClosingTheConnectionClosesItsDataSets) {
  Connection.Open("", "");
  TADOTable table(Connection);
  TADOQuery query(Connection);
  table.SetTableName("every_type");
  table.Open();
  query.SetSQL("SELECT name FROM every_type");
  query.Open();
  // One table and one query are open at this point, and closing the connection has to reach both.
  // Their Open calls below throw because a data set does not reopen its connection.
  Connection.Close();
  EXPECT_FALSE(table.Active());
  EXPECT_FALSE(query.Active());
  EXPECT_THROW(table.Open(), EDatabaseError);
  EXPECT_THROW(query.Open(), EDatabaseError);

  // A data set that outlives its connection stays usable as a closed object.
  auto connection = std::make_unique<TADOConnection>();
  connection->SetConnectionString(Database.ConnectionString());
  connection->Open("", "");
  TADOTable orphan(*connection);
  orphan.SetTableName("keep");
  orphan.Open();
  // Destroying the connection must detach the table as well as close it; otherwise the Open below
  // would reach a freed object.
  connection.reset();
  EXPECT_FALSE(orphan.Active());
  EXPECT_THROW(orphan.Open(), EDatabaseError);
}

TEST_F(SqliteTest, QueryBindsItsParameterAndWalksTheRows) {
  Connection.Open("", "");
  TADOQuery query(Connection);
  query.SetSQL(
      "SELECT name, memo, count_int FROM every_type WHERE name = ? OR name = ? "
      "ORDER BY id");
  // Values fill the question marks in order and are given unescaped; the first contains both kinds
  // of quote.
  query.SetParameters({"it's \"x\"", "plain"});
  query.Open();
  ASSERT_TRUE(query.Active());
  EXPECT_EQ(query.FieldCount(), 3);
  std::vector<std::vector<std::string>> rows;
  // Open already stands on the first row, so each row is read before Next moves on. Calling Next
  // first would lose a row.
  for (; !query.Eof(); query.Next()) {
    rows.push_back({query.FieldAsString(0), query.FieldAsString(1), query.FieldAsString(2)});
  }
  EXPECT_EQ(rows, (std::vector<std::vector<std::string>>{{"it's \"x\"", "", "1"},
                                                         {"plain", "note", "2"}}));
  EXPECT_THROW(query.FieldAsString(0), EDatabaseError);  // past the last row
  query.Next();                                          // stays at the end
  EXPECT_TRUE(query.Eof());
  query.Close();
  EXPECT_FALSE(query.Active());

  // Only the parameters change; the SQL text survives Close. Pasted into the statement, the first
  // value would give name = '' OR '1'='1', which is true for every row. Bound, it is compared as a
  // plain name and matches none, so the query opens directly at the end.
  query.SetParameters({"' OR '1'='1", "x"});
  query.Open();
  EXPECT_TRUE(query.Eof());
  query.SetSQL("SELECT name FROM every_type WHERE id = 1");
  // The new statement has no question marks, so the two earlier values are cleared before it
  // opens.
  query.SetParameters({});
  query.Open();
  ASSERT_FALSE(query.Eof());
  // A row is present this time, so the index alone causes the error: with one column, only 0 is
  // valid.
  EXPECT_THROW(query.FieldAsString(1), EDatabaseError);
  EXPECT_THROW(query.FieldAsString(-1), EDatabaseError);

  query.SetSQL("SELECT nothing FROM nowhere");
  EXPECT_THROW(query.Open(), EOdbcError);
  // The query was open with a row before the bad statement, and the failed Open must not leave
  // that old result active.
  EXPECT_FALSE(query.Active());
}

TEST_F(SqliteTest, LongAndWideTextComesBackWhole) {
  Connection.Open("", "");
  TADOQuery query(Connection);
  // 5000 ASCII bytes, two characters of three bytes and one of four make 5010 bytes; the second
  // parameter adds three for 5013. The four-byte character needs two units in UTF-16, so a
  // conversion that counts one unit per character would damage it.
  const std::string text = std::string(5000, 'x') + "\xE9\xA1\xA7\xE5\xAE\xA2\xF0\x9F\x98\x80";
  query.SetSQL("SELECT ? || ?");
  query.SetParameters({text, "\xE3\x80\x80"});
  query.Open();
  ASSERT_FALSE(query.Eof());
  EXPECT_EQ(query.FieldAsString(0), text + "\xE3\x80\x80");
}

TEST_F(SqliteTest, FileDsnOfKindFourConnects) {
  const std::string dsn = Database / "shop.dsn";
  db_test::WriteBytes(
      dsn, "[ODBC]\r\nDRIVER=SQLite3\r\nDatabase=" + Database.Path() + "\r\nNoCreat=1\r\n");
  TConnectionProfile profile = MakeConnectionProfile(dkFileDsn, "", "", "", dsn);
  Connection.SetConnectionString(profile.ConnectionString);
  Connection.Open("", "");
  std::vector<std::string> names;
  Connection.GetTableNames(names);
  EXPECT_EQ(names.size(), 5u);
  EXPECT_EQ(ConnectedStatusText(profile.ServerName, profile.DatabaseName), "接続完了  ");
}

TEST_F(SqliteTest, FileDsnWithQuotesInItsLinesConnects) {
  // An ADO value containing only double quotes can be enclosed in single quotes. The second
  // description has both kinds, so whichever encloses the value must also be doubled inside it.
  for (const std::string description : {"the \"main\" db", "Bob's \"main\" db"}) {
    SCOPED_TRACE(description);
    const std::string dsn = Database / "quoted.dsn";
    db_test::WriteBytes(dsn, "[ODBC]\r\nDRIVER=SQLite3\r\nDESCRIPTION=" + description +
                                 "\r\nDatabase=" + Database.Path() + "\r\nNoCreat=1\r\n");
    TADOConnection connection;
    connection.SetConnectionString(
        MakeConnectionProfile(dkFileDsn, "", "", "", dsn).ConnectionString);
    connection.Open("", "");
    std::vector<std::string> names;
    connection.GetTableNames(names);
    EXPECT_EQ(names.size(), 5u);
  }
}

TEST_F(SqliteTest, FieldRowsOfARealTable) {
  Connection.Open("", "");
  TADOTable table(Connection);
  TADOQuery query(Connection);
  table.SetTableName("a b\"c");
  table.Open();
  std::vector<std::string> keys;
  LookUpPrimaryKeys(query, "a b\"c", dkFileDsn, keys);  // only the SQL Server kind looks up
  EXPECT_TRUE(keys.empty());
  // For a kind without a key lookup, the query passed in is not left open.
  EXPECT_FALSE(query.Active());
  const std::vector<TFieldRow> rows = MakeFieldRows(table.FieldList(), keys);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].Caption, "  no");
  EXPECT_EQ(rows[0].TypeLabel, " 整数(int)");
  EXPECT_EQ(rows[0].SizeText, " ");
  EXPECT_EQ(rows[1].Caption, "  label");
  EXPECT_EQ(rows[1].TypeLabel, "*文字");
  EXPECT_EQ(rows[1].SizeText, "8");

  // SQLite has no sp_pkeys: the lookup fails and leaves the query closed.
  EXPECT_THROW(LookUpPrimaryKeys(query, "keep", dkSqlServer, keys), EOdbcError);
  EXPECT_FALSE(query.Active());
  // A failed lookup adds no keys, so the list is still empty after the exception.
  EXPECT_TRUE(keys.empty());
}

// Japanese names: the driver reports column names in UTF-8 bytes and cuts a
// long one silently; no name, value or message may carry a NUL or lose its end.
TEST(SqliteJapaneseNames, TablesFieldsValuesAndMessagesComeBackWhole) {
  SqliteDatabase database{"sqlite_japanese_schema.sql"};
  TADOConnection connection;
  connection.SetConnectionString(database.ConnectionString());
  connection.Open("", "");
  std::vector<std::string> names;
  connection.GetTableNames(names);
  EXPECT_EQ(names, (std::vector<std::string>{"日本語 テーブル", "長い名前", "ビュー"}));

  std::string longName;
  // 100 characters of three bytes each make a name of 300 bytes, so a length counted in characters
  // falls far short of the bytes needed.
  for (int i = 0; i < 100; ++i) longName += "名";
  TADOTable table(connection);
  const std::pair<std::string, std::vector<db_test::ExpectedFieldRow>> cases[] = {
      {"日本語 テーブル", {{"列 一", " 整数(int)", " "}, {"名前", "*文字", "10"}}},
      {"長い名前", {{longName.c_str(), " 整数(int)", " "}}},
      {"ビュー", {{"別名", "*文字", "10"}}},
  };
  for (const auto& [name, expected] : cases) {
    SCOPED_TRACE(name);
    table.SetTableName(name);
    table.Open();
    for (const TField& field : table.FieldList()) {
      // A NUL inside a name would be hard to see in printed text, so a failure reports the byte
      // count instead.
      EXPECT_EQ(field.FieldName.find('\0'), std::string::npos) << field.FieldName.size();
    }
    // A fatal check inside the helper only returns from the helper; this wrapper makes it end the
    // test as well.
    ASSERT_NO_FATAL_FAILURE(
        db_test::ExpectFieldRows(MakeFieldRows(table.FieldList(), {}), expected));
  }

  TADOQuery query(connection);
  query.SetSQL("SELECT \"名前\" AS \"値の列\" FROM \"日本語 テーブル\" WHERE \"名前\" = ?");
  // Japanese text takes both routes here: the table, column and alias are part of the SQL, while
  // the value is bound separately.
  query.SetParameters({"値 一"});
  query.Open();
  ASSERT_FALSE(query.Eof());
  EXPECT_EQ(query.FieldAsString(0), "値 一");

  table.SetTableName("無い表");
  const std::string message = db_test::ErrorOf([&] { table.Open(); });
  // The missing table's name comes last in the searched text, so a message cut short by bytes
  // would fail to match.
  EXPECT_NE(message.find("no such table: 無い表"), std::string::npos) << message;
  EXPECT_EQ(message.find('\0'), std::string::npos) << message;
}

}  // namespace
