// SPDX-License-Identifier: Apache-2.0
// From a column's ODBC type to its ADO code, field type and size, and the
// quoted table name of the structure query.
#include <gtest/gtest.h>

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ADOTable.h"
#include "ColumnTypes.h"
#include "DatabaseError.h"
#include "EnumValues.h"

namespace {

// Checks the steps that take a column from its ODBC type to a field. AdoTypeOfColumn gives an ADO
// code, FieldTypeOfAdo turns such a code into a field type, and FieldSizeOf picks the size for
// that type. Each step is tested alone against a table of expected values, so a wrong code in one
// does not hide a fault in the next. The remaining tests cover the quoting of table names in
// StructureQuery and the reading of an enum's first value. No test opens a database or shares
// state with another.
TEST(ColumnTypes, OdbcTypesBecomeAdoCodes) {
  struct Case {
    int SqlType;
    int Signed;
    // Differs from Signed only for the four integer types: SMALLINT 2 becomes 18, INTEGER 3
    // becomes 19, TINYINT 16 becomes 17 and BIGINT 20 becomes 21.
    int Unsigned;
  };
  const Case cases[] = {
      {SQL_VARCHAR, 200, 200},
      {SQL_WVARCHAR, 202, 202},
      {SQL_LONGVARCHAR, 201, 201},
      {SQL_CHAR, 129, 129},
      {SQL_WCHAR, 130, 130},
      {SQL_WLONGVARCHAR, 203, 203},
      {SQL_DECIMAL, 131, 131},
      {SQL_NUMERIC, 131, 131},
      {SQL_SMALLINT, 2, 18},
      {SQL_INTEGER, 3, 19},
      {SQL_TINYINT, 16, 17},
      {SQL_BIGINT, 20, 21},
      {SQL_REAL, 4, 4},
      {SQL_FLOAT, 5, 5},
      {SQL_DOUBLE, 5, 5},
      {SQL_BIT, 11, 11},
      {SQL_BINARY, 128, 128},
      {SQL_VARBINARY, 204, 204},
      {SQL_LONGVARBINARY, 205, 205},
      {SQL_TYPE_DATE, 133, 133},
      {SQL_TYPE_TIME, 134, 134},
      {SQL_TYPE_TIMESTAMP, 135, 135},
      {SQL_DATE, 133, 133},
      {SQL_TIME, 134, 134},
      {SQL_TIMESTAMP, 135, 135},
      {SQL_GUID, 72, 72},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.SqlType);
    EXPECT_EQ(db::AdoTypeOfColumn(c.SqlType, false), c.Signed);
    EXPECT_EQ(db::AdoTypeOfColumn(c.SqlType, true), c.Unsigned);
  }
  // An ODBC type without a mapping gives an empty optional, not a default code, so callers must
  // check before using the value.
  for (int other : {0, SQL_INTERVAL_DAY, SQL_INTERVAL_YEAR_TO_MONTH, -150, -152, -155, 999}) {
    SCOPED_TRACE(other);
    EXPECT_FALSE(db::AdoTypeOfColumn(other, false).has_value());
  }
}

TEST(ColumnTypes, AdoCodesBecomeFieldTypes) {
  const std::pair<int, TFieldType> cases[] = {
      {2, ftSmallint},     {16, ftSmallint},    {3, ftInteger},    {10, ftInteger},
      {19, ftInteger},     {4, ftFloat},        {5, ftFloat},      {6, ftBCD},
      {14, ftBCD},         {131, ftBCD},        {139, ftBCD},      {7, ftDateTime},
      {64, ftDateTime},    {135, ftDateTime},   {137, ftDateTime}, {8, ftWideString},
      {130, ftWideString}, {202, ftWideString}, {9, ftIDispatch},  {11, ftBoolean},
      {12, ftVariant},     {138, ftVariant},    {13, ftInterface}, {17, ftWord},
      {18, ftWord},        {20, ftLargeint},    {21, ftLargeint},  {72, ftGuid},
      {128, ftBytes},      {129, ftFixedChar},  {133, ftDate},     {134, ftTime},
      {136, ftDataSet},    {200, ftString},     {201, ftMemo},     {203, ftMemo},
      {204, ftVarBytes},   {205, ftBlob},
  };
  for (const auto& [code, type] : cases) {
    SCOPED_TRACE(code);
    EXPECT_EQ(db::FieldTypeOfAdo(code, false), type);
    // The second argument turns only the codes 3, 10 and 19 into ftAutoInc. Other integer codes,
    // such as 2 or 20, keep their type even when it is true.
    const bool integer = code == 3 || code == 10 || code == 19;
    EXPECT_EQ(db::FieldTypeOfAdo(code, true), integer ? ftAutoInc : type);
  }
  for (int other : {0, 1, 15, 132, 140, 206, 0x2000}) {
    SCOPED_TRACE(other);
    EXPECT_FALSE(db::FieldTypeOfAdo(other, false).has_value());
    EXPECT_FALSE(db::FieldTypeOfAdo(other, true).has_value());
  }
}

TEST(ColumnTypes, SizeOfEachFieldType) {
  struct Case {
    TFieldType Type;
    unsigned long long ColumnSize;
    int Digits;
    int Size;
  };
  // Text and byte types take the column size, capped at the largest int: 1 << 40 gives 2147483647.
  // ftBCD takes the digits instead if they lie in 0 to 127, else 4, so 127 stays while 128 and -1
  // become 4. ftGuid is 38 whatever the column reports, and the other types here have size 0.
  const Case cases[] = {
      {ftString, 50, 0, 50},  {ftFixedChar, 8, 0, 8},    {ftWideString, 20, 0, 20},
      {ftBytes, 16, 0, 16},   {ftVarBytes, 255, 0, 255}, {ftString, 1ull << 40, 0, 2147483647},
      {ftBCD, 10, 2, 2},      {ftBCD, 28, 0, 0},         {ftBCD, 38, 127, 127},
      {ftBCD, 38, 128, 4},    {ftBCD, 38, 255, 4},       {ftBCD, 38, -1, 4},
      {ftGuid, 36, 0, 38},    {ftInteger, 10, 0, 0},     {ftMemo, 8190, 0, 0},
      {ftDateTime, 26, 6, 0}, {ftBlob, 65536, 0, 0},     {ftAutoInc, 10, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Type);
    EXPECT_EQ(db::FieldSizeOf(c.Type, c.ColumnSize, c.Digits), c.Size);
  }
}

TEST(ADOTable, TableNamesReachTheDatabaseQuoted) {
  const std::pair<std::string, std::string> quoted[] = {
      {"customers", "SELECT * FROM \"customers\" WHERE 1=0"},
      {"a b\"c", "SELECT * FROM \"a b\"\"c\" WHERE 1=0"},
      {"x\"; DROP TABLE t; --", "SELECT * FROM \"x\"\"; DROP TABLE t; --\" WHERE 1=0"},
      {"\"\"", "SELECT * FROM \"\"\"\"\"\" WHERE 1=0"},
  };
  for (const auto& [name, sql] : quoted) {
    SCOPED_TRACE(name);
    // The name is wrapped in the quote and each quote inside it is doubled, so a"b stays one
    // identifier. WHERE 1=0 matches no row, so the query yields just the columns.
    EXPECT_EQ(StructureQuery(name, "\""), sql);
  }
  // Only the quote passed in is doubled; here that is the backtick.
  EXPECT_EQ(StructureQuery("a`b", "`"), "SELECT * FROM `a``b` WHERE 1=0");
  EXPECT_EQ(StructureQuery("plain_1", ""), "SELECT * FROM plain_1 WHERE 1=0");
  // False as the third argument drops the WHERE clause, and the query then returns the table's
  // rows.
  EXPECT_EQ(StructureQuery("a b\"c", "\"", false), "SELECT * FROM \"a b\"\"c\"");
  // With an empty quote nothing can be escaped, so a name that is not a plain identifier must
  // throw instead of reaching the SQL.
  for (const char* name : {"a b", "1abc", "", "x;y", "t\""}) {
    SCOPED_TRACE(name);
    EXPECT_THROW(StructureQuery(name, ""), EDatabaseError);
  }
}

}  // namespace

// MariaDB writes an enum's values in its column type, each quote doubled.
TEST(EnumValues, FirstValueOfAColumnType) {
  // An empty result is ambiguous: it stands for a first value that is empty, as in enum('','x'),
  // but also for a set, another type or an unclosed quote.
  const struct {
    const char* ColumnType;
    const char* First;
  } cases[] = {
      {"enum('sad','ok')", "sad"}, {"ENUM('it''s','b')", "it's"},
      {"enum('','x')", ""},        {"enum('a,b')", "a,b"},
      {"set('a','b')", ""},        {"enum('open", ""},
      {"varchar(5)", ""},          {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FirstValueOfEnumType(c.ColumnType), c.First) << c.ColumnType;
  }
}
