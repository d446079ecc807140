// Generated SQL for tables whose names broke it before: "user" and "order",
// keywords as column names, mixed case, "-", a blank, the engine's quote
// character, a Japanese name, and two names that make one parameter name. On
// SQLite, PostgreSQL and MariaDB every shipped SQL format is expanded with the
// connection's name rules, and the engine runs each statement in a transaction
// that is rolled back: it may refuse a sample value, never a name.
#include <gtest/gtest.h>
#include <locale.h>
#include <sql.h>
#include <sqlext.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <ostream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "ADOConnection.h"
#include "ADOTable.h"
#include "DbTestSupport.h"
#include "DriverPrimaryKeys.h"
#include "FieldCatalogue.h"
#include "GenerationJob.h"
#include "NameQuoting.h"
#include "OdbcHandle.h"
#include "OdbcText.h"
#include "SqliteTestSupport.h"
#include "UnitMkSql.h"

namespace {

using db::odbc::THandle;
using db_test::Env;

static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "ODBC's wide characters are UTF-16");

// ---------------------------------------------------------------------------
// A read-write ODBC connection of the test's own: the data-access layer
// connects read-only, and these statements write.

// How one call ended: its first diagnostic record's state and native code,
// and the messages of all records.
struct TOutcome {
  bool Ok = true;
  std::string State;
  SQLINTEGER Native = 0;
  std::string Message;
};

std::string Narrow(const SQLWCHAR* Text, std::size_t Capacity) {
  // Some drivers report a length that does not match what they wrote: up to the NUL.
  std::size_t length = 0;
  while (length < Capacity && Text[length] != 0) ++length;
  try {
    return db::Utf16ToUtf8(reinterpret_cast<const char16_t*>(Text), length);
  } catch (const std::exception&) {
    return "(text that is not UTF-16)";
  }
}

TOutcome Diagnostics(SQLSMALLINT Type, SQLHANDLE Handle) {
  TOutcome outcome;
  outcome.Ok = false;
  for (SQLSMALLINT record = 1;; ++record) {
    SQLWCHAR state[6] = {};
    SQLWCHAR text[2048] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    const SQLRETURN rc = SQLGetDiagRecW(Type, Handle, record, state, &native, text,
                                        static_cast<SQLSMALLINT>(std::size(text) - 1), &length);
    if (!SQL_SUCCEEDED(rc)) break;
    if (record == 1) {
      outcome.State = Narrow(state, 5);
      outcome.Native = native;
    } else {
      outcome.Message += " / ";
    }
    outcome.Message += Narrow(text, std::size(text) - 1);
  }
  return outcome;
}

// SQL_NO_DATA is what an UPDATE or DELETE that meets no row returns.
bool Succeeded(SQLRETURN Rc) {
  return SQL_SUCCEEDED(Rc) || Rc == SQL_NO_DATA;
}

// While it lives, the calling thread's character type is UTF-8: the driver
// manager takes the narrow encoding of an ANSI driver (SQLite3) from it when a
// connection handle is allocated, as the data-access layer sets it too.
class TUtf8Thread {
public:
  TUtf8Thread() : FLocale(newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t())) {
    if (FLocale != locale_t()) FPrevious = uselocale(FLocale);
  }
  ~TUtf8Thread() {
    if (FLocale == locale_t()) return;
    uselocale(FPrevious);
    freelocale(FLocale);
  }
  TUtf8Thread(const TUtf8Thread&) = delete;
  TUtf8Thread& operator=(const TUtf8Thread&) = delete;

private:
  locale_t FLocale;
  locale_t FPrevious = locale_t();
};

class TRawConnection {
public:
  explicit TRawConnection(const std::string& OdbcString)
      : FEnvironment(SQL_HANDLE_ENV, SQL_NULL_HANDLE) {
    SQLSetEnvAttr(FEnvironment.Get(), SQL_ATTR_ODBC_VERSION,
                  reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    const TUtf8Thread utf8;
    FConnection = THandle(SQL_HANDLE_DBC, FEnvironment.Get());
    std::u16string text = db::Utf8ToUtf16(OdbcString);
    SQLSMALLINT outLength = 0;
    const SQLRETURN rc =
        SQLDriverConnectW(FConnection.Get(), nullptr, reinterpret_cast<SQLWCHAR*>(text.data()),
                          SQL_NTS, nullptr, 0, &outLength, SQL_DRIVER_NOPROMPT);
    // The message names no password: the connection string stays out of it.
    if (!SQL_SUCCEEDED(rc)) {
      const TOutcome failure = Diagnostics(SQL_HANDLE_DBC, FConnection.Get());
      throw std::runtime_error("connect failed: " + failure.State + " " + failure.Message);
    }
    FConnection.SetConnected(true);
  }

  void SetAutoCommit(bool On) {
    const SQLRETURN rc = SQLSetConnectAttrW(FConnection.Get(), SQL_ATTR_AUTOCOMMIT,
                                            reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(
                                                On ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF)),
                                            0);
    if (!SQL_SUCCEEDED(rc)) {
      throw std::runtime_error("autocommit: " +
                               Diagnostics(SQL_HANDLE_DBC, FConnection.Get()).Message);
    }
  }

  TOutcome Rollback() {
    if (SQL_SUCCEEDED(SQLEndTran(SQL_HANDLE_DBC, FConnection.Get(), SQL_ROLLBACK))) return {};
    return Diagnostics(SQL_HANDLE_DBC, FConnection.Get());
  }

  // Runs Sql as it stands.
  TOutcome Run(const std::string& Sql) {
    THandle statement(SQL_HANDLE_STMT, FConnection.Get());
    std::u16string text = db::Utf8ToUtf16(Sql);
    const SQLRETURN rc = SQLExecDirectW(statement.Get(), reinterpret_cast<SQLWCHAR*>(text.data()),
                                        static_cast<SQLINTEGER>(text.size()));
    if (Succeeded(rc)) return {};
    return Diagnostics(SQL_HANDLE_STMT, statement.Get());
  }

  // The first column of the first row of the query Sql, as text; empty when
  // the query fails or gives no row or NULL.
  std::string FirstValue(const std::string& Sql) {
    THandle statement(SQL_HANDLE_STMT, FConnection.Get());
    std::u16string text = db::Utf8ToUtf16(Sql);
    if (!SQL_SUCCEEDED(SQLExecDirectW(statement.Get(), reinterpret_cast<SQLWCHAR*>(text.data()),
                                      static_cast<SQLINTEGER>(text.size()))) ||
        !SQL_SUCCEEDED(SQLFetch(statement.Get()))) {
      return std::string();
    }
    SQLWCHAR value[256] = {};
    SQLLEN length = 0;
    if (!SQL_SUCCEEDED(SQLGetData(statement.Get(), 1, SQL_C_WCHAR, value, sizeof value, &length)) ||
        length == SQL_NULL_DATA) {
      return std::string();
    }
    return Narrow(value, std::size(value) - 1);
  }

  // Prepares Sql, sets Parameters to the number of parameters the driver
  // found, and runs it with every parameter NULL.
  TOutcome RunWithNullParameters(const std::string& Sql, SQLSMALLINT& Parameters) {
    Parameters = -1;
    THandle statement(SQL_HANDLE_STMT, FConnection.Get());
    std::u16string text = db::Utf8ToUtf16(Sql);
    if (!SQL_SUCCEEDED(SQLPrepareW(statement.Get(), reinterpret_cast<SQLWCHAR*>(text.data()),
                                   static_cast<SQLINTEGER>(text.size())))) {
      return Diagnostics(SQL_HANDLE_STMT, statement.Get());
    }
    if (!SQL_SUCCEEDED(SQLNumParams(statement.Get(), &Parameters))) {
      return Diagnostics(SQL_HANDLE_STMT, statement.Get());
    }
    std::vector<SQLLEN> nulls(static_cast<std::size_t>(std::max<SQLSMALLINT>(Parameters, 0)),
                              SQL_NULL_DATA);
    char unused[1] = {};
    for (SQLUSMALLINT i = 1; i <= nulls.size(); ++i) {
      // The parameter's own type when the driver can tell it, so that a NULL
      // is no text where the column wants a number.
      SQLSMALLINT type = SQL_VARCHAR;
      SQLULEN size = 1;
      SQLSMALLINT digits = 0;
      SQLSMALLINT nullable = 0;
      if (!SQL_SUCCEEDED(SQLDescribeParam(statement.Get(), i, &type, &size, &digits, &nullable))) {
        type = SQL_VARCHAR;
        size = 1;
        digits = 0;
      }
      if (!SQL_SUCCEEDED(SQLBindParameter(statement.Get(), i, SQL_PARAM_INPUT, SQL_C_CHAR, type,
                                          std::max<SQLULEN>(size, 1), digits, unused, 0,
                                          &nulls[i - 1]))) {
        return Diagnostics(SQL_HANDLE_STMT, statement.Get());
      }
    }
    if (Succeeded(SQLExecute(statement.Get()))) return {};
    return Diagnostics(SQL_HANDLE_STMT, statement.Get());
  }

private:
  THandle FEnvironment;
  THandle FConnection;
};

// The statements of an SQL file of tests/support: each ends with ";" at the
// end of a line; "--" lines are comments.
std::vector<std::string> ScriptStatements(const std::string& Name) {
  std::ifstream in(db_test::SupportFile(Name), std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + Name);
  std::vector<std::string> statements;
  std::string line;
  std::string current;
  while (std::getline(in, line)) {
    if (line.compare(0, 2, "--") == 0) continue;
    current += line + "\n";
    if (!line.empty() && line.back() == ';') {
      statements.push_back(current);
      current.clear();
    }
  }
  return statements;
}

// ---------------------------------------------------------------------------
// The engines.

enum class TEngine { Sqlite, Postgres, MariaDb };

// A database of the test's own on one engine, holding the tables of its
// script, dropped at the end: other tests, also ones running now against the
// same servers, list their databases' tables and must not see these.
class TScratchDatabase {
public:
  virtual ~TScratchDatabase() = default;
  // The connection string for TADOConnection, one for TRawConnection (with
  // the credentials), and the database's name.
  std::string AdoString;
  std::string RawString;
  std::string Name;
  std::string User;
  std::string Password;
};

// Runs a DROP statement on an admin connection when it goes, also when the
// setup that made the database fails half-way.
class TDropAtEnd {
public:
  TDropAtEnd() = default;
  TDropAtEnd(const TDropAtEnd&) = delete;
  TDropAtEnd& operator=(const TDropAtEnd&) = delete;
  ~TDropAtEnd() {
    if (FAdmin) FAdmin->Run(FSql);
  }
  void Set(TRawConnection& Admin, std::string Sql) {
    FAdmin = &Admin;
    FSql = std::move(Sql);
  }
  bool IsSet() const { return FAdmin != nullptr; }

private:
  TRawConnection* FAdmin = nullptr;
  std::string FSql;
};

std::string RunUnique() {
  std::random_device random;
  std::ostringstream text;
  text << ::getpid() << "_" << std::hex << random();
  return text.str();
}

// Runs each statement of Script on Raw; throws naming the failing one.
void RunScript(TRawConnection& Raw, const std::string& Script) {
  for (const std::string& sql : ScriptStatements(Script)) {
    const TOutcome outcome = Raw.Run(sql);
    if (!outcome.Ok) {
      throw std::runtime_error(Script + ": " + outcome.State + " " + outcome.Message + "\n" + sql);
    }
  }
}

class TSqliteScratch : public TScratchDatabase {
public:
  TSqliteScratch() : FDatabase("awkward_double_quotes.sql") {
    AdoString = FDatabase.ConnectionString();
    RawString = "DRIVER=SQLite3;Database=" + FDatabase.Path() + ";NoCreat=1";
    Name = FDatabase.Path();
  }

private:
  db_test::SqliteDatabase FDatabase;
};

class TPostgresScratch : public TScratchDatabase {
public:
  TPostgresScratch() {
    User = Env("SORVANE_PG_USER");
    Password = Env("SORVANE_PG_PASSWORD");
    // A database rather than a schema: the table list of a PostgreSQL
    // connection holds every schema's tables.
    Name = "sorvane_awkward_" + RunUnique();
    FAdmin = std::make_unique<TRawConnection>(db_test::PgAttributes() + Credentials());
    // template0 takes no connections, so that no other session stops the copy.
    const TOutcome made =
        FAdmin->Run("CREATE DATABASE " + Name + " TEMPLATE template0 ENCODING 'UTF8'");
    if (!made.Ok) throw std::runtime_error("CREATE DATABASE: " + made.State + " " + made.Message);
    FDrop.Set(*FAdmin, "DROP DATABASE IF EXISTS " + Name + " WITH (FORCE)");
    const std::string attributes =
        "DRIVER=PostgreSQL Unicode;Servername=" + Env("SORVANE_PG_HOST") +
        ";Port=" + Env("SORVANE_PG_PORT") + ";Database=" + Name;
    AdoString = "Provider=MSDASQL.1;Extended Properties=\"" + attributes + "\"";
    RawString = attributes + Credentials();
    TRawConnection raw(RawString);
    RunScript(raw, "awkward_double_quotes.sql");
  }

private:
  std::string Credentials() const { return ";UID=" + User + ";PWD={" + Password + "}"; }
  std::unique_ptr<TRawConnection> FAdmin;
  TDropAtEnd FDrop;  // after FAdmin: goes first
};

class TMariaDbScratch : public TScratchDatabase {
public:
  TMariaDbScratch() {
    User = Env("SORVANE_MARIADB_USER");
    Password = Env("SORVANE_MARIADB_PASSWORD");
    const std::string base = Env("SORVANE_MARIADB_DATABASE");
    FAdmin = std::make_unique<TRawConnection>(Attributes(base) + Credentials());
    // The test user may make databases named sorvane_scratch_...; each run
    // makes its own.
    Name = "sorvane_scratch_" + std::to_string(::getpid()) + "_" +
           std::to_string(std::random_device()() % 100000);
    const TOutcome made = FAdmin->Run("CREATE DATABASE `" + Name + "` CHARACTER SET utf8mb4");
    if (!made.Ok) throw std::runtime_error("CREATE DATABASE: " + made.State + " " + made.Message);
    FDrop.Set(*FAdmin, "DROP DATABASE IF EXISTS `" + Name + "`");
    AdoString = Attributes(Name);
    RawString = Attributes(Name) + Credentials();
    TRawConnection raw(RawString);
    RunScript(raw, "awkward_mariadb.sql");
  }

private:
  static std::string Attributes(const std::string& Database) {
    return "Driver={MariaDB Unicode};Server=127.0.0.1;Port=" + Env("SORVANE_MARIADB_PORT") +
           ";Database=" + Database;
  }
  std::string Credentials() const { return ";UID=" + User + ";PWD={" + Password + "}"; }
  std::unique_ptr<TRawConnection> FAdmin;
  TDropAtEnd FDrop;  // after FAdmin: goes first
};

// ---------------------------------------------------------------------------
// The shipped SQL formats and how each engine runs them.

// What a format's text is: a whole statement, a list of field names, a
// WHERE clause, or a statement with parameters.
enum class TShape { Statement, FieldList, WhereClause, Parameters };

struct TSqlFormat {
  const char* File;
  TShape Shape;
  char Mark;            // what starts a parameter: '?', ':', '@' or '$'
  bool OnOutputFields;  // one parameter per output field, or else per where field
};

const TSqlFormat kSqlFormats[] = {
    {"01_insert.txt", TShape::Statement, 0, false},
    {"02_select.txt", TShape::Statement, 0, false},
    {"03_update.txt", TShape::Statement, 0, false},
    {"04_delete.txt", TShape::Statement, 0, false},
    {"05_field_list.txt", TShape::FieldList, 0, false},
    {"06_where.txt", TShape::WhereClause, 0, false},
    {"07_insert_question.txt", TShape::Parameters, '?', true},
    // The where fields are output fields too, under the same names.
    {"08_update_colon.txt", TShape::Parameters, ':', true},
    {"09_select_at.txt", TShape::Parameters, '@', false},
    {"10_insert_dollar.txt", TShape::Parameters, '$', true},
};

// The distinct parameter names after Mark in Sql, outside quoted names and
// strings (Quote is the engine's name quote).
std::vector<std::string> ParameterNamesIn(const std::string& Sql, char Mark,
                                          const std::string& Quote) {
  std::vector<std::string> names;
  char inside = 0;
  for (std::size_t i = 0; i < Sql.size(); ++i) {
    const char c = Sql[i];
    if (inside != 0) {
      if (c == inside) inside = 0;
      continue;
    }
    if (c == '\'' || (Quote.size() == 1 && c == Quote[0])) {
      inside = c;
      continue;
    }
    if (c != Mark) continue;
    std::size_t end = i + 1;
    while (end < Sql.size() && std::string(" \n,);").find(Sql[end]) == std::string::npos) ++end;
    const std::string name = Sql.substr(i + 1, end - i - 1);
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    i = end - 1;
  }
  return names;
}

// How an engine runs a statement with parameters.
enum class TParameterWay {
  OdbcPrepare,     // SQLPrepare, every parameter NULL, SQLExecute
  PgPrepare,       // PostgreSQL's PREPARE name AS ...
  AsUserVariable,  // run as it stands: @name is a user variable (NULL)
  SqliteProgram,   // the sqlite3 program, which leaves unbound parameters NULL
  NotApplicable,
};

struct TParameterRule {
  const char* File;
  TParameterWay Way;
  const char* Why;  // for NotApplicable
};

// A name and how the engine's rules write it.
struct TQuotedForm {
  const char* Name;
  const char* Written;
};

struct TEngineCase {
  const char* Label;
  TEngine Engine;
  std::vector<TParameterRule> Parameters;
  std::vector<TQuotedForm> QuotedForms;
  // The field names of the two tables as the driver reports them.
  std::vector<std::string> UserFields;
  std::vector<std::string> OrderFields;
};

std::vector<std::string> UserFields(const std::string& QuoteName) {
  return {"id",       "Version", "select",  "from",     "default",    "rows",
          "table",    "column",  "offset",  "MaxValue", "Signal",     "reply-to",
          "reply_to", "my col",  QuoteName, "顧客名",   "UpdatedInDB"};
}

const std::vector<std::string> kOrderFields = {"order no", "Line",  "key",    "limit",
                                               "desc",     "group", "amount", "注文日"};

const TEngineCase kEngines[] = {
    {"SQLite",
     TEngine::Sqlite,
     // SQLite takes all four kinds of parameter mark, but its ODBC driver
     // counts "?" marks only and refuses a statement with others.
     {{"07_insert_question.txt", TParameterWay::OdbcPrepare, ""},
      {"08_update_colon.txt", TParameterWay::SqliteProgram, ""},
      {"09_select_at.txt", TParameterWay::SqliteProgram, ""},
      {"10_insert_dollar.txt", TParameterWay::SqliteProgram, ""}},
     {{"user", "\"user\""},
      {"order", "\"order\""},
      {"a\"quote", "\"a\"\"quote\""},
      {"reply-to", "\"reply-to\""},
      {"my col", "\"my col\""},
      // A keyword of SQLite's own that its driver leaves out of the keywords
      // it reports; unquoted, it is a syntax error.
      {"limit", "\"limit\""},
      // Unquoted names keep their letter case.
      {"Version", "Version"},
      {"id", "id"},
      {"reply_to", "reply_to"},
      {"顧客名", "顧客名"}},
     UserFields("a\"quote"),
     kOrderFields},
    {"PostgreSQL",
     TEngine::Postgres,
     {{"07_insert_question.txt", TParameterWay::OdbcPrepare, ""},
      {"08_update_colon.txt", TParameterWay::NotApplicable,
       "PostgreSQL has no named parameters; :name is a psql variable"},
      {"09_select_at.txt", TParameterWay::NotApplicable,
       "@ is PostgreSQL's absolute-value operator, not a parameter mark"},
      {"10_insert_dollar.txt", TParameterWay::PgPrepare, ""}},
     // Unquoted names fold to lower case: an upper-case letter needs quotes.
     {{"user", "\"user\""},
      {"order", "\"order\""},
      {"Version", "\"Version\""},
      {"UpdatedInDB", "\"UpdatedInDB\""},
      {"a\"quote", "\"a\"\"quote\""},
      {"reply-to", "\"reply-to\""},
      {"limit", "\"limit\""},
      {"id", "id"},
      {"reply_to", "reply_to"},
      {"顧客名", "顧客名"}},
     UserFields("a\"quote"),
     kOrderFields},
    {"MariaDB",
     TEngine::MariaDb,
     {{"07_insert_question.txt", TParameterWay::OdbcPrepare, ""},
      {"08_update_colon.txt", TParameterWay::NotApplicable, "MariaDB has no :name parameters"},
      {"09_select_at.txt", TParameterWay::AsUserVariable, ""},
      {"10_insert_dollar.txt", TParameterWay::NotApplicable, "MariaDB has no $n parameters"}},
     // Names are compared without letter case; MAXVALUE and SIGNAL are keywords
     // of MariaDB's own, from its driver.
     {{"user", "`user`"},
      {"order", "`order`"},
      {"MaxValue", "`MaxValue`"},
      {"Signal", "`Signal`"},
      {"a`b", "`a``b`"},
      {"reply-to", "`reply-to`"},
      {"my col", "`my col`"},
      {"Version", "Version"},
      {"id", "id"},
      {"reply_to", "reply_to"},
      {"顧客名", "顧客名"}},
     UserFields("a`b"),
     kOrderFields},
};

// The keys of the two tables, in key order.
const std::vector<std::string> kUserKeys = {"id"};
const std::vector<std::string> kOrderKeys = {"order no", "Line"};

// The texts of a run, one per format: split after each line of 58 dashes,
// with the "--" comment lines and the blanks at the ends dropped.
std::vector<std::string> StatementsOf(const std::string& RunText) {
  const std::string dashes(58, '-');
  std::vector<std::string> statements;
  std::string current;
  std::istringstream in(RunText);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line == dashes) {
      const std::size_t first = current.find_first_not_of(" \n");
      const std::size_t last = current.find_last_not_of(" \n");
      statements.push_back(first == std::string::npos ? std::string()
                                                      : current.substr(first, last - first + 1));
      current.clear();
    } else if (line.compare(0, 2, "--") != 0) {
      current += line + "\n";
    }
  }
  EXPECT_EQ(current.find_first_not_of(" \n"), std::string::npos)
      << "text after the last closing line:\n"
      << current;
  return statements;
}

std::string WithoutFinalSemicolon(std::string Sql) {
  while (!Sql.empty() && (Sql.back() == ';' || Sql.back() == '\n' || Sql.back() == ' ')) {
    Sql.pop_back();
  }
  return Sql;
}

// Whether the engine refused only the sample value or the NULL parameters: a
// data exception (class 22) or a broken constraint (class 23). SQLite's
// driver reports a broken constraint as HY000.
bool RefusesOnlyTheValue(TEngine Engine, const TOutcome& Outcome) {
  const std::string state = Outcome.State.substr(0, 2);
  if (state == "22" || state == "23") return true;
  return Engine == TEngine::Sqlite && Outcome.State == "HY000" &&
         Outcome.Message.find("constraint failed") != std::string::npos;
}

// Runs Sql in the sqlite3 program on the database file Path, in a transaction
// that is rolled back.
TOutcome RunInSqliteProgram(const std::string& Path, const std::string& Sql) {
  db_test::TempFolder folder;
  const std::string input = folder / "in.sql";
  const std::string errors = folder / "errors.txt";
  db_test::WriteBytes(input, ".timeout 5000\nBEGIN;\n" + Sql + "\nROLLBACK;\n");
  const std::string command =
      "sqlite3 -bail '" + Path + "' < '" + input + "' > /dev/null 2> '" + errors + "'";
  const int status = std::system(command.c_str());
  TOutcome outcome;
  outcome.Message = test_support::ReadBytes(errors);
  if (status != 0 || !outcome.Message.empty()) {
    outcome.Ok = false;
    outcome.State = "HY000";
  }
  return outcome;
}

class AwkwardNames : public ::testing::TestWithParam<TEngineCase> {
protected:
  void SetUp() override {
    const TEngineCase& engine = GetParam();
    if (engine.Engine == TEngine::Postgres) SORVANE_REQUIRE_POSTGRES();
    if (engine.Engine == TEngine::MariaDb) SORVANE_REQUIRE_MARIADB();
    switch (engine.Engine) {
      case TEngine::Sqlite:
        Scratch = std::make_unique<TSqliteScratch>();
        break;
      case TEngine::Postgres:
        Scratch = std::make_unique<TPostgresScratch>();
        break;
      case TEngine::MariaDb:
        Scratch = std::make_unique<TMariaDbScratch>();
        break;
    }
    Connection.SetConnectionString(Scratch->AdoString);
    Connection.Open(Scratch->User, Scratch->Password);

    // The shipped formats, in the order of the format list.
    const std::string folder = Env("SORVANE_SOURCE_DIR") + "/format/";
    int32_t entries = 0;
    LoadFormatTable(
        folder, [&](const std::string&) { return entries++; },
        [](const std::string& Text) { ADD_FAILURE() << "loading the formats said: " << Text; });
    const std::vector<std::string> files = FormatFileNames(folder);
    for (const TSqlFormat& format : kSqlFormats) {
      const auto at = std::find(files.begin(), files.end(), format.File);
      ASSERT_NE(at, files.end()) << format.File << " is not shipped";
      Entries.push_back(static_cast<int>(at - files.begin()));
    }
  }

  // The connections close before the scratch database is dropped.
  void TearDown() override {
    Connection.Close();
    Scratch.reset();
  }

  std::unique_ptr<TScratchDatabase> Scratch;
  TADOConnection Connection;
  std::vector<int> Entries;  // list position of each of kSqlFormats
};

TEST_P(AwkwardNames, QuotesNamesTheWayTheEngineNeeds) {
  const TNameRules rules = NameRulesOf(Connection);
  const TFormatRec& insert = FormatTable[Entries.at(0)];
  ASSERT_EQ(insert.NameQuote, TNameQuote::On);
  for (const TQuotedForm& form : GetParam().QuotedForms) {
    EXPECT_EQ(WrittenName(insert, rules, form.Name), form.Written) << form.Name;
  }
}

TEST_P(AwkwardNames, EngineAcceptsEveryGeneratedStatement) {
  const TEngineCase& engine = GetParam();
  const TNameRules rules = NameRulesOf(Connection);
  TRawConnection raw(Scratch->RawString);
  raw.SetAutoCommit(false);

  struct TTable {
    const char* Name;
    const std::vector<std::string>& Fields;
    const std::vector<std::string>& Keys;
  };
  const TTable tables[] = {{"user", engine.UserFields, kUserKeys},
                           {"order", engine.OrderFields, kOrderKeys}};
  int prepared = 0;
  int run = 0;
  for (const TTable& table : tables) {
    SCOPED_TRACE(std::string("table ") + table.Name);
    TADOTable fields(Connection);
    fields.SetTableName(table.Name);
    fields.Open();
    std::vector<std::string> names;
    for (const TField& field : fields.FieldList()) names.push_back(field.FieldName);
    ASSERT_EQ(names, table.Fields);
    std::vector<std::string> keys;
    LookUpDriverPrimaryKeys(Connection, table.Name, keys);
    ASSERT_EQ(keys, table.Keys);

    std::vector<std::string> output;
    std::vector<std::string> where;
    for (const TFieldRow& row : MakeFieldRows(fields.FieldList(), keys)) {
      output.push_back(FieldEntry(row));
      if (row.Caption.compare(0, 2, "* ") == 0) where.push_back(FieldEntry(row));
    }
    ASSERT_EQ(where.size(), keys.size());
    fields.Close();

    const std::string text = MakeRunText(
        output, where, Scratch->Name, table.Name, FormatCount,
        [&](int Entry) {
          return std::find(Entries.begin(), Entries.end(), Entry) != Entries.end();
        },
        {}, rules);
    // The ticked formats come out in list order, which is the order of kSqlFormats.
    const std::vector<std::string> statements = StatementsOf(text);
    ASSERT_EQ(statements.size(), std::size(kSqlFormats)) << text;

    for (std::size_t i = 0; i < std::size(kSqlFormats); ++i) {
      const TSqlFormat& format = kSqlFormats[i];
      SCOPED_TRACE(format.File);
      std::string sql = statements[i];
      ASSERT_FALSE(sql.empty());
      TOutcome outcome;
      switch (format.Shape) {
        case TShape::Statement:
          outcome = raw.Run(sql);
          break;
        // The list and the clause are parts of a statement: run in one.
        case TShape::FieldList:
          sql = "SELECT " + sql + " FROM " + rules.Quoted(table.Name);
          outcome = raw.Run(sql);
          break;
        case TShape::WhereClause:
          sql = "SELECT * FROM " + rules.Quoted(table.Name) + " " + sql;
          outcome = raw.Run(sql);
          break;
        case TShape::Parameters: {
          const auto rule = std::find_if(
              engine.Parameters.begin(), engine.Parameters.end(),
              [&](const TParameterRule& r) { return std::string(r.File) == format.File; });
          ASSERT_NE(rule, engine.Parameters.end()) << "no parameter rule";
          // One parameter per field: two fields with one parameter name
          // would be one parameter. Told from the text for named marks.
          const std::size_t expected = format.OnOutputFields ? output.size() : where.size();
          if (format.Mark != '?') {
            EXPECT_EQ(ParameterNamesIn(sql, format.Mark, rules.Quote()).size(), expected) << sql;
          }
          switch (rule->Way) {
            case TParameterWay::NotApplicable:
              EXPECT_STRNE(rule->Why, "") << "say why the engine cannot run it";
              continue;
            case TParameterWay::AsUserVariable:
              outcome = raw.Run(sql);
              break;
            case TParameterWay::SqliteProgram:
              outcome = RunInSqliteProgram(Scratch->Name, sql);
              break;
            case TParameterWay::OdbcPrepare: {
              SQLSMALLINT found = -1;
              outcome = raw.RunWithNullParameters(sql, found);
              if (found >= 0) {
                EXPECT_EQ(static_cast<std::size_t>(found), expected) << sql;
              }
              break;
            }
            case TParameterWay::PgPrepare: {
              const std::string name = "awkward_" + std::to_string(++prepared);
              sql = "PREPARE " + name + " AS " + WithoutFinalSemicolon(sql);
              outcome = raw.Run(sql);
              if (outcome.Ok) {
                EXPECT_EQ(raw.FirstValue("SELECT cardinality(parameter_types) FROM "
                                         "pg_prepared_statements WHERE name = '" +
                                         name + "'"),
                          std::to_string(expected))
                    << sql;
                EXPECT_TRUE(raw.Run("DEALLOCATE " + name).Ok);
              }
              break;
            }
          }
          break;
        }
      }
      ++run;
      if (!outcome.Ok && !RefusesOnlyTheValue(engine.Engine, outcome)) {
        ADD_FAILURE() << engine.Label << " refused the statement of " << format.File << ":\n"
                      << sql << "\n"
                      << outcome.State << " " << outcome.Message;
      }
      const TOutcome rolledBack = raw.Rollback();
      ASSERT_TRUE(rolledBack.Ok) << rolledBack.Message;
    }
  }
  // Every format ran on both tables but the ones the engine cannot take.
  std::size_t notApplicable = 0;
  for (const TParameterRule& rule : engine.Parameters) {
    if (rule.Way == TParameterWay::NotApplicable) ++notApplicable;
  }
  EXPECT_EQ(run, static_cast<int>(2 * (std::size(kSqlFormats) - notApplicable)));
}

// gtest names an engine case by its label.
void PrintTo(const TEngineCase& Engine, std::ostream* Out) {
  *Out << Engine.Label;
}

INSTANTIATE_TEST_SUITE_P(Engines, AwkwardNames, ::testing::ValuesIn(kEngines),
                         [](const ::testing::TestParamInfo<TEngineCase>& Info) {
                           return std::string(Info.param.Label);
                         });

}  // namespace
