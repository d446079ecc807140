#include "ADOTable.h"

#include <cctype>

#include "ColumnTypes.h"
#include "DatabaseError.h"
#include "OdbcApi.h"
#include "StringRules.h"

using db::odbc::Check;
using db::odbc::THandle;

namespace {

// Records a table object fetches at most.
constexpr SQLULEN kMaxRecords = 5;

// A numeric column attribute; false when the driver cannot tell.
bool NumericAttribute(const THandle& Statement, SQLUSMALLINT Column, SQLUSMALLINT Field) {
  SQLLEN value = 0;
  SQLSMALLINT length = 0;
  SQLRETURN rc = SQLColAttributeW(Statement.Get(), Column, Field, nullptr, 0, &length, &value);
  return db::odbc::Succeeded(rc) && value == SQL_TRUE;
}

bool IsPlainName(const std::string& Name) {
  if (Name.empty() || std::isdigit(static_cast<unsigned char>(Name[0]))) return false;
  for (char c : Name) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  }
  return true;
}

}  // namespace

std::string StructureQuery(const std::string& Table, const std::string& Quote, bool RowFilter) {
  std::string name;
  if (Quote.empty()) {
    if (!IsPlainName(Table)) {
      throw EDatabaseError("このドライバではテーブル名 \"" + Table + "\" を引用符で囲めません");
    }
    name = Table;
  } else {
    name = platform::QuotedByDoubling(Table, Quote, Quote);
  }
  return "SELECT * FROM " + name + (RowFilter ? " WHERE 1=0" : "");
}

void TADOTable::Open() {
  Close();
  TADOConnection& connection = OpenConnection();
  THandle statement = NewStatement();
  db::odbc::Succeeded(SQLSetStmtAttrW(statement.Get(), SQL_ATTR_MAX_ROWS,
                                      reinterpret_cast<SQLPOINTER>(kMaxRecords), 0));
  // MDBTools leaks the parsed expression of every WHERE clause; for it the row
  // limit alone keeps the read small (no row is fetched anyway).
  const bool rowFilter = connection.DbmsName() != "MDBTOOLS";
  db::odbc::TWideText sql(StructureQuery(FTableName, connection.IdentifierQuote(), rowFilter));
  Check(SQLExecDirectW(statement.Get(), sql.Data(), SQL_NTS), statement, "SQLExecDirect");
  SQLSMALLINT columns = 0;
  Check(SQLNumResultCols(statement.Get(), &columns), statement, "SQLNumResultCols");

  std::vector<TField> fields;
  for (SQLUSMALLINT column = 1; column <= columns; ++column) {
    SQLSMALLINT sqlType = 0;
    SQLULEN size = 0;
    SQLSMALLINT digits = 0;
    SQLSMALLINT nullable = 0;
    std::string name =
        db::odbc::ReadDriverText([&](SQLWCHAR* Buffer, std::size_t Capacity, long long& Reported) {
          SQLSMALLINT length = 0;
          const SQLRETURN rc = Check(
              SQLDescribeColW(statement.Get(), column, Buffer, static_cast<SQLSMALLINT>(Capacity),
                              &length, &sqlType, &size, &digits, &nullable),
              statement, "SQLDescribeCol");
          Reported = length;
          return rc;
        }).value_or(std::string());
    const bool isUnsigned = NumericAttribute(statement, column, SQL_DESC_UNSIGNED);
    const bool autoIncrement = NumericAttribute(statement, column, SQL_DESC_AUTO_UNIQUE_VALUE);
    std::optional<int> ado = db::AdoTypeOfColumn(sqlType, isUnsigned);
    if (!ado) continue;
    std::optional<TFieldType> type = db::FieldTypeOfAdo(*ado, autoIncrement);
    if (!type) continue;
    TField field;
    field.FieldName = std::move(name);
    field.DataType = *type;
    field.AdoType = *ado;
    field.Size = db::FieldSizeOf(*type, size, digits);
    fields.push_back(std::move(field));
  }
  FFields = std::move(fields);
  FStatement = std::move(statement);
}

void TADOTable::Close() noexcept {
  TADODataSet::Close();
  FFields.clear();
}
