// SPDX-License-Identifier: Apache-2.0
// What the table and the query object share: one statement on a connection,
// open or closed. Closing the connection closes its data sets first.
#pragma once

#include "ADOConnection.h"
#include "OdbcHandle.h"

class TADODataSet {
public:
  explicit TADODataSet(TADOConnection& Connection);
  virtual ~TADODataSet();
  TADODataSet(const TADODataSet&) = delete;
  TADODataSet& operator=(const TADODataSet&) = delete;

  bool Active() const { return static_cast<bool>(FStatement); }
  // Releases the statement and what was read through it. Never throws.
  virtual void Close() noexcept;

  // Called by the connection when it closes or goes away.
  void ConnectionClosing() noexcept { Close(); }
  void ConnectionGone() noexcept { FConnection = nullptr; }

protected:
  // The open connection; throws EDatabaseError when there is none.
  TADOConnection& OpenConnection() const;
  // A new read-only statement on the open connection.
  db::odbc::THandle NewStatement() const;

  db::odbc::THandle FStatement;

private:
  TADOConnection* FConnection;
};
