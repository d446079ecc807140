// SPDX-License-Identifier: Apache-2.0
#include "ADOTable.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <optional>
#include <utility>

#include "ADOQuery.h"
#include "ColumnTypes.h"
#include "DatabaseError.h"
#include "DriverPrimaryKeys.h"
#include "EnumValues.h"
#include "Localized.h"
#include "OdbcApi.h"
#include "StringRules.h"

using db::odbc::Check;
using db::odbc::THandle;

namespace {

// Records a table object fetches at most.
constexpr SQLULEN kMaxRecords = 5;

// Where the facts of a field come from. SQLDescribeCol and SQLColAttribute
// describe the result set of the structure query; SQLColumns, one more round
// trip for the whole table, reads the driver's catalogue. Each choice was
// checked against the engine's own catalogue (db_test_column_facts):
// - SqlType, DecimalDigits and AutoIncrement: the result set everywhere.
//   SQLColumns has no auto-increment column, and MariaDB's gives no
//   fractional-second digits.
// - TypeName: SQLColumns. The result set names types loosely: PostgreSQL's
//   driver says "serial" for identity columns, "unknown" for json, jsonb and
//   enums, nothing for interval; MariaDB's "integer" for INT, "char" for ENUM
//   and SET, "text" and "blob" for every size of them; SQLite's drops the
//   length of the declared type and makes up "varchar" for a column without one.
// - Nullable: SQLColumns. SQLite's SQLDescribeCol calls every column nullable.
//   MariaDB's driver calls auto_increment columns nullable in both (a NULL
//   makes the next value), yet MariaDB always keeps them NOT NULL.
// - ColumnSize: the result set, but on MariaDB SQLColumns for all but date and
//   time types: the result set gives mediumint 10 digits, the digits of signed
//   and unsigned bigint swapped, a quarter of longtext and json, and bits for
//   bit(n) as binary. SQLite's SQLColumns fills its number columns wrongly.
// - DeclaredType and DeclaredSize: db::DeclaredTypeOf (ColumnTypes.cpp) says,
//   per engine, which of the facts above and, on PostgreSQL, of SQLColumns'
//   atttypmod they come from.
// - SQLite's INTEGER PRIMARY KEY is the table's rowid: NOT NULL and counting
//   up by itself, although its catalogue and its driver call it nullable and
//   not auto-increment (that they say of AUTOINCREMENT only). The driver's
//   primary-key call tells it, asked only when a column is declared INTEGER.
// - MDBTools: its SQLColumns adds nothing (the same type names, no sizes, every
//   column NOT NULL) and is not called; its SQLDescribeCol tells a fixed length
//   for NOT NULL, so nullability is unknown. It cannot tell auto-increment.
// SQLColumns takes the table name as a pattern: the drivers known to take "\"
// as its escape get "_" and "%" escaped, and only the rows of the table of that
// name are used in any case; the fields find their rows by name.
struct TFactSources {
  bool Catalogue = true;
  const char* PatternEscape = "";  // of SQLColumns' table name; none: not escaped
  bool CatalogueSize = false;
  bool AutoIncrementNotNull = false;
  bool NullableKnown = true;
  bool TypeModifier = false;  // SQLColumns gives PostgreSQL's atttypmod
  bool RowidAlias = false;    // SQLite's INTEGER PRIMARY KEY
};

TFactSources FactSourcesOf(const std::string& Dbms) {
  TFactSources sources;
  if (Dbms == "MDBTOOLS") {
    sources.Catalogue = false;
    sources.NullableKnown = false;
  } else if (Dbms == "PostgreSQL" || Dbms == "SQLite" || Dbms == "MariaDB") {
    sources.PatternEscape = "\\";
    sources.AutoIncrementNotNull = Dbms == "MariaDB";
    sources.CatalogueSize = Dbms == "MariaDB" || Dbms == "PostgreSQL";
    sources.TypeModifier = Dbms == "PostgreSQL";
    sources.RowidAlias = Dbms == "SQLite";
  }
  return sources;
}

// A numeric column attribute; false when the driver cannot tell.
bool NumericAttribute(const THandle& Statement, SQLUSMALLINT Column, SQLUSMALLINT Field) {
  SQLLEN value = 0;
  SQLSMALLINT length = 0;
  SQLRETURN rc = SQLColAttributeW(Statement.Get(), Column, Field, nullptr, 0, &length, &value);
  return db::odbc::Succeeded(rc) && value == SQL_TRUE;
}

// A text column attribute; empty when the driver cannot tell.
std::string TextAttribute(const THandle& Statement, SQLUSMALLINT Column, SQLUSMALLINT Field) {
  return db::odbc::ReadDriverText([&](SQLWCHAR* Buffer, std::size_t Capacity, long long& Reported) {
           SQLSMALLINT bytes = 0;
           SQLLEN unused = 0;
           const std::size_t room = std::min<std::size_t>(Capacity * sizeof(SQLWCHAR), 32766);
           const SQLRETURN rc = SQLColAttributeW(Statement.Get(), Column, Field, Buffer,
                                                 static_cast<SQLSMALLINT>(room), &bytes, &unused);
           Reported = bytes / static_cast<long long>(sizeof(SQLWCHAR));
           return rc;
         })
      .value_or(std::string());
}

TNullable NullableOf(long long Value) {
  switch (Value) {
    case SQL_NO_NULLS:
      return TNullable::No;
    case SQL_NULLABLE:
      return TNullable::Yes;
    default:
      return TNullable::Unknown;
  }
}

bool IsDateOrTime(int SqlType) {
  switch (SqlType) {
    case SQL_TYPE_DATE:
    case SQL_DATE:
    case SQL_TYPE_TIME:
    case SQL_TIME:
    case SQL_TYPE_TIMESTAMP:
    case SQL_TIMESTAMP:
      return true;
    default:
      return false;
  }
}

bool IsPlainName(const std::string& Name) {
  if (Name.empty() || std::isdigit(static_cast<unsigned char>(Name[0]))) return false;
  for (char c : Name) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  }
  return true;
}

// A count of the catalogue; nothing for NULL, a negative number or no number.
std::optional<unsigned long long> CountOf(const std::optional<std::string>& Text) {
  if (!Text || Text->empty() || Text->size() > 19) return std::nullopt;
  unsigned long long value = 0;
  for (char c : *Text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<unsigned long long>(c - '0');
  }
  return value;
}

// A whole number of the catalogue, signed; nothing for NULL or no number.
std::optional<long long> NumberOf(const std::optional<std::string>& Text) {
  if (!Text || Text->empty()) return std::nullopt;
  const bool negative = Text->front() == '-';
  const std::optional<unsigned long long> magnitude =
      CountOf(negative ? std::optional<std::string>(Text->substr(1)) : Text);
  if (!magnitude || *magnitude > 9223372036854775807ULL) return std::nullopt;
  const long long value = static_cast<long long>(*magnitude);
  return negative ? -value : value;
}

// The table name as a pattern of the catalogue functions, "_" and "%" escaped.
std::string PatternOf(const std::string& Name, const std::string& Escape) {
  if (Escape.empty()) return Name;
  std::string pattern;
  for (std::size_t at = 0; at < Name.size(); ++at) {
    if (Name[at] == '_' || Name[at] == '%' || Name.compare(at, Escape.size(), Escape) == 0) {
      pattern += Escape;
    }
    pattern += Name[at];
  }
  return pattern;
}

// PostgreSQL's rows of SQLColumns on Statement (run, nothing fetched yet),
// read a block of rows at a time into bound buffers: one fetch for a
// thousand rows instead of twelve calls for each. Each cell reads as
// GetText reads it. False, with Rows empty and the statement to be run
// again, when the driver refuses or a value does not fit the buffers.
bool FetchPostgresCatalogueInBlocks(const THandle& Statement, std::vector<TCatalogueColumn>& Rows) {
  constexpr SQLULEN kRows = 1024;
  constexpr std::size_t kChars = 256;  // per value, the terminating NUL included
  const SQLUSMALLINT columns[] = {1, 2, 3, 4, 5, 6, 7, 9, 11, 20, 21, 25};
  constexpr std::size_t kColumns = sizeof columns / sizeof columns[0];
  std::vector<SQLWCHAR> text(kColumns * kRows * kChars);
  std::vector<SQLLEN> length(kColumns * kRows);
  SQLULEN fetched = 0;
  if (!db::odbc::FetchBlocksOf(Statement, kRows, fetched)) return false;
  for (std::size_t c = 0; c < kColumns; ++c) {
    if (!db::odbc::Succeeded(SQLBindCol(
            Statement.Get(), columns[c], SQL_C_WCHAR, text.data() + c * kRows * kChars,
            static_cast<SQLLEN>(kChars * sizeof(SQLWCHAR)), length.data() + c * kRows))) {
      return false;
    }
  }
  bool fits = true;
  // Cell Column (an index of columns) of Row, as GetText gives it.
  const auto cell = [&](std::size_t Column, SQLULEN Row) -> std::optional<std::string> {
    const SQLLEN bytes = length[Column * kRows + Row];
    if (bytes == SQL_NULL_DATA) return std::nullopt;
    if (!db::odbc::FitsBoundText(bytes, kChars)) {
      fits = false;
      return std::nullopt;
    }
    return db::odbc::BoundText(text.data() + (Column * kRows + Row) * kChars, bytes);
  };
  for (;;) {
    const SQLRETURN rc = SQLFetch(Statement.Get());
    if (rc == SQL_NO_DATA) break;
    if (!db::odbc::Succeeded(rc)) fits = false;
    for (SQLULEN row = 0; fits && row < fetched; ++row) {
      TCatalogueColumn column;
      column.Catalog = cell(0, row).value_or(std::string());
      column.Schema = cell(1, row).value_or(std::string());
      column.Table = cell(2, row).value_or(std::string());
      column.Name = cell(3, row).value_or(std::string());
      column.DataType = NumberOf(cell(4, row));
      column.TypeName = cell(5, row);
      column.ColumnSize = CountOf(cell(6, row));
      column.DecimalDigits = NumberOf(cell(7, row));
      column.Nullable = CountOf(cell(8, row));
      column.TypeOid = CountOf(cell(9, row));
      column.AutoIncrement = CountOf(cell(10, row));
      column.TypeModifier = NumberOf(cell(11, row));
      Rows.push_back(std::move(column));
    }
    if (!fits) break;
  }
  // The statement goes back to a row at a time, unbound, for another run.
  SQLFreeStmt(Statement.Get(), SQL_CLOSE);
  SQLFreeStmt(Statement.Get(), SQL_UNBIND);
  SQLSetStmtAttr(Statement.Get(), SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(1), 0);
  SQLSetStmtAttr(Statement.Get(), SQL_ATTR_ROWS_FETCHED_PTR, nullptr, 0);
  if (!fits) Rows.clear();
  return fits;
}

// The rows SQLColumns reports on Statement for the table name pattern
// Pattern (every table for "%"), in the schemas of SchemaPattern (all when
// it is empty), as they come. TypeModifier reads PostgreSQL's columns 5, 9,
// 20, 21 and 25 too, the rows a block at a time.
std::vector<TCatalogueColumn> FetchCatalogue(const THandle& Statement, const std::string& Pattern,
                                             bool TypeModifier,
                                             const std::string& SchemaPattern = std::string()) {
  db::odbc::TWideText pattern(Pattern);
  db::odbc::TWideText schema(SchemaPattern);
  const auto run = [&] {
    Check(SQLColumnsW(Statement.Get(), nullptr, 0, SchemaPattern.empty() ? nullptr : schema.Data(),
                      static_cast<SQLSMALLINT>(SchemaPattern.empty() ? 0 : schema.Length()),
                      pattern.Data(), static_cast<SQLSMALLINT>(pattern.Length()), nullptr, 0),
          Statement, "SQLColumns");
  };
  run();
  std::vector<TCatalogueColumn> rows;
  if (TypeModifier) {
    if (FetchPostgresCatalogueInBlocks(Statement, rows)) return rows;
    run();  // from the start, a row at a time
  }
  while (Check(SQLFetch(Statement.Get()), Statement, "SQLFetch") != SQL_NO_DATA) {
    // In column order: not every driver reads columns out of order.
    TCatalogueColumn row;
    row.Catalog = db::odbc::GetText(Statement, 1).value_or(std::string());
    row.Schema = db::odbc::GetText(Statement, 2).value_or(std::string());
    row.Table = db::odbc::GetText(Statement, 3).value_or(std::string());
    row.Name = db::odbc::GetText(Statement, 4).value_or(std::string());
    if (TypeModifier) {
      row.DataType = NumberOf(db::odbc::GetText(Statement, 5));
      row.TypeName = db::odbc::GetText(Statement, 6);
      row.ColumnSize = CountOf(db::odbc::GetText(Statement, 7));
      row.DecimalDigits = NumberOf(db::odbc::GetText(Statement, 9));
      row.Nullable = CountOf(db::odbc::GetText(Statement, 11));
      row.TypeOid = CountOf(db::odbc::GetText(Statement, 20));
      row.AutoIncrement = CountOf(db::odbc::GetText(Statement, 21));
      row.TypeModifier = NumberOf(db::odbc::GetText(Statement, 25));
    } else {
      row.TypeName = db::odbc::GetText(Statement, 6);
      row.ColumnSize = CountOf(db::odbc::GetText(Statement, 7));
      row.Nullable = CountOf(db::odbc::GetText(Statement, 11));
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

// The columns of Table among Rows of SQLColumns. A pattern may match other
// tables, and drivers that ignore letter case give the stored name: the rows
// of the table of that exact name are kept, else those of the name in other
// case. A table named with its schema keeps the rows of that schema; rows of
// several schemas or catalogs are else told apart by the ones of the result
// set (Described), read only then.
template <typename TRows, typename TDescribed>
std::vector<TCatalogueColumn> ColumnsOfTable(const TRows& Rows, const TTableRef& Ref,
                                             TDescribed&& Described) {
  const std::string& Table = Ref.Table;
  std::vector<TCatalogueColumn> exact;
  std::vector<TCatalogueColumn> otherCase;
  for (const TCatalogueColumn& row : Rows) {
    if (!Ref.Schema.empty() && row.Schema != Ref.Schema) continue;
    if (row.Table == Table) {
      exact.push_back(row);
    } else if (platform::SameAsciiText(row.Table, Table)) {
      otherCase.push_back(row);
    }
  }
  std::vector<TCatalogueColumn> rows = exact.empty() ? std::move(otherCase) : std::move(exact);
  const auto sameSource = [](const TCatalogueColumn& A, const TCatalogueColumn& B) {
    return A.Catalog == B.Catalog && A.Schema == B.Schema && A.Table == B.Table;
  };
  if (std::all_of(rows.begin(), rows.end(),
                  [&](const TCatalogueColumn& Row) { return sameSource(Row, rows.front()); })) {
    return rows;
  }
  const std::pair<std::string, std::string> described = Described();
  rows.erase(std::remove_if(rows.begin(), rows.end(),
                            [&](const TCatalogueColumn& Row) {
                              return Row.Catalog != described.first ||
                                     Row.Schema != described.second;
                            }),
             rows.end());
  if (rows.empty() || !std::all_of(rows.begin(), rows.end(), [&](const TCatalogueColumn& Row) {
        return sameSource(Row, rows.front());
      })) {
    return {};
  }
  return rows;
}

}  // namespace

std::string StructureQuery(const std::string& Table, const std::string& Quote, bool RowFilter) {
  std::string name;
  if (Quote.empty()) {
    if (!IsPlainName(Table)) {
      throw EDatabaseError(
          Localized("このドライバではテーブル名 \"%1\" を引用符で囲めません", {Table}));
    }
    name = Table;
  } else {
    name = platform::QuotedByDoubling(Table, Quote, Quote);
  }
  return "SELECT * FROM " + name + (RowFilter ? " WHERE 1=0" : "");
}

namespace {

// Asks the driver for no more than a handful of rows on Statement.
void LimitRows(const THandle& Statement) {
  db::odbc::Succeeded(SQLSetStmtAttrW(Statement.Get(), SQL_ATTR_MAX_ROWS,
                                      reinterpret_cast<SQLPOINTER>(kMaxRecords), 0));
}

// The structure query of Table on Connection. MDBTools leaks the parsed
// expression of every WHERE clause; for it the row limit alone keeps the read
// small (no row is fetched anyway).
// A table listed with its schema is read as "schema"."table".
std::string StructureQueryOn(const TADOConnection& Connection, const std::string& Table) {
  const bool rowFilter = Connection.DbmsName() != "MDBTOOLS";
  const TTableRef ref = Connection.TableRefOf(Table);
  const std::string& quote = Connection.IdentifierQuote();
  if (ref.Schema.empty()) return StructureQuery(ref.Table, quote, rowFilter);
  return "SELECT * FROM " + platform::QuotedByDoubling(ref.Schema, quote, quote) + "." +
         platform::QuotedByDoubling(ref.Table, quote, quote) + (rowFilter ? " WHERE 1=0" : "");
}

// SQLite's INTEGER PRIMARY KEY, the one key column declared INTEGER, is the
// rowid: NOT NULL and auto-increment. The field type stays the driver's.
void MarkRowidAlias(const TADOConnection& Connection, const std::string& Table,
                    std::vector<TField>& Fields) {
  const auto integer = [](const TField& Field) {
    return platform::AsciiUppercase(Field.DeclaredType) == "INTEGER";
  };
  if (std::none_of(Fields.begin(), Fields.end(), integer)) return;
  std::vector<std::string> keys;
  try {
    LookUpDriverPrimaryKeys(Connection, Table, keys);
  } catch (const EDatabaseError&) {
    return;
  }
  if (keys.size() != 1) return;
  for (TField& field : Fields) {
    if (integer(field) && platform::SameAsciiText(field.FieldName, keys[0])) {
      field.Nullable = TNullable::No;
      field.AutoIncrement = true;
    }
  }
}

// What the catalogue rows add to fields described from a result set (or
// from those rows), with DescribedSizes their sizes as described and RowOf
// the row of each field (null for none).
void CompleteFields(TADOConnection& Connection, const std::string& Table,
                    std::vector<TField>& Fields,
                    const std::vector<unsigned long long>& DescribedSizes,
                    const std::vector<const TCatalogueColumn*>& RowOf, TRunCatalogue* Catalogue) {
  const TFactSources sources = FactSourcesOf(Connection.DbmsName());
  const std::string& dbms = Connection.DbmsName();
  for (std::size_t at = 0; at < Fields.size(); ++at) {
    TField& field = Fields[at];
    std::optional<long long> typeModifier;
    if (const TCatalogueColumn* row = RowOf[at]) {
      if (row->TypeName) field.TypeName = *row->TypeName;
      if (row->Nullable) field.Nullable = NullableOf(static_cast<long long>(*row->Nullable));
      if (sources.CatalogueSize && row->ColumnSize && !IsDateOrTime(field.SqlType)) {
        field.ColumnSize = *row->ColumnSize;
      }
      typeModifier = row->TypeModifier;
    }
    if (sources.AutoIncrementNotNull && field.AutoIncrement) field.Nullable = TNullable::No;
    if (!sources.NullableKnown) field.Nullable = TNullable::Unknown;
    db::TDeclaredType declared =
        db::DeclaredTypeOf(dbms, {field.TypeName, field.SqlType, field.ColumnSize,
                                  DescribedSizes[at], field.DecimalDigits, typeModifier});
    field.DeclaredType = std::move(declared.Type);
    field.DeclaredSize = std::move(declared.Size);
  }
  if (sources.RowidAlias) MarkRowidAlias(Connection, Table, Fields);
  ReadFirstEnumValues(Connection, Table, Fields,
                      Catalogue != nullptr ? &Catalogue->EnumLabels() : nullptr);
}

// The catalogue rows of Table: from Catalogue where it has read them, else
// of the table's own SQLColumns call.
std::vector<TCatalogueColumn> CatalogueRowsOf(TADOConnection& Connection, const TTableRef& Ref,
                                              const TRunCatalogue* Catalogue) {
  if (Catalogue != nullptr && Catalogue->Read()) return Catalogue->RowsNamed(Ref.Table);
  const TFactSources sources = FactSourcesOf(Connection.DbmsName());
  return FetchCatalogue(Connection.NewStatement(), PatternOf(Ref.Table, sources.PatternEscape),
                        sources.TypeModifier, PatternOf(Ref.Schema, sources.PatternEscape));
}

// The fields of Table from the result set of its structure query, open on
// Statement, with the facts of the catalogue where that is the better source;
// the catalogue rows come from Rows where given (the table's own call), else
// from Catalogue where it has them, and the enum labels from Catalogue.
std::vector<TField> DescribedFields(TADOConnection& Connection, const THandle& Statement,
                                    const std::string& Table, TRunCatalogue* Catalogue,
                                    const std::vector<TCatalogueColumn>* Rows = nullptr) {
  SQLSMALLINT columns = 0;
  Check(SQLNumResultCols(Statement.Get(), &columns), Statement, "SQLNumResultCols");

  std::vector<TField> fields;
  std::vector<unsigned long long> describedSizes;
  for (SQLUSMALLINT column = 1; column <= columns; ++column) {
    SQLSMALLINT sqlType = 0;
    SQLULEN size = 0;
    SQLSMALLINT digits = 0;
    SQLSMALLINT nullable = 0;
    std::string name =
        db::odbc::ReadDriverText([&](SQLWCHAR* Buffer, std::size_t Capacity, long long& Reported) {
          SQLSMALLINT length = 0;
          const SQLRETURN rc = Check(
              SQLDescribeColW(Statement.Get(), column, Buffer, static_cast<SQLSMALLINT>(Capacity),
                              &length, &sqlType, &size, &digits, &nullable),
              Statement, "SQLDescribeCol");
          Reported = length;
          return rc;
        }).value_or(std::string());
    const bool isUnsigned = NumericAttribute(Statement, column, SQL_DESC_UNSIGNED);
    const bool autoIncrement = NumericAttribute(Statement, column, SQL_DESC_AUTO_UNIQUE_VALUE);
    std::optional<int> ado = db::AdoTypeOfColumn(sqlType, isUnsigned);
    if (!ado) continue;
    std::optional<TFieldType> type = db::FieldTypeOfAdo(*ado, autoIncrement);
    if (!type) continue;
    TField field;
    field.FieldName = std::move(name);
    field.DataType = *type;
    field.AdoType = *ado;
    field.Size = db::FieldSizeOf(*type, size, digits);
    field.TypeName = TextAttribute(Statement, column, SQL_DESC_TYPE_NAME);
    field.SqlType = sqlType;
    field.ColumnSize = size;
    field.DecimalDigits = db::DecimalDigitsOf(sqlType, digits);
    field.Nullable = NullableOf(nullable);
    field.AutoIncrement = autoIncrement;
    fields.push_back(std::move(field));
    describedSizes.push_back(size);
  }

  const TFactSources sources = FactSourcesOf(Connection.DbmsName());
  std::vector<TCatalogueColumn> catalogue;
  if (sources.Catalogue && !fields.empty()) {
    // Without the catalogue the result set's facts stand.
    try {
      const auto described = [&] {
        return std::make_pair(TextAttribute(Statement, 1, SQL_DESC_CATALOG_NAME),
                              TextAttribute(Statement, 1, SQL_DESC_SCHEMA_NAME));
      };
      const TTableRef ref = Connection.TableRefOf(Table);
      if (Rows != nullptr) {
        catalogue = ColumnsOfTable(*Rows, ref, described);
      } else if (Catalogue != nullptr && Catalogue->Read()) {
        // The rows of one call for every table: those of its name, as the
        // table's own call would give them.
        catalogue = ColumnsOfTable(Catalogue->RowsNamed(ref.Table), ref, described);
      } else {
        catalogue = ColumnsOfTable(CatalogueRowsOf(Connection, ref, nullptr), ref, described);
      }
    } catch (const EDatabaseError&) {
      catalogue.clear();
    }
  }
  std::vector<const TCatalogueColumn*> rowOf;
  rowOf.reserve(fields.size());
  for (const TField& field : fields) {
    const auto row =
        std::find_if(catalogue.begin(), catalogue.end(),
                     [&](const TCatalogueColumn& Row) { return Row.Name == field.FieldName; });
    rowOf.push_back(row != catalogue.end() ? &*row : nullptr);
  }
  CompleteFields(Connection, Table, fields, describedSizes, rowOf, Catalogue);
  return fields;
}

// The rows of Table (TableRefOf's Ref) among Rows when they are all of the
// one table of that exact name, in one schema (Ref's where it has one);
// nothing when there are none or they are of more than one.
std::optional<std::vector<TCatalogueColumn>> OneTableRows(const std::vector<TCatalogueColumn>& Rows,
                                                          const TTableRef& Ref) {
  std::vector<TCatalogueColumn> rows;
  for (const TCatalogueColumn& row : Rows) {
    if (row.Table != Ref.Table || (!Ref.Schema.empty() && row.Schema != Ref.Schema)) continue;
    if (!rows.empty() &&
        (row.Catalog != rows.front().Catalog || row.Schema != rows.front().Schema)) {
      return std::nullopt;
    }
    rows.push_back(row);
  }
  if (rows.empty()) return std::nullopt;
  return rows;
}

// Whether a type of PostgreSQL's oid is signed to its driver: only its
// numbers are; oid and xid, and every type that is no number, count as
// unsigned (SQL_DESC_UNSIGNED).
bool PostgresUnsigned(unsigned long long Oid) {
  switch (Oid) {
    case 20:    // int8
    case 21:    // int2
    case 23:    // int4
    case 700:   // float4
    case 701:   // float8
    case 790:   // money
    case 1700:  // numeric
      return false;
    default:
      return true;
  }
}

// PostgreSQL: the fields of Table from its catalogue rows alone, as its
// driver describes the structure query's result set from those rows (the
// type, size and digits of the row's type and modifier, the auto-increment
// of its column 21); nothing when a row lacks one of them, or when a column
// needs its description and Statement, the structure query whose result
// columns are Rows, is null.
std::optional<std::vector<TField>> RowFields(TADOConnection& Connection, const std::string& Table,
                                             const std::vector<TCatalogueColumn>& Rows,
                                             TRunCatalogue* Catalogue, const THandle* Statement) {
  std::vector<TField> fields;
  std::vector<unsigned long long> describedSizes;
  std::vector<const TCatalogueColumn*> rowOf;
  fields.reserve(Rows.size());
  describedSizes.reserve(Rows.size());
  rowOf.reserve(Rows.size());
  for (const TCatalogueColumn& row : Rows) {
    if (!row.DataType || !row.TypeOid || !row.AutoIncrement || !row.TypeName || !row.Nullable) {
      return std::nullopt;
    }
    const int sqlType = static_cast<int>(*row.DataType);
    unsigned long long size = row.ColumnSize.value_or(0);
    // The driver describes bit(n) and varbit(n) with the size of a type it
    // cannot size, which its options set, and its catalogue with n: that
    // column's own description tells.
    if ((*row.TypeOid == 1560 || *row.TypeOid == 1562) && row.TypeModifier.value_or(-1) >= 0) {
      if (Statement == nullptr) return std::nullopt;
      const auto column = static_cast<SQLUSMALLINT>(&row - Rows.data() + 1);
      SQLWCHAR name[256];
      SQLSMALLINT length = 0;
      SQLSMALLINT described = 0;
      SQLULEN columnSize = 0;
      SQLSMALLINT digits = 0;
      SQLSMALLINT nullable = 0;
      Check(SQLDescribeColW(Statement->Get(), column, name, 256, &length, &described, &columnSize,
                            &digits, &nullable),
            *Statement, "SQLDescribeCol");
      size = columnSize;
    }
    const int digits = static_cast<int>(std::max<long long>(row.DecimalDigits.value_or(0), 0));
    const bool autoIncrement = *row.AutoIncrement != 0;
    std::optional<int> ado = db::AdoTypeOfColumn(sqlType, PostgresUnsigned(*row.TypeOid));
    if (!ado) continue;
    std::optional<TFieldType> type = db::FieldTypeOfAdo(*ado, autoIncrement);
    if (!type) continue;
    TField field;
    field.FieldName = row.Name;
    field.DataType = *type;
    field.AdoType = *ado;
    field.Size = db::FieldSizeOf(*type, size, digits);
    field.SqlType = sqlType;
    field.ColumnSize = size;
    field.DecimalDigits = db::DecimalDigitsOf(sqlType, digits);
    field.AutoIncrement = autoIncrement;
    fields.push_back(std::move(field));
    describedSizes.push_back(size);
    rowOf.push_back(&row);
  }
  CompleteFields(Connection, Table, fields, describedSizes, rowOf, Catalogue);
  return fields;
}

// Whether Open may take the fields from the catalogue rows instead of the
// result set's description: PostgreSQL's driver, the rows' own.
bool FieldsFromRows(const TADOConnection& Connection) {
  return Connection.DbmsName() == "PostgreSQL" && !Connection.IdentifierQuote().empty();
}

// The fields of Table from its catalogue rows where they are those of the
// result of its structure query, open on Statement (which the database
// planned, so that a table it refuses fails as before): the rows of one
// table of that exact name, in one schema, as many as the result's columns;
// a run's rows of a bare name only in the first schema of the search path
// (a name of the system's own catalogue, which comes before it, is left to
// the description). The rows come from Catalogue where it has read them and
// has the table's schema, else from the table's own call, kept in OwnRows.
// Nothing where the rows do not do.
std::optional<std::vector<TField>> FieldsOfRows(
    TADOConnection& Connection, const THandle& Statement, const std::string& Table,
    TRunCatalogue* Catalogue, std::optional<std::vector<TCatalogueColumn>>& OwnRows) {
  if (!FieldsFromRows(Connection)) return std::nullopt;
  const TTableRef ref = Connection.TableRefOf(Table);
  // The run's rows leave out the schemas off the search path: a table named
  // with one of them reads its own, as it does alone.
  const bool runCatalogue = Catalogue != nullptr && Catalogue->Read();
  std::optional<std::vector<TCatalogueColumn>> rows;
  if (runCatalogue) rows = OneTableRows(Catalogue->RowsNamed(ref.Table), ref);
  if (runCatalogue && (ref.Schema.empty() || rows)) {
    if (rows && ref.Schema.empty() &&
        (Catalogue->FirstSchema().empty() || rows->front().Schema != Catalogue->FirstSchema() ||
         ref.Table.rfind("pg_", 0) == 0)) {
      rows.reset();
    }
  } else {
    try {
      OwnRows = CatalogueRowsOf(Connection, ref, nullptr);
    } catch (const EDatabaseError&) {
      OwnRows.reset();
    }
    if (OwnRows) rows = OneTableRows(*OwnRows, ref);
  }
  if (!rows) return std::nullopt;
  SQLSMALLINT columns = 0;
  Check(SQLNumResultCols(Statement.Get(), &columns), Statement, "SQLNumResultCols");
  if (rows->size() != static_cast<std::size_t>(columns)) return std::nullopt;
  return RowFields(Connection, Table, *rows, Catalogue, &Statement);
}

}  // namespace

void TADOTable::Open() {
  Close();
  TADOConnection& connection = OpenConnection();
  if (FCatalogue != nullptr) {
    if (std::optional<std::vector<TField>> read = FCatalogue->TakeStructure(FTableName)) {
      FFields = std::move(*read);
      FStatement = NewStatement();
      return;
    }
  }
  THandle statement = NewStatement();
  LimitRows(statement);
  db::odbc::TWideText sql(StructureQueryOn(connection, FTableName));
  Check(SQLExecDirectW(statement.Get(), sql.Data(), SQL_NTS), statement, "SQLExecDirect");
  std::optional<std::vector<TCatalogueColumn>> ownRows;
  if (!FDescribeResultSet) {
    if (std::optional<std::vector<TField>> fields =
            FieldsOfRows(connection, statement, FTableName, FCatalogue, ownRows)) {
      FFields = std::move(*fields);
      FStatement = std::move(statement);
      FFromRows = true;
      return;
    }
  }
  FFields =
      DescribedFields(connection, statement, FTableName, FCatalogue, ownRows ? &*ownRows : nullptr);
  FStatement = std::move(statement);
}

void TADOTable::Close() noexcept {
  TADODataSet::Close();
  FFields.clear();
  FFromRows = false;
}

void TRunCatalogue::ReadAll(TADOConnection& Connection) {
  FRows.reset();
  FRead = false;
  FFirstSchema.clear();
  if (!FactSourcesOf(Connection.DbmsName()).Catalogue || !Connection.Connected()) return;
  if (FieldsFromRows(Connection)) {
    // Where a bare name is found: a table of another schema is left to its
    // structure query, which finds it or fails as it does alone.
    try {
      TADOQuery query(Connection);
      query.SetSQL("SELECT current_schema()");
      query.Open();
      if (!query.Eof()) FFirstSchema = query.FieldAsString(0);
    } catch (const EDatabaseError&) {
      FFirstSchema.clear();
    }
  }
  try {
    TRows rows;
    for (TCatalogueColumn& row : FetchCatalogue(
             Connection.NewStatement(), "%", FactSourcesOf(Connection.DbmsName()).TypeModifier)) {
      std::string key = platform::AsciiUppercase(row.Table);
      rows[std::move(key)].push_back(std::move(row));
    }
    FRows = std::make_shared<const TRows>(std::move(rows));
    FRead = true;
  } catch (const EDatabaseError&) {
    // Each table asks for its own rows then.
  }
}

namespace {

// Every primary key's columns in key order, with the table's schema, name
// and whether the search path finds it by its bare name.
const char* const kPostgresPrimaryKeys =
    "SELECT n.nspname, c.relname, "
    "CASE WHEN pg_catalog.pg_table_is_visible(c.oid) THEN 'v' ELSE '' END, a.attname "
    "FROM pg_catalog.pg_index i "
    "JOIN pg_catalog.pg_class c ON c.oid = i.indrelid "
    "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
    "JOIN pg_catalog.pg_attribute a ON a.attrelid = i.indrelid AND a.attnum = ANY (i.indkey) "
    "WHERE i.indisprimary "
    "ORDER BY n.nspname, c.relname, array_position(i.indkey::pg_catalog.int2[], a.attnum)";

}  // namespace

void TRunCatalogue::ReadKeys(TADOConnection& Connection) {
  FKeys.clear();
  FKeysRead = false;
  if (!Connection.Connected() || Connection.DbmsName() != "PostgreSQL") return;
  try {
    TADOQuery query(Connection);
    query.SetSQL(kPostgresPrimaryKeys);
    query.Open();
    TKeys keys;
    for (; !query.Eof(); query.Next()) {
      const std::string schema = query.FieldAsString(0);
      const std::string table = query.FieldAsString(1);
      const std::string column = query.FieldAsString(3);
      keys[{schema, table}].push_back(column);
      if (!query.FieldAsString(2).empty()) keys[{std::string(), table}].push_back(column);
    }
    FKeys = std::move(keys);
    FKeysRead = true;
  } catch (const EDatabaseError&) {
    // Each table asks the driver's call then.
  }
}

const std::vector<std::string>* TRunCatalogue::KeysOf(const TADOConnection& Connection,
                                                      const std::string& Table) const {
  static const std::vector<std::string> none;
  if (!FKeysRead) return nullptr;
  const TTableRef ref = Connection.TableRefOf(Table);
  const auto found = FKeys.find({ref.Schema, ref.Table});
  return found == FKeys.end() ? &none : &found->second;
}

const std::vector<TCatalogueColumn>& TRunCatalogue::RowsNamed(const std::string& Table) const {
  static const std::vector<TCatalogueColumn> none;
  if (!FRows) return none;
  const auto found = FRows->find(platform::AsciiUppercase(Table));
  return found == FRows->end() ? none : found->second;
}

void TRunCatalogue::ReadStructures(TADOConnection& Connection,
                                   const std::vector<std::string>& Tables) {
  FStructures.clear();
  // PostgreSQL's driver runs statements joined by ";" in one round trip and
  // describes each result as it would alone. A table twice in one batch would
  // share the driver's notes of the first, so each name is read once.
  if (!FRead || !Connection.Connected() || Connection.DbmsName() != "PostgreSQL") return;
  std::vector<std::string> names;
  std::string sql;
  try {
    for (const std::string& table : Tables) {
      if (std::find(names.begin(), names.end(), table) != names.end()) continue;
      if (!sql.empty()) sql += ';';
      sql += StructureQueryOn(Connection, table);
      names.push_back(table);
    }
    if (names.size() < 2) return;
    THandle statement = Connection.NewStatement();
    LimitRows(statement);
    db::odbc::TWideText text(sql);
    Check(SQLExecDirectW(statement.Get(), text.Data(), SQL_NTS), statement, "SQLExecDirect");
    std::map<std::string, std::vector<TField>> read;
    for (std::size_t at = 0; at < names.size(); ++at) {
      if (at > 0 &&
          Check(SQLMoreResults(statement.Get()), statement, "SQLMoreResults") == SQL_NO_DATA) {
        return;
      }
      std::optional<std::vector<TCatalogueColumn>> ownRows;
      std::optional<std::vector<TField>> fields =
          FieldsOfRows(Connection, statement, names[at], this, ownRows);
      read[names[at]] = fields ? std::move(*fields)
                               : DescribedFields(Connection, statement, names[at], this,
                                                 ownRows ? &*ownRows : nullptr);
    }
    FStructures = std::move(read);
  } catch (const EDatabaseError&) {
    // Each table reads its own structure then.
    FStructures.clear();
  }
}

std::optional<std::vector<TField>> TRunCatalogue::TakeStructure(const std::string& Table) {
  const auto found = FStructures.find(Table);
  if (found == FStructures.end()) return std::nullopt;
  std::vector<TField> fields = std::move(found->second);
  FStructures.erase(found);
  return fields;
}
