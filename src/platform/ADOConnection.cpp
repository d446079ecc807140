#include "ADOConnection.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "ADODataSet.h"
#include "DatabaseError.h"

using platform::odbc::Check;
using platform::odbc::THandle;
using platform::odbc::TWideText;

namespace {

// Seconds a login may take before the driver gives up.
constexpr SQLULEN kLoginTimeout = 15;

void Fire(const TADOConnection::TNotifyEvent& Event, TADOConnection& Sender) {
  if (Event) Event(Sender);
}

// An ASCII text of SQLGetInfo (a quote character, a Y/N flag, a product name);
// empty when the driver cannot tell. The narrow call with a zeroed buffer: for
// ANSI drivers (MDBTools) the driver manager's conversion of the Unicode call
// reads past a text that the driver leaves unterminated.
std::string InfoText(const THandle& Connection, SQLUSMALLINT Item) {
  SQLCHAR text[128] = {};
  SQLSMALLINT length = 0;
  SQLRETURN rc = SQLGetInfo(Connection.Get(), Item, text, sizeof(text) - 1, &length);
  if (!platform::odbc::Succeeded(rc)) return std::string();
  std::string result(reinterpret_cast<const char*>(text));
  for (char c : result) {
    if (static_cast<unsigned char>(c) >= 0x80) return std::string();
  }
  return result;
}

// The database that the connection is in, for drivers whose catalogs are
// databases; empty when the driver has no catalogs or cannot tell.
std::string CurrentCatalog(const THandle& Connection) {
  if (InfoText(Connection, SQL_CATALOG_NAME) != "Y") return std::string();
  return platform::odbc::ReadDriverText(
             [&](SQLWCHAR* Buffer, std::size_t Capacity, long long& Reported) {
               SQLINTEGER bytes = 0;
               const SQLRETURN rc =
                   SQLGetConnectAttrW(Connection.Get(), SQL_ATTR_CURRENT_CATALOG, Buffer,
                                      static_cast<SQLINTEGER>(Capacity * sizeof(SQLWCHAR)), &bytes);
               Reported = bytes / static_cast<SQLINTEGER>(sizeof(SQLWCHAR));
               return rc;
             })
      .value_or(std::string());
}

std::string QueryIdentifierQuote(const THandle& Connection) {
  std::string text = InfoText(Connection, SQL_IDENTIFIER_QUOTE_CHAR);
  return text == " " ? std::string() : text;
}

// A connected, read-only connection handle for the ODBC connection string
// Odbc. The driver manager's conversions for ANSI drivers are fixed to UTF-8
// while the handle is made.
THandle Connect(const THandle& Environment, const std::string& Odbc,
                const std::vector<std::string>& Secrets) {
  const platform::odbc::TUtf8CharacterType utf8;
  THandle connection(SQL_HANDLE_DBC, Environment.Get());
  Check(SQLSetConnectAttrW(connection.Get(), SQL_ATTR_LOGIN_TIMEOUT,
                           reinterpret_cast<SQLPOINTER>(kLoginTimeout), 0),
        connection, "SQLSetConnectAttr");
  Check(SQLSetConnectAttrW(connection.Get(), SQL_ATTR_ACCESS_MODE,
                           reinterpret_cast<SQLPOINTER>(SQL_MODE_READ_ONLY), 0),
        connection, "SQLSetConnectAttr");
  TWideText in(Odbc);
  // No buffer for the completed string: it would hold the password, and the
  // driver manager reads past the end of its copy for ANSI drivers (MDBTools).
  SQLSMALLINT outLength = 0;
  Check(SQLDriverConnectW(connection.Get(), nullptr, in.Data(), SQL_NTS, nullptr, 0, &outLength,
                          SQL_DRIVER_NOPROMPT),
        connection, "SQLDriverConnect", Secrets);
  connection.SetConnected(true);
  return connection;
}

// The MDBTools driver gives no diagnostics for a database file that it cannot
// open (it prints to standard output): tell the reason here.
void CheckDatabaseFile(const std::string& ConnectionString) {
  const std::string file = platform::DatabaseFileOf(ConnectionString);
  if (file.empty()) return;
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    throw EDatabaseError("データベースファイルを開けません: " + file + ": " + std::strerror(error));
  }
  ::close(fd);
}

}  // namespace

TADOConnection::TADOConnection() : FDriverLister(platform::odbc::RegisteredDrivers) {}

TADOConnection::~TADOConnection() {
  CloseDataSets();
  for (TADODataSet* dataSet : FDataSets) dataSet->ConnectionGone();
}

void TADOConnection::Close() {
  if (!Connected()) return;
  Fire(BeforeDisconnect, *this);
  CloseDataSets();
  // SQLDisconnect of a broken link may fail; the handles go all the same.
  FConnection.Reset();
  FEnvironment.Reset();
  Fire(AfterDisconnect, *this);
}

void TADOConnection::SetConnectionString(const std::string& Text) {
  if (Connected()) {
    throw EDatabaseError("接続中は接続文字列を変更できません");
  }
  FConnectionString = Text;
}

void TADOConnection::Open(const std::string& UserName, const std::string& Password) {
  Close();
  Fire(BeforeConnect, *this);

  auto [userName, password] = platform::CredentialsOf(FConnectionString);
  if (!UserName.empty()) userName = UserName;
  if (!Password.empty()) password = Password;
  if (FLoginPrompt) {
    if (!FLoginDialog) throw EDatabaseError("ログインダイアログがありません");
    std::optional<TLoginEntries> entries = FLoginDialog(userName);
    if (!entries) throw EDatabaseError("ログインが取り消されました");
    userName = entries->UserName;
    password = entries->Password;
  }
  CheckDatabaseFile(FConnectionString);
  const std::string odbc = platform::WithCredentials(
      platform::MapToOdbc(FConnectionString, FDriverLister), userName, password);
  const std::vector<std::string> secrets = {password, platform::BraceOdbcValue(password)};

  THandle environment = platform::odbc::NewEnvironment();
  THandle connection = Connect(environment, odbc, secrets);
  FIdentifierQuote = QueryIdentifierQuote(connection);
  FDbmsName = InfoText(connection, SQL_DBMS_NAME);
  FCatalog = CurrentCatalog(connection);
  FEnvironment = std::move(environment);
  FConnection = std::move(connection);
  Fire(AfterConnect, *this);
}

void TADOConnection::GetTableNames(std::vector<std::string>& List) const {
  List.clear();
  THandle statement = NewStatement();
  TWideText types("TABLE,VIEW");
  // Drivers where a catalog is a database (MariaDB) list every database the
  // user can see: keep to the one connected to.
  TWideText catalog(FCatalog);
  Check(SQLTablesW(statement.Get(), FCatalog.empty() ? nullptr : catalog.Data(),
                   FCatalog.empty() ? 0 : SQL_NTS, nullptr, 0, nullptr, 0, types.Data(), SQL_NTS),
        statement, "SQLTables");
  // Some drivers ignore the type filter: keep tables and views only.
  while (Check(SQLFetch(statement.Get()), statement, "SQLFetch") != SQL_NO_DATA) {
    std::optional<std::string> name = platform::odbc::GetText(statement, 3);
    std::optional<std::string> type = platform::odbc::GetText(statement, 4);
    if (!name || !type || (*type != "TABLE" && *type != "VIEW")) continue;
    // SQLite reports its own bookkeeping tables (sqlite_sequence, sqlite_stat1)
    // as plain tables; they are system tables all the same.
    if (FDbmsName == "SQLite" && name->compare(0, 7, "sqlite_") == 0) continue;
    List.push_back(*name);
  }
}

THandle TADOConnection::NewStatement() const {
  if (!Connected()) throw EDatabaseError("接続が開いていません");
  return THandle(SQL_HANDLE_STMT, FConnection.Get());
}

void TADOConnection::Attach(TADODataSet* DataSet) {
  FDataSets.push_back(DataSet);
}

void TADOConnection::Detach(TADODataSet* DataSet) {
  FDataSets.erase(std::remove(FDataSets.begin(), FDataSets.end(), DataSet), FDataSets.end());
}

void TADOConnection::CloseDataSets() {
  for (TADODataSet* dataSet : FDataSets) dataSet->ConnectionClosing();
}
