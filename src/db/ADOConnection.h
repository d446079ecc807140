// SPDX-License-Identifier: Apache-2.0
// The connection object of the data-access layer: one ODBC connection, opened
// read-only from a connection string of ADO syntax (see AdoConnectionString.h).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "AdoConnectionString.h"
#include "OdbcHandle.h"

class TADODataSet;

// A table as the table list names it: Schema is empty for a bare name.
struct TTableRef {
  std::string Schema;
  std::string Table;
};

// Whether one part of a listed table name needs quotes.
using TNeedsQuotes = std::function<bool(std::string_view Part)>;

// What the login dialog hands back.
struct TLoginEntries {
  std::string UserName;
  std::string Password;
};

class TADOConnection {
public:
  using TNotifyEvent = std::function<void(TADOConnection& Sender)>;
  // Shows the login dialog with UserName filled in; nothing when cancelled.
  using TLoginDialog = std::function<std::optional<TLoginEntries>(const std::string& UserName)>;

  TADOConnection();
  // Closes an open connection without running the disconnect events.
  ~TADOConnection();
  TADOConnection(const TADOConnection&) = delete;
  TADOConnection& operator=(const TADOConnection&) = delete;

  // True exactly while a connection is open.
  bool Connected() const { return static_cast<bool>(FConnection); }

  // Runs BeforeDisconnect, closes the open data sets and the connection, runs
  // AfterDisconnect. Does nothing when the connection is closed. A link that is
  // already broken is released all the same.
  void Close();

  const std::string& ConnectionString() const { return FConnectionString; }
  // Throws EDatabaseError while the connection is open.
  void SetConnectionString(const std::string& Text);

  bool LoginPrompt() const { return FLoginPrompt; }
  void SetLoginPrompt(bool On) { FLoginPrompt = On; }
  void SetLoginDialog(TLoginDialog Dialog) { FLoginDialog = std::move(Dialog); }

  // Opens the connection (closing an open one first): runs BeforeConnect, shows
  // the login dialog when LoginPrompt is on (its entries replace the given
  // ones; cancelling throws EDatabaseError), connects read-only and runs
  // AfterConnect. UserName and Password go to the driver as UID and PWD and
  // never into ConnectionString or an error message. Failures throw
  // EDatabaseError or EOdbcError with the driver's message.
  void Open(const std::string& UserName, const std::string& Password);

  // Fills List (emptied first) with the names of the tables and views, in the
  // driver's order. Throws when the connection is closed. On PostgreSQL a
  // table of a schema off the search path, or whose name is in more than one
  // schema, is listed as "schema.table", each part in quotes where
  // NeedsQuotes says so (where a part is empty or holds a "." or a quote
  // character, always); without NeedsQuotes, a part that is not a plain
  // lower-case name is quoted. Every other name stands as it is, without
  // schema; so are all names of other engines.
  // On PostgreSQL the list comes from one query of the engine's catalogue,
  // the same list in the same order as the driver's SQLTables gives, unless
  // the connection sets one of the driver's options that change that list
  // (TableListing).
  void GetTableNames(std::vector<std::string>& List, const TNeedsQuotes& NeedsQuotes = {}) const;
  // Where GetTableNames reads the list: the engine's catalogue (PostgreSQL),
  // or the driver's SQLTables (every other engine, and PostgreSQL with the
  // driver's options ShowSystemTables, ExtraSysTablePrefixes or the extra
  // option AccessibleOnly, in any of their forms, set in the connection
  // string, its data source or its driver's entry, or the driver reporting
  // only accessible tables).
  enum class TTableListing { Catalogue, Driver };
  TTableListing TableListing() const { return FTableListing; }
  // GetTableNames through Listing, whatever the connection's own way is (the
  // catalogue only on PostgreSQL; it falls back to the driver's list where
  // the catalogue cannot be read).
  void GetTableNamesThrough(TTableListing Listing, std::vector<std::string>& List,
                            const TNeedsQuotes& NeedsQuotes = {}) const;
  // The schema and table of Name as GetTableNames lists it: on PostgreSQL
  // "schema.table" (each part plain or quoted) is split, and the quotes of a
  // quoted part are taken away; any other name is a bare table name.
  TTableRef TableRefOf(const std::string& Name) const;

  // Replaces the lookup of the registered ODBC drivers (for tests).
  void SetDriverLister(db::TDriverLister Lister) { FDriverLister = std::move(Lister); }

  TNotifyEvent BeforeConnect;
  TNotifyEvent AfterConnect;
  TNotifyEvent BeforeDisconnect;
  TNotifyEvent AfterDisconnect;

  // For the data sets of this connection.
  db::odbc::THandle NewStatement() const;
  // The driver's identifier quote character, empty when it has none.
  const std::string& IdentifierQuote() const { return FIdentifierQuote; }
  // How the engine folds names that are not quoted, as SQLGetInfo's
  // SQL_IDENTIFIER_CASE says: 1 upper case, 2 lower case, 3 kept and told
  // apart by case, 4 kept and compared without case; 0 when it cannot tell.
  int IdentifierCase() const { return FIdentifierCase; }
  // The driver's own keywords (SQL_KEYWORDS), upper-cased, in its order.
  const std::vector<std::string>& Keywords() const { return FKeywords; }
  // The database product as the driver names it (SQL_DBMS_NAME).
  const std::string& DbmsName() const { return FDbmsName; }
  void Attach(TADODataSet* DataSet);
  void Detach(TADODataSet* DataSet);

private:
  // The table list of SQLTables, read a block of rows at a time (InBlocks)
  // or row by row; false when the blocks could not be had. With Schemas, the
  // schema of row n is (*Schemas)[(*SchemaOf)[n]].
  bool ListTables(std::vector<std::string>& List, bool InBlocks, std::vector<std::string>* Schemas,
                  std::vector<std::uint32_t>* SchemaOf) const;
  // The table list of PostgreSQL's catalogue, a block of rows at a time;
  // false when the blocks could not be had. Throws when the query fails.
  bool ListTablesFromCatalogue(std::vector<std::string>& List, std::vector<std::string>& Schemas,
                               std::vector<std::uint32_t>& SchemaOf) const;
  // PostgreSQL's schemas that a bare name is looked up in, in order.
  std::vector<std::string> SearchPath() const;
  // On PostgreSQL, the schema that holds every table and view when there is
  // one and it is on the search path; nothing else.
  std::optional<std::string> OnlySchema() const;

  void CloseDataSets();

  std::string FConnectionString;
  bool FLoginPrompt = false;
  TLoginDialog FLoginDialog;
  db::TDriverLister FDriverLister;
  std::string FIdentifierQuote;
  int FIdentifierCase = 0;
  std::vector<std::string> FKeywords;
  std::string FDbmsName;
  std::string FCatalog;
  TTableListing FTableListing = TTableListing::Driver;
  std::vector<TADODataSet*> FDataSets;
  db::odbc::THandle FEnvironment;
  db::odbc::THandle FConnection;
};
