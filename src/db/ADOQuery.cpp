// SPDX-License-Identifier: Apache-2.0
#include "ADOQuery.h"

#include "DatabaseError.h"
#include "Localized.h"
#include "OdbcApi.h"

using db::odbc::Check;
using db::odbc::THandle;
using db::odbc::TWideText;

// Runs a statement with text parameters and holds one row of its result at a time. Open binds,
// executes and keeps the statement; Fetch, called by Open and Next, fills FRow or sets FEof, and
// FieldAsString reads FRow alone. Close drops statement and row but keeps SQL and parameters for
// another Open.
void TADOQuery::Open() {
  Close();
  THandle statement = NewStatement();
  // The bound buffers must live until the statement has run.
  std::vector<TWideText> values;
  std::vector<SQLLEN> lengths;
  values.reserve(FParameters.size());
  lengths.reserve(FParameters.size());
  for (const std::string& parameter : FParameters) {
    values.emplace_back(parameter);
    lengths.push_back(values.back().ByteLength());
  }
  // Both vectors have stopped growing, so the addresses bound here stay valid until SQLExecDirectW
  // reads them.
  for (std::size_t i = 0; i < values.size(); ++i) {
    // An empty parameter has length 0 but is bound with size 1, as drivers may refuse 0.
    const SQLULEN columnSize = std::max<SQLULEN>(1, static_cast<SQLULEN>(values[i].Length()));
    Check(SQLBindParameter(statement.Get(), static_cast<SQLUSMALLINT>(i + 1), SQL_PARAM_INPUT,
                           SQL_C_WCHAR, SQL_WVARCHAR, columnSize, 0, values[i].Data(),
                           lengths[i] + static_cast<SQLLEN>(sizeof(SQLWCHAR)), &lengths[i]),
          statement, "SQLBindParameter");
  }
  TWideText sql(FSQL);
  Check(SQLExecDirectW(statement.Get(), sql.Data(), SQL_NTS), statement, "SQLExecDirect");
  SQLFreeStmt(statement.Get(), SQL_RESET_PARAMS);  // the buffers go at the end of this call
  SQLSMALLINT columns = 0;
  Check(SQLNumResultCols(statement.Get(), &columns), statement, "SQLNumResultCols");
  // Fetch reads through FStatement, so it is set first; a failure before this line leaves the
  // query closed.
  FStatement = std::move(statement);
  FColumnCount = columns;
  try {
    Fetch();
  } catch (...) {
    Close();
    throw;
  }
}

void TADOQuery::Close() noexcept {
  TADODataSet::Close();
  FColumnCount = 0;
  FEof = true;
  FRow.clear();
}

void TADOQuery::Next() {
  if (!Active()) throw EDatabaseError(Localized("クエリが開いていません"));
  if (!FEof) Fetch();
}

std::string TADOQuery::FieldAsString(int Index) const {
  if (FEof) throw EDatabaseError(Localized("クエリに現在の行がありません"));
  if (Index < 0 || Index >= FColumnCount) {
    throw EDatabaseError(Localized("クエリに列 %1 がありません", {std::to_string(Index)}));
  }
  const auto& value = FRow[static_cast<std::size_t>(Index)];
  return value ? *value : std::string();
}

void TADOQuery::Fetch() {
  FRow.clear();
  // A statement without a result set has no columns, and SQLFetch would fail on it, so it counts
  // as ended.
  if (FColumnCount == 0 ||
      Check(SQLFetch(FStatement.Get()), FStatement, "SQLFetch") == SQL_NO_DATA) {
    FEof = true;
    return;
  }
  FEof = false;
  // The whole row is read at once: drivers hand out each column only once.
  for (int column = 1; column <= FColumnCount; ++column) {
    FRow.push_back(db::odbc::GetText(FStatement, static_cast<SQLUSMALLINT>(column)));
  }
}
