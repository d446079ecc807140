// SPDX-License-Identifier: Apache-2.0
// MariaDB through the "MariaDB Unicode" driver: unsigned integer columns get
// the ADO codes of unsigned types, and so their field types and labels; and
// Japanese names of fields, messages and the database come back whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ADOConnection.h"
#include "ADOQuery.h"
#include "ADOTable.h"
#include "DbTestSupport.h"
#include "FieldCatalogue.h"

namespace {

using db_test::Env;

// A connection to the MariaDB server's database Database.
void OpenMariaDb(TADOConnection& Connection,
                 const std::string& Database = Env("SORVANE_MARIADB_DATABASE")) {
  Connection.SetConnectionString("Driver={MariaDB Unicode};Server=127.0.0.1;Port=" +
                                 Env("SORVANE_MARIADB_PORT") + ";Database=" + Database);
  Connection.Open(Env("SORVANE_MARIADB_USER"), Env("SORVANE_MARIADB_PASSWORD"));
}

TEST(MariaDb, UnsignedColumnsGetTheirAdoCodesAndLabels) {
  SORVANE_REQUIRE_MARIADB();
  TADOConnection connection;
  OpenMariaDb(connection);
  std::vector<std::string> names;
  connection.GetTableNames(names);
  EXPECT_EQ(names, (std::vector<std::string>{"measures", "日本語 テーブル"}));

  TADOTable table(connection);
  table.SetTableName("measures");
  table.Open();
  struct Expected {
    const char* Name;
    int AdoType;
    TFieldType Type;
    const char* Label;
    const char* Size;
  };
  const Expected expected[] = {
      {"id", 19, ftAutoInc, " カウンタ(int)", " "},
      {"tiny_signed", 16, ftSmallint, " 整数(Smallint)", " "},
      {"tiny_unsigned", 17, ftWord, " 整数(word)", " "},
      {"small_signed", 2, ftSmallint, " 整数(Smallint)", " "},
      {"small_unsigned", 18, ftWord, " 整数(word)", " "},
      {"int_signed", 3, ftInteger, " 整数(int)", " "},
      {"int_unsigned", 19, ftInteger, " 整数(int)", " "},
      {"big_signed", 20, ftLargeint, " 整数(LargeInt)", " "},
      {"big_unsigned", 21, ftLargeint, " 整数(LargeInt)", " "},
      {"label", 202, ftWideString, "*ワイド文字", "20"},
      {"amount", 131, ftBCD, " 数字(EBCDIC)", "3"},
  };
  ASSERT_EQ(table.FieldCount(), static_cast<int>(std::size(expected)));
  const std::vector<TFieldRow> rows = MakeFieldRows(table.FieldList(), {});
  for (int i = 0; i < table.FieldCount(); ++i) {
    SCOPED_TRACE(expected[i].Name);
    EXPECT_EQ(table.Fields(i).FieldName, expected[i].Name);
    EXPECT_EQ(table.Fields(i).AdoType, expected[i].AdoType);
    EXPECT_EQ(table.Fields(i).DataType, expected[i].Type);
    EXPECT_EQ(rows[static_cast<std::size_t>(i)].TypeLabel, expected[i].Label);
    EXPECT_EQ(rows[static_cast<std::size_t>(i)].SizeText, expected[i].Size);
  }
}

// The driver reports the length of an error message with Japanese text in it
// as more characters than it wrote, and that of a Japanese database name as
// fewer: neither may add NULs or cut the text.
TEST(MariaDb, JapaneseNamesOfFieldsMessagesAndTheDatabaseComeBackWhole) {
  SORVANE_REQUIRE_MARIADB();
  TADOConnection connection;
  OpenMariaDb(connection);
  TADOTable table(connection);
  table.SetTableName("日本語 テーブル");
  table.Open();
  ASSERT_NO_FATAL_FAILURE(
      db_test::ExpectFieldRows(MakeFieldRows(table.FieldList(), {}),
                               {{"列 一", " 整数(int)", " "}, {"名前", "*ワイド文字", "10"}}));

  // MariaDB takes "..." for a string: a syntax error that quotes the text.
  TADOQuery query(connection);
  query.SetSQL("SELECT * FROM \"無い表\"");
  const std::string message = db_test::ErrorOf([&] { query.Open(); });
  const std::string end = "near '\"無い表\"' at line 1";
  ASSERT_GE(message.size(), end.size()) << message;
  EXPECT_EQ(message.substr(message.size() - end.size()), end) << message;

  // The tables are listed from the current catalog, the database's own name.
  TADOConnection other;
  OpenMariaDb(other, "日本語 データベース");
  std::vector<std::string> names;
  other.GetTableNames(names);
  EXPECT_EQ(names, std::vector<std::string>{"表 一"});
}

}  // namespace
