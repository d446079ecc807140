// SPDX-License-Identifier: Apache-2.0
// What TADOTable tells of each field besides its field type: the type name of
// the database, the ODBC type, size, decimal digits, nullability and
// auto-increment, compared with each engine's own catalogue: information_schema
// on PostgreSQL and MariaDB, PRAGMA table_info on SQLite, and on Access the
// table definition in the file itself.
#include <gtest/gtest.h>
#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "ADOConnection.h"
#include "ADOQuery.h"
#include "ADOTable.h"
#include "ColumnTypes.h"
#include "ConnectionProfile.h"
#include "DatabaseError.h"
#include "DbTestSupport.h"
#include "DriverPrimaryKeys.h"
#include "FieldCatalogue.h"
#include "FieldFacts.h"
#include "NameQuoting.h"
#include "OdbcText.h"
#include "ScratchDatabase.h"
#include "SqliteTestSupport.h"
#include "StringRules.h"
#include "TempFolder.h"
#include "TemplateTestSupport.h"
#include "UnitMkSql.h"

namespace {

using db_test::Env;
using db_test::FactsText;
using scratch_db::TMariaDbScratch;
using scratch_db::TOutcome;
using scratch_db::TPostgresScratch;
using scratch_db::TRawConnection;
using scratch_db::TScratchDatabase;
using scratch_db::TSqliteScratch;

// ---------------------------------------------------------------------------
// A database of the test's own on each engine (ScratchDatabase.h); the
// Access test file is only read.
class TAccessFile : public TScratchDatabase {
public:
  TAccessFile() {
    AdoString =
        MakeConnectionProfile(dkAccess2000, "", "", Env("SORVANE_ACCESS_MDB"), "").ConnectionString;
  }
};

// ---------------------------------------------------------------------------
// The engines' catalogues, in the terms of a field.

struct TCatalogueColumn {
  std::string Name;
  std::string TypeName;
  bool Nullable = true;
  std::optional<unsigned long long> Size;  // characters, bytes or decimal digits
  std::optional<int> Scale;                // of an exact numeric type
  std::optional<int> TimeDigits;           // fractional seconds of a time or timestamp
  bool AutoIncrement = false;
};

std::optional<unsigned long long> NumberIn(const std::string& Text) {
  if (Text.empty() || Text.find_first_not_of("0123456789") != std::string::npos) {
    return std::nullopt;
  }
  return std::stoull(Text);
}

std::optional<int> SmallNumberIn(const std::string& Text) {
  const std::optional<unsigned long long> number = NumberIn(Text);
  if (!number) return std::nullopt;
  return static_cast<int>(*number);
}

// The rows of a query of the catalogue through the layer's query object,
// with its parameters bound in order (or the one table name).
std::vector<std::vector<std::string>> RowsOf(TADOConnection& Connection, const std::string& Sql,
                                             const std::vector<std::string>& Parameters) {
  TADOQuery query(Connection);
  query.SetSQL(Sql);
  query.SetParameters(Parameters);
  query.Open();
  std::vector<std::vector<std::string>> rows;
  for (; !query.Eof(); query.Next()) {
    std::vector<std::string> row;
    for (int i = 0; i < query.FieldCount(); ++i) row.push_back(query.FieldAsString(i));
    rows.push_back(std::move(row));
  }
  return rows;
}

std::vector<std::vector<std::string>> Rows(TADOConnection& Connection, const std::string& Sql,
                                           const std::string& Table) {
  return RowsOf(Connection, Sql, {Table});
}

// Rows of name, type name, nullable, size, scale, time digits, auto-increment
// ("" for NULL) become catalogue columns.
std::vector<TCatalogueColumn> ColumnsOfRows(const std::vector<std::vector<std::string>>& Rows) {
  std::vector<TCatalogueColumn> columns;
  for (const std::vector<std::string>& row : Rows) {
    TCatalogueColumn column;
    column.Name = row.at(0);
    column.TypeName = row.at(1);
    column.Nullable = row.at(2) == "YES";
    column.Size = NumberIn(row.at(3));
    column.Scale = SmallNumberIn(row.at(4));
    column.TimeDigits = SmallNumberIn(row.at(5));
    column.AutoIncrement = row.at(6) == "YES";
    columns.push_back(std::move(column));
  }
  return columns;
}

// The type name is udt_name ("int4", "bpchar"). Integers and floating-point
// types have their precision in bits (radix 2): no size to compare.
const char* const kPostgresCatalogue = R"(
SELECT column_name, udt_name, is_nullable,
       COALESCE(character_maximum_length::text,
                CASE WHEN numeric_precision_radix = 10 THEN numeric_precision::text END, ''),
       CASE WHEN numeric_precision_radix = 10 THEN COALESCE(numeric_scale::text, '') ELSE '' END,
       COALESCE(datetime_precision::text, ''),
       CASE WHEN column_default LIKE 'nextval(%' OR is_identity = 'YES' THEN 'YES' ELSE 'NO' END
FROM information_schema.columns
WHERE table_schema = current_schema() AND table_name = ?
ORDER BY ordinal_position)";

// The type name is DATA_TYPE in capitals and UNSIGNED when COLUMN_TYPE says so.
// NUMERIC_PRECISION of float and double counts digits shown, not ODBC's
// precision: no size to compare. bit(n) longer than one bit is binary to the
// driver, measured in bytes. Names are compared byte by byte: the catalogue
// ignores letter case, the tables do not.
const char* const kMariaDbCatalogue = R"(
SELECT COLUMN_NAME, CONCAT(UPPER(DATA_TYPE), IF(COLUMN_TYPE LIKE '% unsigned%', ' UNSIGNED', '')),
       IS_NULLABLE,
       COALESCE(CHARACTER_MAXIMUM_LENGTH,
                CASE WHEN DATA_TYPE = 'bit' AND NUMERIC_PRECISION > 1
                       THEN CEIL(NUMERIC_PRECISION / 8)
                     WHEN DATA_TYPE IN ('tinyint', 'smallint', 'mediumint', 'int', 'bigint',
                                        'decimal', 'bit')
                       THEN NUMERIC_PRECISION END, ''),
       IF(DATA_TYPE = 'decimal', NUMERIC_SCALE, ''),
       COALESCE(DATETIME_PRECISION, ''),
       IF(EXTRA LIKE '%auto_increment%', 'YES', 'NO')
FROM information_schema.COLUMNS
WHERE TABLE_SCHEMA = DATABASE() AND BINARY TABLE_NAME = ?
ORDER BY ORDINAL_POSITION)";

// PRAGMA table_info gives the declared type, whose numbers are the size and
// the scale; auto-increment is the AUTOINCREMENT of the table's statement, or
// the one key column declared INTEGER, the rowid, which is NOT NULL too.
std::vector<TCatalogueColumn> SqliteCatalogue(TADOConnection& Connection,
                                              const std::string& Table) {
  const std::vector<std::vector<std::string>> statement =
      Rows(Connection, "SELECT sql FROM sqlite_master WHERE name = ?", Table);
  const bool autoincrement =
      !statement.empty() && platform::ContainsAsciiText(statement[0][0], "AUTOINCREMENT");
  const std::vector<std::vector<std::string>> info =
      Rows(Connection, "SELECT name, type, \"notnull\", pk FROM pragma_table_info(?)", Table);
  const auto keyColumns =
      std::count_if(info.begin(), info.end(), [](const auto& Row) { return Row.at(3) != "0"; });
  std::vector<TCatalogueColumn> columns;
  for (const std::vector<std::string>& row : info) {
    TCatalogueColumn column;
    column.Name = row.at(0);
    column.TypeName = row.at(1);
    column.Nullable = row.at(2) == "0";
    const std::size_t open = column.TypeName.find('(');
    if (open != std::string::npos) {
      std::istringstream numbers(column.TypeName.substr(open + 1));
      unsigned long long size = 0;
      char comma = 0;
      int scale = 0;
      if (numbers >> size) column.Size = size;
      if (numbers >> comma >> scale && comma == ',') column.Scale = scale;
    }
    const bool rowid = keyColumns == 1 && row.at(3) != "0" &&
                       platform::AsciiUppercase(column.TypeName) == "INTEGER";
    column.AutoIncrement = rowid || (autoincrement && row.at(3) != "0");
    if (rowid) column.Nullable = false;
    columns.push_back(std::move(column));
  }
  return columns;
}

// A column of the table definition of a Jet 4 file: the column blocks follow
// the real-index blocks, the names follow the column blocks.
struct TJetColumn {
  std::string Name;
  int Number = 0;
  int Type = 0;
  int Flags = 0;  // 0x01 fixed length, 0x02 can be NULL, 0x04 AutoNumber
  int Length = 0;
};

unsigned ReadU16(const std::string& Page, std::size_t At) {
  return static_cast<unsigned char>(Page.at(At)) |
         (static_cast<unsigned>(static_cast<unsigned char>(Page.at(At + 1))) << 8);
}

unsigned ReadU32(const std::string& Page, std::size_t At) {
  return ReadU16(Page, At) | (ReadU16(Page, At + 2) << 16);
}

// The columns of every table definition page of the Jet 4 file File.
std::vector<std::vector<TJetColumn>> JetTableDefinitions(const std::string& File) {
  const std::string bytes = test_support::ReadBytes(File);
  constexpr std::size_t kPage = 4096;
  if (bytes.size() < kPage || bytes.at(0x14) == 0) {
    throw std::runtime_error("not a Jet 4 file: " + File);
  }
  std::vector<std::vector<TJetColumn>> tables;
  for (std::size_t start = 0; start + kPage <= bytes.size(); start += kPage) {
    const std::string page = bytes.substr(start, kPage);
    if (page[0] != 2 || page[1] != 1) continue;
    const unsigned count = ReadU16(page, 45);
    std::size_t at = 63 + ReadU32(page, 51) * 12;
    std::vector<TJetColumn> columns(count);
    for (TJetColumn& column : columns) {
      column.Type = static_cast<unsigned char>(page.at(at));
      column.Number = static_cast<int>(ReadU16(page, at + 5));
      column.Flags = static_cast<unsigned char>(page.at(at + 15));
      column.Length = static_cast<int>(ReadU16(page, at + 23));
      at += 25;
    }
    for (TJetColumn& column : columns) {
      const unsigned length = ReadU16(page, at);
      std::u16string name;
      for (unsigned i = 0; i + 1 < length; i += 2) {
        name.push_back(static_cast<char16_t>(ReadU16(page, at + 2 + i)));
      }
      column.Name = db::Utf16ToUtf8(name);
      at += 2 + length;
    }
    std::sort(columns.begin(), columns.end(),
              [](const TJetColumn& A, const TJetColumn& B) { return A.Number < B.Number; });
    tables.push_back(std::move(columns));
  }
  return tables;
}

// The table definition of the Access test file whose columns are Names.
std::vector<TJetColumn> JetTable(const std::vector<std::string>& Names) {
  for (const std::vector<TJetColumn>& table : JetTableDefinitions(Env("SORVANE_ACCESS_MDB"))) {
    std::vector<std::string> names;
    for (const TJetColumn& column : table) names.push_back(column.Name);
    if (names == Names) return table;
  }
  throw std::runtime_error("no table definition of these columns in the file");
}

// The file keeps a type code; the names are the Jet types'. Of the lengths only
// that of text is compared: the driver gives it in bytes, two a character, as
// the file does; for other types the bytes of storage (4 for LONGINT) stand
// where ODBC wants digits, and the file says nothing of those.
std::vector<TCatalogueColumn> AccessCatalogue(const std::vector<std::string>& Names) {
  const std::map<int, std::string> typeNames = {
      {1, "BOOL"},  {2, "BYTE"},   {3, "INT"},      {4, "LONGINT"}, {5, "MONEY"},
      {6, "FLOAT"}, {7, "DOUBLE"}, {8, "DATETIME"}, {9, "BINARY"},  {10, "TEXT"},
      {11, "OLE"},  {12, "MEMO"},  {15, "REPID"},   {16, "NUMERIC"}};
  std::vector<TCatalogueColumn> columns;
  for (const TJetColumn& jet : JetTable(Names)) {
    TCatalogueColumn column;
    column.Name = jet.Name;
    column.TypeName = typeNames.at(jet.Type);
    column.Nullable = (jet.Flags & 0x02) != 0;
    if (jet.Type == 10) column.Size = static_cast<unsigned long long>(jet.Length);
    column.AutoIncrement = (jet.Flags & 0x04) != 0;
    columns.push_back(std::move(column));
  }
  return columns;
}

// ---------------------------------------------------------------------------
// The engines.

enum class TEngine { Sqlite, Postgres, MariaDb, Access };

struct TEngineCase {
  const char* Label;
  TEngine Engine;
  std::vector<std::string> Tables;
  // The driver tells whether a column takes NULL, or TADOTable says Unknown.
  bool TellsNullability;
  // The driver tells auto-increment columns, or TADOTable says no.
  bool TellsAutoIncrement;
  // The table under the view every_view whose auto-increment the view's
  // columns take, where the driver describes them so; the catalogue keeps it
  // for the table's columns only.
  const char* ViewAutoIncrementFrom;
};

const TEngineCase kEngines[] = {
    {"SQLite",
     TEngine::Sqlite,
     {"every_type", "counted", "everyXtype", "Mixed Case_1", "every_view"},
     true,
     true,
     nullptr},
    {"PostgreSQL",
     TEngine::Postgres,
     {"every_type", "everyxtype", "Mixed Case_1", "mixed case_1", "every_view"},
     true,
     true,
     nullptr},
    {"MariaDB",
     TEngine::MariaDb,
     {"every_type", "counted", "everyXtype", "Mixed Case_1", "mixed case_1", "every_view"},
     true,
     true,
     "every_type"},
    // MDBTools reports a fixed length as NOT NULL (see below) and refuses
    // SQL_DESC_AUTO_UNIQUE_VALUE: UserId is an AutoNumber it cannot tell.
    {"Access", TEngine::Access, {"Users"}, false, false, nullptr},
};

std::vector<TCatalogueColumn> CatalogueOf(TEngine Engine, TADOConnection& Connection,
                                          const std::string& Table,
                                          const std::vector<std::string>& FieldNames) {
  switch (Engine) {
    case TEngine::Sqlite:
      return SqliteCatalogue(Connection, Table);
    case TEngine::Postgres:
      return ColumnsOfRows(Rows(Connection, kPostgresCatalogue, Table));
    case TEngine::MariaDb:
      return ColumnsOfRows(Rows(Connection, kMariaDbCatalogue, Table));
    case TEngine::Access:
      return AccessCatalogue(FieldNames);
  }
  return {};
}

bool IsExactNumeric(int SqlType) {
  return SqlType == SQL_DECIMAL || SqlType == SQL_NUMERIC;
}

bool IsTimeOrTimestamp(int SqlType) {
  return SqlType == SQL_TYPE_TIME || SqlType == SQL_TIME || SqlType == SQL_TYPE_TIMESTAMP ||
         SqlType == SQL_TIMESTAMP;
}

const char* NullableText(TNullable Nullable) {
  switch (Nullable) {
    case TNullable::No:
      return "No";
    case TNullable::Yes:
      return "Yes";
    case TNullable::Unknown:
      break;
  }
  return "Unknown";
}

class ColumnFacts : public ::testing::TestWithParam<TEngineCase> {
protected:
  void SetUp() override {
    switch (GetParam().Engine) {
      case TEngine::Sqlite:
        Scratch = std::make_unique<TSqliteScratch>("column_facts_sqlite.sql");
        break;
      case TEngine::Postgres:
        SORVANE_REQUIRE_POSTGRES();
        Scratch = std::make_unique<TPostgresScratch>(
            scratch_db::TScratchSetup{"sorvane_column_facts_", "column_facts_pg.sql", true});
        break;
      case TEngine::MariaDb:
        SORVANE_REQUIRE_MARIADB();
        Scratch = std::make_unique<TMariaDbScratch>(
            scratch_db::TScratchSetup{"sorvane_scratch_facts_", "column_facts_mariadb.sql", true});
        break;
      case TEngine::Access:
        if (Env("SORVANE_ACCESS_MDB").empty()) {
          if (db_test::ServicesStarted() && Env("SORVANE_ACCESS_MISSING").empty()) {
            FAIL() << "script/services did not say about the Access file";
          }
          GTEST_SKIP() << "no Access test file";
        }
        Scratch = std::make_unique<TAccessFile>();
        break;
    }
    Connection.SetConnectionString(Scratch->AdoString);
    Connection.Open(Scratch->User, Scratch->Password);
  }

  // The connection closes before the scratch database is dropped.
  void TearDown() override {
    Connection.Close();
    Scratch.reset();
  }

  std::unique_ptr<TScratchDatabase> Scratch;
  TADOConnection Connection;
};

TEST_P(ColumnFacts, EveryFieldTellsWhatTheCatalogueSays) {
  const TEngineCase& engine = GetParam();
  int sizes = 0;
  int digits = 0;
  int notNull = 0;
  int autoIncrement = 0;
  for (const std::string& name : engine.Tables) {
    SCOPED_TRACE("table " + name);
    TADOTable table(Connection);
    table.SetTableName(name);
    table.Open();
    std::vector<std::string> fieldNames;
    for (const TField& field : table.FieldList()) fieldNames.push_back(field.FieldName);
    std::vector<TCatalogueColumn> catalogue =
        CatalogueOf(engine.Engine, Connection, name, fieldNames);
    if (engine.ViewAutoIncrementFrom && name == "every_view") {
      for (const TCatalogueColumn& base :
           CatalogueOf(engine.Engine, Connection, engine.ViewAutoIncrementFrom, {})) {
        for (TCatalogueColumn& column : catalogue) {
          if (column.Name == base.Name) column.AutoIncrement = base.AutoIncrement;
        }
      }
    }
    // Every column of these tables makes a field: none is left out.
    std::vector<std::string> catalogueNames;
    for (const TCatalogueColumn& column : catalogue) catalogueNames.push_back(column.Name);
    ASSERT_EQ(fieldNames, catalogueNames);

    for (std::size_t i = 0; i < catalogue.size(); ++i) {
      const TField& field = table.Fields(static_cast<int>(i));
      const TCatalogueColumn& column = catalogue[i];
      SCOPED_TRACE("column " + column.Name);
      EXPECT_EQ(field.TypeName, column.TypeName);
      const TNullable nullable = !engine.TellsNullability ? TNullable::Unknown
                                 : column.Nullable        ? TNullable::Yes
                                                          : TNullable::No;
      EXPECT_STREQ(NullableText(field.Nullable), NullableText(nullable));
      if (column.Size) {
        EXPECT_EQ(field.ColumnSize, *column.Size);
        ++sizes;
      }
      if (IsExactNumeric(field.SqlType) && column.Scale) {
        EXPECT_EQ(field.DecimalDigits, *column.Scale);
        ++digits;
      } else if (IsTimeOrTimestamp(field.SqlType) && column.TimeDigits) {
        EXPECT_EQ(field.DecimalDigits, *column.TimeDigits);
        ++digits;
      } else if (!IsExactNumeric(field.SqlType) && !IsTimeOrTimestamp(field.SqlType)) {
        EXPECT_EQ(field.DecimalDigits, -1);
      }
      EXPECT_EQ(field.AutoIncrement, engine.TellsAutoIncrement && column.AutoIncrement);
      if (field.Nullable == TNullable::No) ++notNull;
      if (field.AutoIncrement) ++autoIncrement;
      // The ODBC type is the one the ADO code came from.
      EXPECT_TRUE(db::AdoTypeOfColumn(field.SqlType, false) == field.AdoType ||
                  db::AdoTypeOfColumn(field.SqlType, true) == field.AdoType)
          << field.SqlType << " " << field.AdoType;
    }
  }
  // The catalogue queries found something to compare.
  EXPECT_GT(sizes, 0);
  if (engine.Engine == TEngine::Postgres || engine.Engine == TEngine::MariaDb) {
    EXPECT_GT(digits, 0);
  }
  if (engine.TellsNullability) {
    EXPECT_GT(notNull, 0);
  }
  if (engine.TellsAutoIncrement) {
    EXPECT_GT(autoIncrement, 0);
  }
}

// The shipped formats that write type-correct samples make statements the
// engine runs as they stand, for a table with a column of every type: every
// field set, the key in the WHERE clause, in a transaction rolled back.
TEST_P(ColumnFacts, EngineTakesTheSampleOfEveryType) {
  const TEngineCase& engine = GetParam();
  if (engine.Engine == TEngine::Access) GTEST_SKIP() << "the Access file is only read";
  const std::vector<std::string> files = template_test::LoadShippedFormats();

  TADOTable table(Connection);
  table.SetTableName("every_type");
  table.Open();
  std::vector<std::string> keys;
  LookUpDriverPrimaryKeys(Connection, "every_type", keys);
  ASSERT_EQ(keys, std::vector<std::string>{"id"});
  std::vector<std::string> output;
  std::vector<std::string> where;
  std::vector<TFieldFacts> outputFacts;
  std::vector<TFieldFacts> whereFacts;
  const std::vector<TFieldRow> rows = MakeFieldRows(table.FieldList(), keys);
  ASSERT_EQ(rows.size(), table.FieldList().size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const TFieldFacts facts = FactsOf(table.FieldList()[i], keys, Connection.DbmsName());
    output.push_back(FieldEntry(rows[i]));
    outputFacts.push_back(facts);
    if (facts.Key) {
      where.push_back(FieldEntry(rows[i]));
      whereFacts.push_back(facts);
    }
  }
  table.Close();

  const TNameRules rules = NameRulesOf(Connection);
  TRawConnection raw(Scratch->RawString);
  raw.SetAutoCommit(false);
  for (const char* file : {"15_insert_sample.txt", "16_update_sample.txt"}) {
    SCOPED_TRACE(file);
    const auto at = std::find(files.begin(), files.end(), file);
    ASSERT_NE(at, files.end()) << "not shipped";
    std::string sql;
    TRunInputs inputs;
    inputs.OutputFields = output;
    inputs.WhereFields = where;
    inputs.OutputFacts = outputFacts;
    inputs.WhereFacts = whereFacts;
    inputs.TableName = "every_type";
    inputs.Names = rules;
    MakeSource(inputs, static_cast<int32_t>(at - files.begin()), sql);
    // The text ends in the closing line of dashes, which is no SQL.
    const std::string dashes = std::string(58, '-') + "\r\n";
    ASSERT_GE(sql.size(), dashes.size());
    ASSERT_EQ(sql.substr(sql.size() - dashes.size()), dashes);
    sql.resize(sql.size() - dashes.size());
    const TOutcome outcome = raw.Run(sql);
    EXPECT_TRUE(outcome.Ok) << engine.Label << " refused\n"
                            << sql << "\n"
                            << outcome.State << " " << outcome.Message;
    const TOutcome rolledBack = raw.Rollback();
    ASSERT_TRUE(rolledBack.Ok) << rolledBack.Message;
  }
}

std::vector<std::string> FactsOfTable(TADOTable& Table, const std::string& Name) {
  Table.SetTableName(Name);
  Table.Open();
  std::vector<std::string> facts;
  for (const TField& field : Table.FieldList()) facts.push_back(FactsText(field));
  Table.Close();
  return facts;
}

// A run over many tables reads the catalogue, the structures and the enum
// labels at once; every table gets the facts it gets alone. PostgreSQL reads
// the structures in one round trip, a table named twice among them as well.
TEST_P(ColumnFacts, ARunOverManyTablesGivesTheFactsOfEachTableAlone) {
  const TEngineCase& engine = GetParam();
  std::vector<std::string> tables = engine.Tables;
  tables.push_back(engine.Tables.front());
  TADOTable alone(Connection);
  std::vector<std::vector<std::string>> expected;
  for (const std::string& name : tables) expected.push_back(FactsOfTable(alone, name));

  TRunCatalogue catalogue;
  catalogue.ReadAll(Connection);
  EXPECT_EQ(catalogue.Read(), engine.Engine != TEngine::Access);
  catalogue.ReadStructures(Connection, tables);
  TADOTable inRun(Connection);
  inRun.SetCatalogue(&catalogue);
  for (std::size_t at = 0; at < tables.size(); ++at) {
    SCOPED_TRACE("table " + tables[at]);
    if (engine.Engine == TEngine::Postgres && at + 1 < tables.size()) {
      // Read in the batch: the last name is a repeat, read on its own.
      TRunCatalogue probe = catalogue;
      EXPECT_TRUE(probe.TakeStructure(tables[at]).has_value());
    }
    EXPECT_EQ(FactsOfTable(inRun, tables[at]), expected[at]);
  }
}

// PostgreSQL's fields come from the table's catalogue rows, which its driver
// describes the structure query's result set from: every fact of every field
// is the one the described result set gives, with the driver's options that
// change its types and sizes too, alone and in a run.
TEST(ColumnFactsPostgres, TheCatalogueRowsGiveTheFactsOfTheDescribedResultSet) {
  SORVANE_REQUIRE_POSTGRES();
  TPostgresScratch scratch(
      scratch_db::TScratchSetup{"sorvane_column_facts_", "column_facts_pg.sql", true});
  const std::vector<std::string> tables = {
      "every_type",   "public.every_type", "other.every_type", "everyxtype",        "Mixed Case_1",
      "mixed case_1", "every_view",        "declared_facts",   "public.every_view", "more_types"};
  const std::vector<std::string> options = {
      "", ";TextAsLongVarchar=0;UnknownsAsLongVarchar=1;BoolsAsChar=0;ByteaAsLongVarBinary=0",
      ";MaxVarcharSize=100;MaxLongVarcharSize=500;UnknownSizes=1", ";UnknownSizes=2"};
  const auto factsOf = [](const std::vector<TField>& Fields) {
    std::vector<std::string> facts;
    for (const TField& field : Fields) {
      facts.push_back(FactsText(field) + '|' + field.DeclaredType + '|' + field.DeclaredSize);
    }
    return facts;
  };
  int fromRows = 0;
  for (const std::string& option : options) {
    SCOPED_TRACE("options " + option);
    std::string ado = scratch.AdoString;
    ado.insert(ado.size() - 1, option);
    TADOConnection connection;
    connection.SetConnectionString(ado);
    connection.Open(scratch.User, scratch.Password);
    TRunCatalogue catalogue;
    catalogue.ReadAll(connection);
    ASSERT_TRUE(catalogue.Read());
    for (const std::string& name : tables) {
      SCOPED_TRACE("table " + name);
      TADOTable described(connection);
      described.SetDescribeResultSet(true);
      described.SetTableName(name);
      described.Open();
      EXPECT_FALSE(described.FieldsFromCatalogueRows());
      const std::vector<std::string> expected = factsOf(described.FieldList());
      ASSERT_FALSE(expected.empty());
      TADOTable alone(connection);
      TADOTable inRun(connection);
      inRun.SetCatalogue(&catalogue);
      for (TADOTable* table : {&alone, &inRun}) {
        table->SetTableName(name);
        table->Open();
        EXPECT_TRUE(table->FieldsFromCatalogueRows());
        fromRows += table->FieldsFromCatalogueRows();
        const std::vector<std::string> facts = factsOf(table->FieldList());
        ASSERT_EQ(facts.size(), expected.size());
        for (std::size_t at = 0; at < facts.size(); ++at) EXPECT_EQ(facts[at], expected[at]);
      }
    }
  }
  EXPECT_GT(fromRows, 0);
}

// A batch with a table the database refuses keeps none of its structures:
// every table then reads its own, and the refused one fails as it does alone.
TEST_P(ColumnFacts, ARefusedTableInARunFailsAsItDoesAlone) {
  const TEngineCase& engine = GetParam();
  std::vector<std::string> tables = engine.Tables;
  tables.insert(tables.begin() + 1, "no such table");
  TRunCatalogue catalogue;
  catalogue.ReadAll(Connection);
  catalogue.ReadStructures(Connection, tables);
  for (const std::string& name : tables) {
    TRunCatalogue probe = catalogue;
    EXPECT_FALSE(probe.TakeStructure(name).has_value()) << name;
  }
  TADOTable inRun(Connection);
  inRun.SetCatalogue(&catalogue);
  inRun.SetTableName("no such table");
  EXPECT_THROW(inRun.Open(), EDatabaseError);
  EXPECT_FALSE(FactsOfTable(inRun, engine.Tables.back()).empty());
}

// ---------------------------------------------------------------------------
// The facts a template gets (###TYPE#, ###SIZE#, ###NULL#, ###KEY#, ###AUTO#),
// against what the engine's catalogue says the table declares.

struct TDeclaredColumn {
  std::string Name;
  std::string Type;
  std::string Size;
  bool Nullable = true;
  bool Key = false;
  bool Auto = false;
  bool operator==(const TDeclaredColumn& Other) const {
    return Name == Other.Name && Type == Other.Type && Size == Other.Size &&
           Nullable == Other.Nullable && Key == Other.Key && Auto == Other.Auto;
  }
};

void PrintTo(const TDeclaredColumn& C, std::ostream* Out) {
  *Out << C.Name << " " << C.Type << "(" << C.Size << ")" << (C.Nullable ? " NULL" : " NOT NULL")
       << (C.Key ? " KEY" : "") << (C.Auto ? " AUTO" : "");
}

// Rows of name, type, size, nullable, key, auto ("YES" or "NO").
std::vector<TDeclaredColumn> DeclaredOfRows(const std::vector<std::vector<std::string>>& Rows) {
  std::vector<TDeclaredColumn> columns;
  for (const std::vector<std::string>& row : Rows) {
    columns.push_back({row.at(0), row.at(1), row.at(2), row.at(3) == "YES", row.at(4) == "YES",
                       row.at(5) == "YES"});
  }
  return columns;
}

// An array is its element type with "[]"; a length only for the string and
// bit types declared with one, precision and scale for a numeric declared
// with them.
const char* const kPostgresDeclared = R"(
SELECT c.column_name,
       CASE WHEN c.data_type = 'ARRAY' THEN substr(c.udt_name, 2) || '[]' ELSE c.udt_name END,
       CASE WHEN c.data_type = 'numeric' AND c.numeric_precision IS NOT NULL
              THEN c.numeric_precision || ',' || c.numeric_scale
            WHEN c.data_type IN ('character varying', 'character', 'bit', 'bit varying')
              THEN COALESCE(c.character_maximum_length::text, '')
            ELSE '' END,
       c.is_nullable,
       CASE WHEN EXISTS (SELECT 1 FROM information_schema.table_constraints t
                         JOIN information_schema.key_column_usage u
                           USING (constraint_schema, constraint_name)
                         WHERE t.constraint_type = 'PRIMARY KEY'
                           AND t.table_schema = c.table_schema AND t.table_name = c.table_name
                           AND u.column_name = c.column_name) THEN 'YES' ELSE 'NO' END,
       CASE WHEN c.column_default LIKE 'nextval(%' OR c.is_identity = 'YES' THEN 'YES' ELSE 'NO' END
FROM information_schema.columns c
WHERE c.table_schema = current_schema() AND c.table_name = ?
ORDER BY c.ordinal_position)";

// A length for the string types and BIT (in bits), precision and scale for
// DECIMAL; an integer's display width is no size.
const char* const kMariaDbDeclared = R"(
SELECT COLUMN_NAME, CONCAT(UPPER(DATA_TYPE), IF(COLUMN_TYPE LIKE '% unsigned%', ' UNSIGNED', '')),
       CASE WHEN DATA_TYPE IN ('char', 'varchar', 'binary', 'varbinary')
              THEN CHARACTER_MAXIMUM_LENGTH
            WHEN DATA_TYPE = 'bit' THEN NUMERIC_PRECISION
            WHEN DATA_TYPE = 'decimal' THEN CONCAT(NUMERIC_PRECISION, ',', NUMERIC_SCALE)
            ELSE '' END,
       IS_NULLABLE, IF(COLUMN_KEY = 'PRI', 'YES', 'NO'),
       IF(EXTRA LIKE '%auto_increment%', 'YES', 'NO')
FROM information_schema.COLUMNS
WHERE TABLE_SCHEMA = DATABASE() AND BINARY TABLE_NAME = ?
ORDER BY ORDINAL_POSITION)";

// PRAGMA table_info's declared type: its name before "(", its numbers the
// size of the string, binary and decimal types; the one key column declared
// INTEGER is the rowid, NOT NULL and counting up.
std::vector<TDeclaredColumn> SqliteDeclared(TADOConnection& Connection, const std::string& Table) {
  const std::vector<std::vector<std::string>> statement =
      RowsOf(Connection, "SELECT sql FROM sqlite_master WHERE name = ?", {Table});
  const bool autoincrement =
      !statement.empty() && platform::ContainsAsciiText(statement[0][0], "AUTOINCREMENT");
  const std::vector<std::vector<std::string>> info =
      RowsOf(Connection, "SELECT name, type, \"notnull\", pk FROM pragma_table_info(?)", {Table});
  const auto keys =
      std::count_if(info.begin(), info.end(), [](const auto& Row) { return Row.at(3) != "0"; });
  std::vector<TDeclaredColumn> columns;
  for (const std::vector<std::string>& row : info) {
    TDeclaredColumn column;
    column.Name = row.at(0);
    const std::string declared = row.at(1);
    const std::size_t open = declared.find('(');
    column.Type = declared.substr(0, open);
    while (!column.Type.empty() && column.Type.back() == ' ') column.Type.pop_back();
    const std::string upper = platform::AsciiUppercase(column.Type);
    const bool sized = upper == "VARCHAR" || upper == "CHAR" || upper == "NUMERIC" ||
                       upper == "DECIMAL" || upper == "VARBINARY";
    if (open != std::string::npos && sized) {
      for (char c : declared.substr(open + 1)) {
        if (c == ')') break;
        if (c != ' ') column.Size += c;
      }
    }
    column.Key = row.at(3) != "0";
    const bool rowid = keys == 1 && column.Key && upper == "INTEGER";
    column.Nullable = row.at(2) == "0" && !rowid;
    column.Auto = rowid || (autoincrement && column.Key);
    columns.push_back(std::move(column));
  }
  return columns;
}

std::vector<TDeclaredColumn> DeclaredCatalogue(TEngine Engine, TADOConnection& Connection,
                                               const std::string& Table) {
  switch (Engine) {
    case TEngine::Sqlite:
      return SqliteDeclared(Connection, Table);
    case TEngine::Postgres:
      return DeclaredOfRows(RowsOf(Connection, kPostgresDeclared, {Table}));
    case TEngine::MariaDb:
      return DeclaredOfRows(RowsOf(Connection, kMariaDbDeclared, {Table}));
    case TEngine::Access:
      break;
  }
  return {};
}

// The facts of Table as a template gets them, with the table's primary key.
std::vector<TFieldFacts> TemplateFacts(TADOConnection& Connection, const std::string& Table,
                                       std::vector<std::string>* Names = nullptr) {
  TADOTable table(Connection);
  table.SetTableName(Table);
  table.Open();
  std::vector<std::string> keys;
  LookUpDriverPrimaryKeys(Connection, Table, keys);
  std::vector<TFieldFacts> facts;
  for (const TField& field : table.FieldList()) {
    facts.push_back(FactsOf(field, keys, Connection.DbmsName()));
    if (Names != nullptr) Names->push_back(field.FieldName);
  }
  return facts;
}

std::vector<std::string> DeclaredTables(TEngine Engine) {
  if (Engine == TEngine::Sqlite) return {"declared_facts", "declared_rowid", "counted"};
  return {"declared_facts"};
}

TEST_P(ColumnFacts, TheFactsAreWhatTheTableDeclares) {
  const TEngineCase& engine = GetParam();
  if (engine.Engine == TEngine::Access) GTEST_SKIP() << "no catalogue of the file to ask";
  for (const std::string& table : DeclaredTables(engine.Engine)) {
    SCOPED_TRACE(table);
    std::vector<std::string> names;
    const std::vector<TFieldFacts> facts = TemplateFacts(Connection, table, &names);
    std::vector<TDeclaredColumn> seen;
    for (std::size_t i = 0; i < facts.size(); ++i) {
      const TFieldFacts& f = facts[i];
      EXPECT_EQ(f.TypeName.find('('), std::string::npos) << f.TypeName;
      seen.push_back({names[i], f.TypeName, f.SizeText, f.Nullable, f.Key, f.AutoIncrement});
    }
    EXPECT_EQ(seen, DeclaredCatalogue(engine.Engine, Connection, table));
  }
  // The classes of the types a language binds apart.
  std::vector<std::string> names;
  const std::vector<TFieldFacts> facts = TemplateFacts(Connection, "declared_facts", &names);
  std::map<std::string, std::string> classes;
  for (std::size_t i = 0; i < facts.size(); ++i) classes[names[i]] = ClassName(facts[i].Class);
  EXPECT_EQ(classes["amount"], "decimal");
  EXPECT_EQ(classes["price"], "decimal");
  EXPECT_EQ(classes["body"], "text");
  EXPECT_EQ(classes["count_int"], "integer");
  if (engine.Engine == TEngine::Sqlite) {
    EXPECT_EQ(classes["plain_number"], "decimal");
  }
  if (engine.Engine == TEngine::Postgres) {
    for (const char* native : {"doc", "doc_b", "feeling", "tags", "flags", "addr", "ref"}) {
      EXPECT_EQ(classes[native], "native") << native;
    }
    EXPECT_EQ(classes["plain_number"], "decimal");
  }
  if (engine.Engine == TEngine::MariaDb) {
    EXPECT_EQ(classes["addr"], "native");
    EXPECT_EQ(classes["ref"], "native");
    EXPECT_EQ(classes["feeling"], "text");
  }
}

// A CREATE TABLE written from the facts makes a table whose catalogue is the
// original's: names, types, sizes, nullability and key. Until templates can
// leave out a part for a field without a size, the test takes out the empty
// "()" the line writes for one. MariaDB's ENUM is left out: its values are no
// fact of the field.
TEST_P(ColumnFacts, ACreateTableFromTheFactsCopiesTheTable) {
  const TEngineCase& engine = GetParam();
  if (engine.Engine == TEngine::Access) GTEST_SKIP() << "the Access file is only read";
  test_support::TempFolder folder;
  test_support::WriteBytes(
      folder / "create.txt",
      template_test::CrLf({"#TITLE=copy", "#AUTOQUO=OFF", "#WHERESEP=,",
                           "CREATE TABLE ###TABLE#_copy (",
                           "##F    ###FIELD# ###TYPE#(###SIZE#) ###NULL#,", "    PRIMARY KEY (",
                           "##W        ###C####FIELD#", "    )", ")"}));
  FormatCatalogue.Clear();
  ASSERT_TRUE(template_test::Load(folder.Slash()).Messages.empty());
  for (const std::string& table : DeclaredTables(engine.Engine)) {
    SCOPED_TRACE(table);
    std::vector<std::string> names;
    const std::vector<TFieldFacts> facts = TemplateFacts(Connection, table, &names);
    TRunInputs inputs;
    for (std::size_t i = 0; i < facts.size(); ++i) {
      if (engine.Engine == TEngine::MariaDb && facts[i].TypeName == "ENUM") continue;
      inputs.OutputFields.push_back(" " + names[i]);
      inputs.OutputFacts.push_back(facts[i]);
      if (facts[i].Key) {
        inputs.WhereFields.push_back(" " + names[i]);
        inputs.WhereFacts.push_back(facts[i]);
      }
    }
    inputs.TableName = table;
    std::string sql;
    MakeSource(inputs, 0, sql);
    sql.resize(sql.size() - 60);  // the closing line of dashes
    for (std::size_t at; (at = sql.find("()")) != std::string::npos;) sql.erase(at, 2);
    TRawConnection raw(Scratch->RawString);
    const TOutcome outcome = raw.Run(sql);
    ASSERT_TRUE(outcome.Ok) << sql << "\n" << outcome.State << " " << outcome.Message;
    std::vector<TDeclaredColumn> original = DeclaredCatalogue(engine.Engine, Connection, table);
    original.erase(std::remove_if(original.begin(), original.end(),
                                  [](const TDeclaredColumn& C) { return C.Type == "ENUM"; }),
                   original.end());
    std::vector<TDeclaredColumn> copy =
        DeclaredCatalogue(engine.Engine, Connection, table + "_copy");
    // Counting up is no part of the copy: its statement has no default.
    for (auto* columns : {&original, &copy}) {
      for (TDeclaredColumn& column : *columns) column.Auto = false;
    }
    if (engine.Engine == TEngine::Sqlite) {
      // The rowid of the copy is its INTEGER PRIMARY KEY again.
      for (TDeclaredColumn& column : copy) column.Nullable = column.Nullable && !column.Key;
    }
    EXPECT_EQ(copy, original) << sql;
    raw.Run("DROP TABLE " + table + "_copy");
  }
  FormatCatalogue.Clear();
}

// gtest names an engine case by its label.
void PrintTo(const TEngineCase& Engine, std::ostream* Out) {
  *Out << Engine.Label;
}

INSTANTIATE_TEST_SUITE_P(Engines, ColumnFacts, ::testing::ValuesIn(kEngines),
                         [](const ::testing::TestParamInfo<TEngineCase>& Info) {
                           return std::string(Info.param.Label);
                         });

// Why Access columns say Unknown: MDBTools' SQLDescribeCol gives NOT NULL for
// every fixed-length column, and the file lets UserId and UserBirthday be NULL.
TEST(ColumnFactsAccess, TheDriverReportsAFixedLengthAsNotNull) {
  const std::string file = Env("SORVANE_ACCESS_MDB");
  if (file.empty()) GTEST_SKIP() << "no Access test file";
  TRawConnection raw("DRIVER=MDBTools;DBQ=" + file);
  const std::vector<SQLSMALLINT> described = raw.DescribedNullability("SELECT * FROM Users");
  const std::vector<TJetColumn> columns =
      JetTable({"UserId", "UserName", "UserSex", "UserBirthday", "UserMarried"});
  ASSERT_EQ(described.size(), columns.size());
  int wrong = 0;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    SCOPED_TRACE(columns[i].Name);
    const bool fixed = (columns[i].Flags & 0x01) != 0;
    EXPECT_EQ(described[i], fixed ? SQL_NO_NULLS : SQL_NULLABLE);
    if (described[i] == SQL_NO_NULLS && (columns[i].Flags & 0x02) != 0) ++wrong;
  }
  EXPECT_GE(wrong, 2);
}

TEST(ColumnFactsDigits, OnlyExactNumericsAndTimesHaveDecimalDigits) {
  struct Case {
    int SqlType;
    int Digits;
    int Expected;
  };
  const Case cases[] = {
      {SQL_DECIMAL, 3, 3},        {SQL_NUMERIC, 0, 0},    {SQL_NUMERIC, -1, -1},
      {SQL_TYPE_TIME, 6, 6},      {SQL_TIME, 0, 0},       {SQL_TYPE_TIMESTAMP, 2, 2},
      {SQL_TIMESTAMP, 3, 3},      {SQL_TYPE_DATE, 0, -1}, {SQL_DATE, 0, -1},
      {SQL_INTEGER, 0, -1},       {SQL_BIGINT, 0, -1},    {SQL_DOUBLE, 15, -1},
      {SQL_REAL, 0, -1},          {SQL_FLOAT, 0, -1},     {SQL_VARCHAR, 0, -1},
      {SQL_WLONGVARCHAR, 0, -1},  {SQL_BIT, 0, -1},       {SQL_GUID, 0, -1},
      {SQL_LONGVARBINARY, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.SqlType) + " " + std::to_string(c.Digits));
    EXPECT_EQ(db::DecimalDigitsOf(c.SqlType, c.Digits), c.Expected);
  }
}

}  // namespace
