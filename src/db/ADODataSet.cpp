// SPDX-License-Identifier: Apache-2.0
#include "ADODataSet.h"

#include "DatabaseError.h"
#include "Localized.h"
#include "OdbcApi.h"

using db::odbc::THandle;

// Ties a data set to its connection: it attaches here, detaches on destruction and reaches the
// connection through OpenConnection, which throws once that is closed or gone.
TADODataSet::TADODataSet(TADOConnection& Connection) : FConnection(&Connection) {
  FConnection->Attach(this);
}

TADODataSet::~TADODataSet() {
  FStatement.Reset();
  // FConnection is null once ConnectionGone has run, so a data set may outlive its connection.
  if (FConnection) FConnection->Detach(this);
}

void TADODataSet::Close() noexcept {
  FStatement.Reset();
}

TADOConnection& TADODataSet::OpenConnection() const {
  if (!FConnection || !FConnection->Connected()) {
    throw EDatabaseError(Localized("接続が開いていません"));
  }
  return *FConnection;
}

THandle TADODataSet::NewStatement() const {
  THandle statement = OpenConnection().NewStatement();
  // Read-only and forward-only; a driver that cannot set these still only reads.
  db::odbc::Succeeded(SQLSetStmtAttrW(statement.Get(), SQL_ATTR_CONCURRENCY,
                                      reinterpret_cast<SQLPOINTER>(SQL_CONCUR_READ_ONLY), 0));
  return statement;
}
