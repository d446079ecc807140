// SPDX-License-Identifier: Apache-2.0
#include "ADOConnection.h"

#include <fcntl.h>
#include <odbcinst.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "ADODataSet.h"
#include "DatabaseError.h"
#include "Localized.h"
#include "OdbcApi.h"
#include "StringRules.h"

using db::odbc::Check;
using db::odbc::THandle;
using db::odbc::TWideText;
using platform::SameAsciiText;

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
  if (!db::odbc::Succeeded(rc)) return std::string();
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
  return db::odbc::ReadDriverText([&](SQLWCHAR* Buffer, std::size_t Capacity, long long& Reported) {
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

// How the engine folds names that are not quoted (SQL_IC_UPPER, SQL_IC_LOWER,
// SQL_IC_SENSITIVE or SQL_IC_MIXED); 0 when the driver cannot tell.
int QueryIdentifierCase(const THandle& Connection) {
  SQLUSMALLINT value = 0;
  SQLSMALLINT length = 0;
  const SQLRETURN rc =
      SQLGetInfo(Connection.Get(), SQL_IDENTIFIER_CASE, &value, sizeof value, &length);
  return db::odbc::Succeeded(rc) ? value : 0;
}

// The driver's own keywords (SQL_KEYWORDS, a comma-separated list), upper-cased.
std::vector<std::string> QueryKeywords(const THandle& Connection) {
  std::optional<std::string> text;
  try {
    text = db::odbc::ReadDriverText(
        [&](SQLWCHAR* Buffer, std::size_t Capacity, long long& Reported) {
          SQLSMALLINT bytes = 0;
          const SQLRETURN rc = SQLGetInfoW(
              Connection.Get(), SQL_KEYWORDS, Buffer,
              static_cast<SQLSMALLINT>(std::min<std::size_t>(Capacity * sizeof(SQLWCHAR), 32766)),
              &bytes);
          Reported = bytes / static_cast<SQLSMALLINT>(sizeof(SQLWCHAR));
          return rc;
        },
        2048);
  } catch (const EEncodingError&) {
    return {};  // a list that does not read as text gives no keywords
  }
  std::vector<std::string> words;
  if (!text) return words;
  std::size_t from = 0;
  while (from <= text->size()) {
    std::size_t comma = text->find(',', from);
    if (comma == std::string::npos) comma = text->size();
    std::string word =
        platform::Trim(std::string_view(*text).substr(from, comma - from), platform::kSpaceAndTab);
    if (!word.empty()) words.push_back(platform::AsciiUppercase(std::move(word)));
    from = comma + 1;
  }
  return words;
}

struct TOdbcPair {
  std::string Key;
  std::string Value;
};

// The pairs of an ODBC connection string: split at ";", a value in braces
// runs to its closing brace ("}}" inside stands for "}") and loses them.
std::vector<TOdbcPair> OdbcPairs(const std::string& Odbc) {
  std::vector<TOdbcPair> pairs;
  std::size_t i = 0;
  while (i < Odbc.size()) {
    const std::size_t equals = Odbc.find_first_of("=;", i);
    if (equals == std::string::npos || Odbc[equals] == ';') {
      i = equals == std::string::npos ? Odbc.size() : equals + 1;
      continue;
    }
    TOdbcPair pair{Odbc.substr(i, equals - i), std::string()};
    pair.Key.erase(0, pair.Key.find_first_not_of(' '));
    pair.Key.erase(pair.Key.find_last_not_of(' ') + 1);
    i = equals + 1;
    if (i < Odbc.size() && Odbc[i] == '{') {
      for (++i; i < Odbc.size(); ++i) {
        if (Odbc[i] == '}' && !(i + 1 < Odbc.size() && Odbc[i + 1] == '}')) break;
        if (Odbc[i] == '}') ++i;
        pair.Value += Odbc[i];
      }
      i = Odbc.find(';', i);
    } else {
      const std::size_t end = Odbc.find(';', i);
      pair.Value = Odbc.substr(i, end == std::string::npos ? std::string::npos : end - i);
      i = end;
    }
    i = i == std::string::npos ? Odbc.size() : i + 1;
    pairs.push_back(std::move(pair));
  }
  return pairs;
}

// The driver that the driver manager registered for the data source Dsn;
// empty when there is no such data source.
std::string DriverOfDataSource(const THandle& Environment, const std::string& Dsn) {
  SQLUSMALLINT direction = SQL_FETCH_FIRST;
  for (;;) {
    SQLCHAR name[512] = {};
    SQLCHAR driver[512] = {};
    SQLSMALLINT nameLength = 0;
    SQLSMALLINT driverLength = 0;
    if (!db::odbc::Succeeded(SQLDataSources(Environment.Get(), direction, name, sizeof name,
                                            &nameLength, driver, sizeof driver, &driverLength))) {
      return std::string();
    }
    if (SameAsciiText(reinterpret_cast<const char*>(name), Dsn)) {
      return reinterpret_cast<const char*>(driver);
    }
    direction = SQL_FETCH_NEXT;
  }
}

// The library file that the driver manager loads for Driver, a registered
// driver name or a library path.
std::string LibraryOfDriver(const THandle& Environment, const std::string& Driver) {
  SQLUSMALLINT direction = SQL_FETCH_FIRST;
  for (;;) {
    SQLCHAR name[512] = {};
    SQLCHAR attributes[4096] = {};  // "key=value" texts, each ended by a zero
    SQLSMALLINT nameLength = 0;
    SQLSMALLINT attributesLength = 0;
    if (!db::odbc::Succeeded(SQLDrivers(Environment.Get(), direction, name, sizeof name,
                                        &nameLength, attributes, sizeof attributes - 1,
                                        &attributesLength))) {
      return Driver;
    }
    if (SameAsciiText(reinterpret_cast<const char*>(name), Driver)) {
      for (const char* entry = reinterpret_cast<const char*>(attributes); *entry != '\0';
           entry += std::strlen(entry) + 1) {
        if (std::strncmp(entry, "Driver=", 7) == 0) return entry + 7;
      }
      return std::string();
    }
    direction = SQL_FETCH_NEXT;
  }
}

// The library file (without its folder) of the driver that Odbc reaches: the
// one of its first DSN or DRIVER pair, as the driver manager picks it; empty
// when it names none that is registered.
std::string DriverLibraryFile(const THandle& Environment, const std::vector<TOdbcPair>& Pairs) {
  std::string driver;
  for (const TOdbcPair& pair : Pairs) {
    if (SameAsciiText(pair.Key, "DRIVER")) {
      driver = pair.Value;
      break;
    }
    if (SameAsciiText(pair.Key, "DSN")) {
      driver = DriverOfDataSource(Environment, pair.Value);
      break;
    }
  }
  if (driver.empty()) return std::string();
  const std::string library = LibraryOfDriver(Environment, driver);
  return library.substr(library.find_last_of('/') + 1);
}

bool StartsWith(const std::string& Text, const char* Prefix) {
  return Text.compare(0, std::strlen(Prefix), Prefix) == 0;
}

// The value of Key in Pairs, or else in the data source that Pairs names
// (its entry in odbc.ini); empty when neither has it.
std::string AttributeOf(const std::vector<TOdbcPair>& Pairs, const char* Key) {
  std::string dsn;
  for (const TOdbcPair& pair : Pairs) {
    if (SameAsciiText(pair.Key, Key)) return pair.Value;
    if (dsn.empty() && SameAsciiText(pair.Key, "DSN")) dsn = pair.Value;
  }
  if (dsn.empty()) return std::string();
  char value[4096] = {};
  SQLGetPrivateProfileString(dsn.c_str(), Key, "", value, sizeof value, "odbc.ini");
  return value;
}

// Whether the connection has one of the PostgreSQL driver's options that
// change what SQLTables lists, in Odbc, in the data source it names (odbc.ini)
// or in its driver's entry (odbcinst.ini): system tables shown
// (ShowSystemTables, short A5, or a bit of the packed flags CX), prefixes of
// names of system tables (ExtraSysTablePrefixes, C2; the driver has none of
// its own), or only the tables the user may read (a bit of the extra options
// AB).
// Any value counts: such a list is left to the driver.
bool SetsTableListOptions(const std::string& Odbc) {
  static const char* const kKeys[] = {"ShowSystemTables",      "A5", "CX",
                                      "ExtraSysTablePrefixes", "C2", "AB"};
  const std::vector<TOdbcPair> pairs = OdbcPairs(Odbc);
  std::string dsn;
  std::string driver;
  for (const TOdbcPair& pair : pairs) {
    for (const char* key : kKeys) {
      if (SameAsciiText(pair.Key, key)) return true;
    }
    if (dsn.empty() && SameAsciiText(pair.Key, "DSN")) dsn = pair.Value;
    if (driver.empty() && SameAsciiText(pair.Key, "DRIVER")) driver = pair.Value;
  }
  const auto entry = [](const std::string& Section, const char* Key, const char* File) {
    char value[4096] = {};
    SQLGetPrivateProfileString(Section.c_str(), Key, "", value, sizeof value, File);
    return std::string(value);
  };
  if (!dsn.empty() && driver.empty()) driver = entry(dsn, "Driver", "odbc.ini");
  for (const char* key : kKeys) {
    if (!dsn.empty() && !entry(dsn, key, "odbc.ini").empty()) return true;
    if (!driver.empty() && !entry(driver, key, "odbcinst.ini").empty()) return true;
  }
  return false;
}

// A database file that a connection is to open must be there: a driver never
// gets the chance to make one. MDBTools says nothing of a file it cannot open.
void CheckFileThere(const std::string& Path) {
  struct stat info {};
  if (::stat(Path.c_str(), &info) != 0) {
    const int error = errno;
    throw EDatabaseError(
        Localized("データベースファイルがありません: %1: %2", {Path, std::strerror(error)}));
  }
}

// Odbc made fit for a connection that reads only, for the driver it reaches:
// SQLite's driver creates a missing database file unless told NoCreat=1, so
// it is always told, and a missing file is named before it is asked.
// The MariaDB driver keeps SQL_ATTR_LOGIN_TIMEOUT but never uses it: without
// its own CONN_TIMEOUT it waits for ever on a server that takes the
// connection and never answers, so it gets the login timeout as a keyword.
std::string ForTheDriver(const THandle& Environment, const std::string& Odbc) {
  const std::vector<TOdbcPair> pairs = OdbcPairs(Odbc);
  const std::string file = DriverLibraryFile(Environment, pairs);
  auto appended = [](std::string Text, const std::string& Pair) {
    if (!Text.empty() && Text.back() != ';') Text += ';';
    return Text + Pair;
  };
  if (StartsWith(file, "libsqlite3odbc") || StartsWith(file, "libsqliteodbc")) {
    const std::string database = AttributeOf(pairs, "Database");
    if (!database.empty() && database != ":memory:") CheckFileThere(database);
    const bool own = std::any_of(pairs.begin(), pairs.end(), [](const TOdbcPair& Pair) {
      return SameAsciiText(Pair.Key, "NoCreat");
    });
    if (!own) return appended(Odbc, "NoCreat=1");
    std::string kept;  // every pair but the user's own NoCreat, which may allow creating
    for (const TOdbcPair& pair : pairs) {
      if (!SameAsciiText(pair.Key, "NoCreat")) {
        // Braces only where a value needs them: SQLite's driver reads a
        // braced database path with its braces.
        const bool plain = pair.Value.find(';') == std::string::npos &&
                           (pair.Value.empty() || pair.Value.front() != '{');
        kept =
            appended(kept, pair.Key + "=" + (plain ? pair.Value : db::BraceOdbcValue(pair.Value)));
      }
    }
    return appended(kept, "NoCreat=1");
  }
  if (StartsWith(file, "libmdbodbc")) {
    const std::string database = AttributeOf(pairs, "DBQ");
    if (!database.empty()) CheckFileThere(database);
    return Odbc;
  }
  if (StartsWith(file, "libmaodbc")) {
    for (const TOdbcPair& pair : pairs) {
      if (SameAsciiText(pair.Key, "CONN_TIMEOUT")) return Odbc;  // the user's own
    }
    return appended(Odbc, "CONN_TIMEOUT=" + std::to_string(kLoginTimeout));
  }
  return Odbc;
}

// A connected, read-only connection handle for the ODBC connection string
// Odbc. The driver manager's conversions for ANSI drivers are fixed to UTF-8
// while the handle is made.
THandle Connect(const THandle& Environment, const std::string& Odbc,
                const std::vector<std::string>& Secrets) {
  const db::odbc::TUtf8CharacterType utf8;
  THandle connection(SQL_HANDLE_DBC, Environment.Get());
  Check(SQLSetConnectAttrW(connection.Get(), SQL_ATTR_LOGIN_TIMEOUT,
                           reinterpret_cast<SQLPOINTER>(kLoginTimeout), 0),
        connection, "SQLSetConnectAttr");
  Check(SQLSetConnectAttrW(connection.Get(), SQL_ATTR_ACCESS_MODE,
                           reinterpret_cast<SQLPOINTER>(SQL_MODE_READ_ONLY), 0),
        connection, "SQLSetConnectAttr");
  TWideText in(ForTheDriver(Environment, Odbc));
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
  const std::string file = db::DatabaseFileOf(ConnectionString);
  if (file.empty()) return;
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    throw EDatabaseError(
        Localized("データベースファイルを開けません: %1: %2", {file, std::strerror(error)}));
  }
  ::close(fd);
}

}  // namespace

TADOConnection::TADOConnection() : FDriverLister(db::odbc::RegisteredDrivers) {}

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
    throw EDatabaseError(Localized("接続中は接続文字列を変更できません"));
  }
  FConnectionString = Text;
}

void TADOConnection::Open(const std::string& UserName, const std::string& Password) {
  Close();
  Fire(BeforeConnect, *this);

  auto [userName, password] = db::CredentialsOf(FConnectionString);
  if (!UserName.empty()) userName = UserName;
  if (!Password.empty()) password = Password;
  if (FLoginPrompt) {
    if (!FLoginDialog) throw EDatabaseError(Localized("ログインダイアログがありません"));
    std::optional<TLoginEntries> entries = FLoginDialog(userName);
    if (!entries) throw EDatabaseError(Localized("ログインが取り消されました"));
    userName = entries->UserName;
    password = entries->Password;
  }
  CheckDatabaseFile(FConnectionString);
  const std::string odbc =
      db::WithCredentials(db::MapToOdbc(FConnectionString, FDriverLister), userName, password);
  const std::vector<std::string> secrets = {password, db::BraceOdbcValue(password)};

  THandle environment = db::odbc::NewEnvironment();
  THandle connection = Connect(environment, odbc, secrets);
  FIdentifierQuote = QueryIdentifierQuote(connection);
  FIdentifierCase = QueryIdentifierCase(connection);
  FKeywords = QueryKeywords(connection);
  FDbmsName = InfoText(connection, SQL_DBMS_NAME);
  FCatalog = CurrentCatalog(connection);
  FTableListing = FDbmsName == "PostgreSQL" && !SetsTableListOptions(odbc) &&
                          InfoText(connection, SQL_ACCESSIBLE_TABLES) != "Y"
                      ? TTableListing::Catalogue
                      : TTableListing::Driver;
  FEnvironment = std::move(environment);
  FConnection = std::move(connection);
  Fire(AfterConnect, *this);
}

namespace {

// Whether a table-list row is one to keep: tables and views, without
// SQLite's own bookkeeping tables (sqlite_sequence, sqlite_stat1), which it
// reports as plain tables.
bool KeepsTable(const std::string& Dbms, const std::string& Name, const std::string& Type) {
  if (Type != "TABLE" && Type != "VIEW") return false;  // some drivers ignore the type filter
  return !(Dbms == "SQLite" && Name.compare(0, 7, "sqlite_") == 0);
}

// The table list fetched a block of rows at a time into bound buffers, for the
// drivers known to take block cursors on their catalogue results: one call
// for a thousand rows instead of three for each. False, with List empty, when
// the driver refuses or a name does not fit the buffers; then the list is
// read row by row.
// The index of Schema among Schemas, added when it is new; rows come by
// schema, so the last one is tried first.
std::uint32_t SchemaIndex(std::vector<std::string>& Schemas, const std::string& Schema) {
  if (!Schemas.empty() && Schemas.back() == Schema) {
    return static_cast<std::uint32_t>(Schemas.size() - 1);
  }
  const auto found = std::find(Schemas.begin(), Schemas.end(), Schema);
  if (found != Schemas.end()) return static_cast<std::uint32_t>(found - Schemas.begin());
  Schemas.push_back(Schema);
  return static_cast<std::uint32_t>(Schemas.size() - 1);
}

bool GetTableNamesInBlocks(const THandle& Statement, const std::string& Dbms,
                           std::vector<std::string>& List, std::vector<std::string>* Schemas,
                           std::vector<std::uint32_t>* SchemaOf) {
  constexpr SQLULEN kRows = 1024;
  constexpr std::size_t kChars = 256;  // per name, the terminating NUL included
  struct TColumn {
    std::vector<SQLWCHAR> Text = std::vector<SQLWCHAR>(kRows * kChars);
    std::vector<SQLLEN> Length = std::vector<SQLLEN>(kRows);
  } name, type;
  std::optional<TColumn> schema;
  if (Schemas != nullptr) schema.emplace();
  SQLULEN fetched = 0;
  if (!db::odbc::FetchBlocksOf(Statement, kRows, fetched)) return false;
  for (auto [column, buffer] : {std::pair<SQLUSMALLINT, TColumn*>{2, schema ? &*schema : nullptr},
                                {3, &name},
                                {4, &type}}) {
    if (buffer == nullptr) continue;
    if (!db::odbc::Succeeded(SQLBindCol(Statement.Get(), column, SQL_C_WCHAR, buffer->Text.data(),
                                        static_cast<SQLLEN>(kChars * sizeof(SQLWCHAR)),
                                        buffer->Length.data()))) {
      return false;
    }
  }
  const auto textOf = [&](const TColumn& Column, SQLULEN Row, std::string& Out) {
    const SQLLEN bytes = Column.Length[Row];
    if (bytes == SQL_NULL_DATA) return false;
    if (!db::odbc::FitsBoundText(bytes, kChars)) {
      throw std::length_error("a name longer than the block buffers");
    }
    Out = db::odbc::BoundText(Column.Text.data() + Row * kChars, bytes);
    return true;
  };
  try {
    std::string tableName;
    std::string tableType;
    std::string schemaName;
    for (;;) {
      const SQLRETURN rc = SQLFetch(Statement.Get());
      if (rc == SQL_NO_DATA) break;
      if (!db::odbc::Succeeded(rc)) throw std::runtime_error("SQLFetch");
      for (SQLULEN row = 0; row < fetched; ++row) {
        if (!textOf(name, row, tableName) || !textOf(type, row, tableType)) continue;
        if (!KeepsTable(Dbms, tableName, tableType)) continue;
        if (schema) {
          if (!textOf(*schema, row, schemaName)) schemaName.clear();
          SchemaOf->push_back(SchemaIndex(*Schemas, schemaName));
        }
        List.push_back(tableName);
      }
    }
  } catch (const std::exception&) {
    List.clear();
    if (Schemas != nullptr) {
      Schemas->clear();
      SchemaOf->clear();
    }
    return false;
  }
  return true;
}

}  // namespace

namespace {

// Whether Part is a plain lower-case name, which needs no quotes on
// PostgreSQL unless it is a keyword: the rule of a listing without the
// engine's name rules.
bool PlainLowerCase(std::string_view Part) {
  if (Part.empty() || (Part[0] >= '0' && Part[0] <= '9')) return false;
  return std::all_of(Part.begin(), Part.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
  });
}

// Name split as "schema.table" (each part plain, or in Quote characters with
// a doubled one inside standing for one); nothing when it is no such name.
std::optional<TTableRef> SplitQualified(const std::string& Name, const std::string& Quote) {
  if (Quote.empty() ||
      (Name.find('.') == std::string::npos && Name.find(Quote) == std::string::npos)) {
    return std::nullopt;
  }
  std::size_t at = 0;
  const auto partAt = [&](std::string& Part) {
    Part.clear();
    if (Name.compare(at, Quote.size(), Quote) == 0) {
      for (at += Quote.size();;) {
        if (at >= Name.size()) return false;
        if (Name.compare(at, Quote.size(), Quote) == 0) {
          at += Quote.size();
          if (Name.compare(at, Quote.size(), Quote) != 0) return true;
        }
        Part += Name[at++];
      }
    }
    const std::size_t end = std::min(Name.find('.', at), Name.size());
    Part = Name.substr(at, end - at);
    at = end;
    return !Part.empty() && Part.find(Quote) == std::string::npos;
  };
  TTableRef ref;
  if (partAt(ref.Schema) && at < Name.size() && Name[at] == '.' && (++at, partAt(ref.Table)) &&
      at == Name.size()) {
    return ref;
  }
  return std::nullopt;
}

// The tables of List with the schemas of their rows made into the names
// that the list shows: bare where the name alone finds the table (its schema
// on the search path, its name in no other schema, and not itself of the
// form "schema.table"), else "schema.table".
void QualifyNames(std::vector<std::string>& List, const std::vector<std::string>& Schemas,
                  const std::vector<std::uint32_t>& SchemaOf, const std::vector<std::string>& Path,
                  const std::string& Quote, const TNeedsQuotes& NeedsQuotes) {
  std::vector<char> onPath(Schemas.size());
  for (std::size_t s = 0; s < Schemas.size(); ++s) {
    onPath[s] = std::find(Path.begin(), Path.end(), Schemas[s]) != Path.end();
  }
  const bool oneSchemaOnPath = Schemas.size() <= 1 && (Schemas.empty() || onPath[0]);
  // Names in more than one schema, counted only when there is more than one.
  std::unordered_map<std::string_view, std::uint32_t> counts;
  if (!oneSchemaOnPath) {
    counts.reserve(List.size());
    for (const std::string& name : List) ++counts[name];
  }
  std::vector<std::size_t> qualified;
  for (std::size_t n = 0; n < List.size(); ++n) {
    const bool bare = oneSchemaOnPath || (onPath[SchemaOf[n]] && counts[List[n]] == 1);
    if (!bare || SplitQualified(List[n], Quote)) qualified.push_back(n);
  }
  const auto part = [&](const std::string& Name) {
    const bool quote = Name.empty() || Name.find('.') != std::string::npos ||
                       Name.find(Quote) != std::string::npos ||
                       (NeedsQuotes ? NeedsQuotes(Name) : !PlainLowerCase(Name));
    return quote ? platform::QuotedByDoubling(Name, Quote, Quote) : Name;
  };
  for (std::size_t n : qualified) List[n] = part(Schemas[SchemaOf[n]]) + "." + part(List[n]);
}

}  // namespace

void TADOConnection::GetTableNames(std::vector<std::string>& List,
                                   const TNeedsQuotes& NeedsQuotes) const {
  GetTableNamesThrough(FTableListing, List, NeedsQuotes);
}

void TADOConnection::GetTableNamesThrough(TTableListing Listing, std::vector<std::string>& List,
                                          const TNeedsQuotes& NeedsQuotes) const {
  if (Listing == TTableListing::Catalogue && FDbmsName == "PostgreSQL" &&
      !FIdentifierQuote.empty()) {
    std::vector<std::string> schemas;
    std::vector<std::uint32_t> schemaOf;
    bool listed = false;
    try {
      listed = ListTablesFromCatalogue(List, schemas, schemaOf);
    } catch (const std::exception&) {
      // An engine that speaks PostgreSQL's protocol without its catalogue,
      // or a name that is no text: the driver's list, as below.
    }
    if (listed) {
      QualifyNames(List, schemas, schemaOf, SearchPath(), FIdentifierQuote, NeedsQuotes);
      return;
    }
  }
  if (FDbmsName == "PostgreSQL" && !FIdentifierQuote.empty()) {
    // An engine that speaks PostgreSQL's protocol without its catalogue
    // keeps the bare names.
    std::optional<std::string> only;
    bool known = true;
    try {
      only = OnlySchema();
    } catch (const EDatabaseError&) {
      known = false;
    }
    if (!known || only) {
      // The common case: one schema on the search path holds every table. The
      // list is read without its schema column, which costs the driver a
      // fifth of the time.
      if (!ListTables(List, true, nullptr, nullptr)) ListTables(List, false, nullptr, nullptr);
      if (known) {
        const std::vector<std::string> schemas = {*only};
        const std::vector<std::uint32_t> schemaOf(List.size(), 0);
        QualifyNames(List, schemas, schemaOf, schemas, FIdentifierQuote, NeedsQuotes);
      }
      return;
    }
    const std::vector<std::string> path = SearchPath();
    std::vector<std::string> schemas;
    std::vector<std::uint32_t> schemaOf;
    if (!ListTables(List, true, &schemas, &schemaOf)) {
      ListTables(List, false, &schemas, &schemaOf);
    }
    QualifyNames(List, schemas, schemaOf, path, FIdentifierQuote, NeedsQuotes);
    return;
  }
  if (FDbmsName == "MariaDB" && ListTables(List, true, nullptr, nullptr)) return;
  ListTables(List, false, nullptr, nullptr);
}

namespace {

// Whether the PostgreSQL driver takes Schema for one of the system's, whose
// tables its list leaves out; it compares without ASCII case.
bool SystemSchema(const std::string& Schema) {
  return SameAsciiText(Schema, "pg_catalog") || SameAsciiText(Schema, "pg_toast") ||
         SameAsciiText(Schema, "information_schema") ||
         (Schema.size() >= 8 && SameAsciiText(Schema.substr(0, 8), "pg_temp_"));
}

}  // namespace

bool TADOConnection::ListTablesFromCatalogue(std::vector<std::string>& List,
                                             std::vector<std::string>& Schemas,
                                             std::vector<std::uint32_t>& SchemaOf) const {
  List.clear();
  Schemas.clear();
  SchemaOf.clear();
  // The rows that the driver's SQLTables keeps for "TABLE,VIEW" without its
  // options (ShowSystemTables, ExtraSysTablePrefixes, the extra option
  // AccessibleOnly), in its order: tables, partitioned tables and views
  // (materialized views and foreign tables it names by other types), not
  // those of the system's schemas, by schema and name as bytes (the type
  // name sorts so). The rows are sorted here: sorting 100,000 of them took
  // the server longer than sending them. Their bytes in UTF-8, the driver's
  // text, sort as the server's own only in a database of UTF-8 (or of bytes
  // as they come); any other leaves the list to the driver.
  THandle namespaces = NewStatement();
  TWideText namespaceSql(
      "SELECT n.oid, n.nspname, current_setting('server_encoding') FROM pg_catalog.pg_namespace n");
  Check(SQLExecDirectW(namespaces.Get(), namespaceSql.Data(), SQL_NTS), namespaces,
        "SQLExecDirect");
  std::vector<std::string> names;  // of the schemas that are not the system's
  std::unordered_map<std::uint32_t, std::uint32_t> nameOf;  // oid to its index in names
  while (Check(SQLFetch(namespaces.Get()), namespaces, "SQLFetch") != SQL_NO_DATA) {
    const std::optional<std::string> oid = db::odbc::GetText(namespaces, 1);
    std::optional<std::string> name = db::odbc::GetText(namespaces, 2);
    const std::optional<std::string> encoding = db::odbc::GetText(namespaces, 3);
    if (encoding != std::optional<std::string>("UTF8") &&
        encoding != std::optional<std::string>("SQL_ASCII")) {
      return false;
    }
    if (!oid || !name || SystemSchema(*name)) continue;
    nameOf.emplace(static_cast<std::uint32_t>(std::stoul(*oid)),
                   static_cast<std::uint32_t>(names.size()));
    names.push_back(std::move(*name));
  }

  THandle statement = NewStatement();
  TWideText sql(
      "SELECT c.relname, c.relnamespace FROM pg_catalog.pg_class c WHERE c.relkind IN ('r', 'p', "
      "'v')");
  Check(SQLExecDirectW(statement.Get(), sql.Data(), SQL_NTS), statement, "SQLExecDirect");
  constexpr SQLULEN kRows = 1024;
  constexpr std::size_t kChars = 256;  // per name, the terminating NUL included
  std::vector<SQLWCHAR> text(kRows * kChars);
  std::vector<SQLLEN> textLength(kRows);
  std::vector<SQLUINTEGER> schema(kRows);
  std::vector<SQLLEN> schemaLength(kRows);
  SQLULEN fetched = 0;
  if (!db::odbc::FetchBlocksOf(statement, kRows, fetched) ||
      !db::odbc::Succeeded(SQLBindCol(statement.Get(), 1, SQL_C_WCHAR, text.data(),
                                      static_cast<SQLLEN>(kChars * sizeof(SQLWCHAR)),
                                      textLength.data())) ||
      !db::odbc::Succeeded(SQLBindCol(statement.Get(), 2, SQL_C_ULONG, schema.data(),
                                      sizeof(SQLUINTEGER), schemaLength.data()))) {
    return false;
  }
  std::vector<std::uint32_t> schemaOfRow;  // index in names
  for (;;) {
    const SQLRETURN rc = SQLFetch(statement.Get());
    if (rc == SQL_NO_DATA) break;
    if (!db::odbc::Succeeded(rc)) return false;
    for (SQLULEN row = 0; row < fetched; ++row) {
      if (textLength[row] == SQL_NULL_DATA || schemaLength[row] == SQL_NULL_DATA) continue;
      const auto found = nameOf.find(schema[row]);
      if (found == nameOf.end()) continue;  // a system schema's, or one made meanwhile
      if (!db::odbc::FitsBoundText(textLength[row], kChars)) {
        List.clear();
        return false;
      }
      List.push_back(db::odbc::BoundText(text.data() + row * kChars, textLength[row]));
      schemaOfRow.push_back(found->second);
    }
  }
  // By schema, then name, each as bytes (std::string compares as unsigned
  // char, as the server's name type does). The names are put in that order
  // where they are, without a second list of them.
  std::vector<std::uint32_t> byName(names.size());
  for (std::uint32_t s = 0; s < byName.size(); ++s) byName[s] = s;
  std::sort(byName.begin(), byName.end(),
            [&](std::uint32_t A, std::uint32_t B) { return names[A] < names[B]; });
  std::vector<std::uint32_t> rank(names.size());
  for (std::uint32_t r = 0; r < byName.size(); ++r) rank[byName[r]] = r;
  std::vector<std::uint32_t> order(List.size());  // order[n]: the row that goes to n
  for (std::uint32_t n = 0; n < order.size(); ++n) order[n] = n;
  std::sort(order.begin(), order.end(), [&](std::uint32_t A, std::uint32_t B) {
    const std::uint32_t a = rank[schemaOfRow[A]];
    const std::uint32_t b = rank[schemaOfRow[B]];
    return a != b ? a < b : List[A] < List[B];
  });
  SchemaOf.reserve(order.size());
  for (std::uint32_t n : order) SchemaOf.push_back(SchemaIndex(Schemas, names[schemaOfRow[n]]));
  for (std::size_t n = 0; n < order.size(); ++n) {  // the moves of each cycle of order
    if (order[n] == n) continue;
    std::string held = std::move(List[n]);
    std::size_t at = n;
    while (order[at] != n) {
      const std::size_t from = order[at];
      List[at] = std::move(List[from]);
      order[at] = static_cast<std::uint32_t>(at);
      at = from;
    }
    List[at] = std::move(held);
    order[at] = static_cast<std::uint32_t>(at);
  }
  return true;
}

std::optional<std::string> TADOConnection::OnlySchema() const {
  // The schemas that hold any kind of relation the table list can show, but
  // the system's (no other schema may begin with "pg_"); two are enough to
  // tell. Each stops at its first relation, where counting them all would
  // read the whole class catalogue.
  THandle statement = NewStatement();
  TWideText sql(
      "SELECT n.nspname::text, CASE WHEN n.nspname = ANY (current_schemas(false)) THEN 1 ELSE 0 "
      "END FROM pg_catalog.pg_namespace n WHERE n.nspname <> 'information_schema' "
      "AND n.nspname NOT LIKE 'pg\\_%' AND EXISTS (SELECT 1 FROM pg_catalog.pg_class c "
      "WHERE c.relnamespace = n.oid AND c.relkind IN ('r', 'v', 'p', 'm', 'f')) LIMIT 2");
  Check(SQLExecDirectW(statement.Get(), sql.Data(), SQL_NTS), statement, "SQLExecDirect");
  std::vector<std::pair<std::optional<std::string>, std::optional<std::string>>> rows;
  while (Check(SQLFetch(statement.Get()), statement, "SQLFetch") != SQL_NO_DATA) {
    std::optional<std::string> name = db::odbc::GetText(statement, 1);
    rows.emplace_back(std::move(name), db::odbc::GetText(statement, 2));
  }
  if (rows.size() != 1 || !rows[0].first || rows[0].second != std::optional<std::string>("1")) {
    return std::nullopt;
  }
  return rows[0].first;
}

std::vector<std::string> TADOConnection::SearchPath() const {
  THandle statement = NewStatement();
  TWideText sql("SELECT unnest(current_schemas(false))");
  Check(SQLExecDirectW(statement.Get(), sql.Data(), SQL_NTS), statement, "SQLExecDirect");
  std::vector<std::string> path;
  while (Check(SQLFetch(statement.Get()), statement, "SQLFetch") != SQL_NO_DATA) {
    if (std::optional<std::string> schema = db::odbc::GetText(statement, 1)) {
      path.push_back(std::move(*schema));
    }
  }
  return path;
}

TTableRef TADOConnection::TableRefOf(const std::string& Name) const {
  if (FDbmsName != "PostgreSQL") return {std::string(), Name};
  std::optional<TTableRef> ref = SplitQualified(Name, FIdentifierQuote);
  return ref ? std::move(*ref) : TTableRef{std::string(), Name};
}

bool TADOConnection::ListTables(std::vector<std::string>& List, bool InBlocks,
                                std::vector<std::string>* Schemas,
                                std::vector<std::uint32_t>* SchemaOf) const {
  List.clear();
  if (Schemas != nullptr) {
    Schemas->clear();
    SchemaOf->clear();
  }
  THandle statement = NewStatement();
  TWideText types("TABLE,VIEW");
  // Drivers where a catalog is a database (MariaDB) list every database the
  // user can see: keep to the one connected to.
  TWideText catalog(FCatalog);
  Check(SQLTablesW(statement.Get(), FCatalog.empty() ? nullptr : catalog.Data(),
                   FCatalog.empty() ? 0 : SQL_NTS, nullptr, 0, nullptr, 0, types.Data(), SQL_NTS),
        statement, "SQLTables");
  if (InBlocks) return GetTableNamesInBlocks(statement, FDbmsName, List, Schemas, SchemaOf);
  while (Check(SQLFetch(statement.Get()), statement, "SQLFetch") != SQL_NO_DATA) {
    // In column order: not every driver reads columns out of order.
    std::optional<std::string> schema;
    if (Schemas != nullptr) schema = db::odbc::GetText(statement, 2);
    std::optional<std::string> name = db::odbc::GetText(statement, 3);
    std::optional<std::string> type = db::odbc::GetText(statement, 4);
    if (name && type && KeepsTable(FDbmsName, *name, *type)) {
      if (Schemas != nullptr) SchemaOf->push_back(SchemaIndex(*Schemas, schema.value_or("")));
      List.push_back(*name);
    }
  }
  return true;
}

THandle TADOConnection::NewStatement() const {
  if (!Connected()) throw EDatabaseError(Localized("接続が開いていません"));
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
