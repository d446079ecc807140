// MariaDB through the "MariaDB Unicode" driver: unsigned integer columns get
// the ADO codes of unsigned types, and so their field types and labels.
#include <gtest/gtest.h>

#include <string>

#include "ADOConnection.h"
#include "ADOTable.h"
#include "DbTestSupport.h"
#include "FieldCatalogue.h"

namespace {

using db_test::Env;

TEST(MariaDb, UnsignedColumnsGetTheirAdoCodesAndLabels) {
  SORVANE_REQUIRE_MARIADB();
  TADOConnection connection;
  connection.SetConnectionString(
      "Driver={MariaDB Unicode};Server=127.0.0.1;Port=" + Env("SORVANE_MARIADB_PORT") +
      ";Database=" + Env("SORVANE_MARIADB_DATABASE"));
  connection.Open(Env("SORVANE_MARIADB_USER"), Env("SORVANE_MARIADB_PASSWORD"));
  std::vector<std::string> names;
  connection.GetTableNames(names);
  EXPECT_EQ(names, std::vector<std::string>{"measures"});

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

}  // namespace
