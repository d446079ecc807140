// SPDX-License-Identifier: Apache-2.0
#include "DriverPrimaryKeys.h"

#include "DatabaseError.h"
#include "Localized.h"
#include "OdbcApi.h"

void LookUpDriverPrimaryKeys(const TADOConnection& Connection, const std::string& TableName,
                             std::vector<std::string>& Keys) {
  using namespace db::odbc;
  const THandle statement = Connection.NewStatement();
  // A table listed with its schema is looked up in that schema.
  const TTableRef ref = Connection.TableRefOf(TableName);
  TWideText schema(ref.Schema);
  TWideText table(ref.Table);
  const SQLRETURN result =
      SQLPrimaryKeysW(statement.Get(), nullptr, 0, ref.Schema.empty() ? nullptr : schema.Data(),
                      static_cast<SQLSMALLINT>(ref.Schema.empty() ? 0 : schema.Length()),
                      table.Data(), static_cast<SQLSMALLINT>(table.Length()));
  try {
    Check(result, statement, "SQLPrimaryKeys");
  } catch (const EOdbcError& error) {
    // IM001: the driver manager found no such function in the driver;
    // HYC00: the driver has it but does not implement it.
    if (error.SqlState() == "IM001" || error.SqlState() == "HYC00") {
      throw EDatabaseError(Localized("このドライバーは主キーを返せません: %1", {TableName}));
    }
    throw;
  }
  for (;;) {
    const SQLRETURN fetched = Check(SQLFetch(statement.Get()), statement, "SQLFetch");
    if (fetched == SQL_NO_DATA) break;
    if (std::optional<std::string> name = GetText(statement, 4)) Keys.push_back(std::move(*name));
  }
}
