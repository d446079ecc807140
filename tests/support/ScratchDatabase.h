// SPDX-License-Identifier: Apache-2.0
// A read-write ODBC connection of the tests' own (the data-access layer
// connects read-only), the SQL scripts of tests/support, and a database of a
// test's own on SQLite, PostgreSQL and MariaDB, dropped at the end.
#pragma once

#include <gtest/gtest.h>
#include <locale.h>
#include <sql.h>
#include <sqlext.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "DbTestSupport.h"
#include "OdbcHandle.h"
#include "OdbcText.h"
#include "SqliteTestSupport.h"

namespace scratch_db {

static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "ODBC's wide characters are UTF-16");

// How one call ended: its first diagnostic record's state and native code,
// and the messages of all records.
struct TOutcome {
  bool Ok = true;
  std::string State;
  SQLINTEGER Native = 0;
  std::string Message;
};

inline std::string Narrow(const SQLWCHAR* Text, std::size_t Capacity) {
  // Some drivers report a length that does not match what they wrote: up to the NUL.
  std::size_t length = 0;
  while (length < Capacity && Text[length] != 0) ++length;
  try {
    return db::Utf16ToUtf8(reinterpret_cast<const char16_t*>(Text), length);
  } catch (const std::exception&) {
    return "(text that is not UTF-16)";
  }
}

inline TOutcome Diagnostics(SQLSMALLINT Type, SQLHANDLE Handle) {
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
inline bool Succeeded(SQLRETURN Rc) {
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
    FConnection = db::odbc::THandle(SQL_HANDLE_DBC, FEnvironment.Get());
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
    db::odbc::THandle statement(SQL_HANDLE_STMT, FConnection.Get());
    return Execute(statement, Sql);
  }

  // The first column of the first row of the query Sql, as text; empty when
  // the query fails or gives no row or NULL.
  std::string FirstValue(const std::string& Sql) {
    db::odbc::THandle statement(SQL_HANDLE_STMT, FConnection.Get());
    if (!Execute(statement, Sql).Ok || !SQL_SUCCEEDED(SQLFetch(statement.Get()))) {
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

  // SQLDescribeCol's nullable output for each column of Sql's result set;
  // throws with the driver's message when Sql fails.
  std::vector<SQLSMALLINT> DescribedNullability(const std::string& Sql) {
    db::odbc::THandle statement(SQL_HANDLE_STMT, FConnection.Get());
    const TOutcome outcome = Execute(statement, Sql);
    if (!outcome.Ok) {
      throw std::runtime_error(outcome.State + " " + outcome.Message + "\n" + Sql);
    }
    SQLSMALLINT columns = 0;
    SQLNumResultCols(statement.Get(), &columns);
    std::vector<SQLSMALLINT> result;
    for (SQLUSMALLINT column = 1; column <= columns; ++column) {
      SQLWCHAR name[256] = {};
      SQLSMALLINT length = 0;
      SQLSMALLINT type = 0;
      SQLULEN size = 0;
      SQLSMALLINT digits = 0;
      SQLSMALLINT nullable = -1;
      SQLDescribeColW(statement.Get(), column, name, 255, &length, &type, &size, &digits,
                      &nullable);
      result.push_back(nullable);
    }
    return result;
  }

  // Prepares Sql, sets Parameters to the number of parameters the driver
  // found, and runs it with every parameter NULL.
  TOutcome RunWithNullParameters(const std::string& Sql, SQLSMALLINT& Parameters) {
    Parameters = -1;
    db::odbc::THandle statement(SQL_HANDLE_STMT, FConnection.Get());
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
  static TOutcome Execute(const db::odbc::THandle& Statement, const std::string& Sql) {
    std::u16string text = db::Utf8ToUtf16(Sql);
    const SQLRETURN rc = SQLExecDirectW(Statement.Get(), reinterpret_cast<SQLWCHAR*>(text.data()),
                                        static_cast<SQLINTEGER>(text.size()));
    if (Succeeded(rc)) return {};
    return Diagnostics(SQL_HANDLE_STMT, Statement.Get());
  }

  db::odbc::THandle FEnvironment;
  db::odbc::THandle FConnection;
};

// The statements of an SQL file of tests/support: each ends with ";" at the
// end of a line; "--" lines are comments.
inline std::vector<std::string> ScriptStatements(const std::string& Name) {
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

// Runs each statement of Script on Raw; throws naming the failing one.
inline void RunScript(TRawConnection& Raw, const std::string& Script) {
  for (const std::string& sql : ScriptStatements(Script)) {
    const TOutcome outcome = Raw.Run(sql);
    if (!outcome.Ok) {
      throw std::runtime_error(Script + ": " + outcome.State + " " + outcome.Message + "\n" + sql);
    }
  }
}

// Different for each run, also for runs at the same time: for database names.
inline std::string RunUnique() {
  std::random_device random;
  std::ostringstream text;
  text << ::getpid() << "_" << std::hex << random();
  return text.str();
}

// Runs a DROP statement on an admin connection when it goes, also when the
// setup that made the database fails half-way; a failed drop fails the test
// when Set was told to report it.
class TDropAtEnd {
public:
  TDropAtEnd() = default;
  TDropAtEnd(const TDropAtEnd&) = delete;
  TDropAtEnd& operator=(const TDropAtEnd&) = delete;
  ~TDropAtEnd() {
    if (!FAdmin) return;
    const TOutcome outcome = FAdmin->Run(FSql);
    if (FReport && !outcome.Ok) {
      ADD_FAILURE() << outcome.State << " " << outcome.Message << "\n" << FSql;
    }
  }
  void Set(TRawConnection& Admin, std::string Sql, bool ReportFailure = false) {
    FAdmin = &Admin;
    FSql = std::move(Sql);
    FReport = ReportFailure;
  }
  bool IsSet() const { return FAdmin != nullptr; }

private:
  TRawConnection* FAdmin = nullptr;
  std::string FSql;
  bool FReport = false;
};

// A database of a test's own on one engine, holding the tables of its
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

// How a server's scratch database is made: the start of its name, the script
// of tests/support that fills it, and whether a failed drop fails the test.
struct TScratchSetup {
  std::string NamePrefix;
  std::string Script;
  bool ReportDropFailure = false;
};

class TSqliteScratch : public TScratchDatabase {
public:
  explicit TSqliteScratch(const std::string& Script) : FDatabase(Script) {
    AdoString = FDatabase.ConnectionString();
    RawString = "DRIVER=SQLite3;Database=" + FDatabase.Path() + ";NoCreat=1";
    Name = FDatabase.Path();
  }

private:
  db_test::SqliteDatabase FDatabase;
};

// A database rather than a schema: the table list of a PostgreSQL connection
// holds every schema's tables.
class TPostgresScratch : public TScratchDatabase {
public:
  explicit TPostgresScratch(const TScratchSetup& Setup) {
    User = db_test::Env("SORVANE_PG_USER");
    Password = db_test::Env("SORVANE_PG_PASSWORD");
    Name = Setup.NamePrefix + RunUnique();
    FAdmin = std::make_unique<TRawConnection>(db_test::PgAttributes() + Credentials());
    // template0 takes no connections, so that no other session stops the copy.
    const TOutcome made =
        FAdmin->Run("CREATE DATABASE " + Name + " TEMPLATE template0 ENCODING 'UTF8'");
    if (!made.Ok) throw std::runtime_error("CREATE DATABASE: " + made.State + " " + made.Message);
    FDrop.Set(*FAdmin, "DROP DATABASE IF EXISTS " + Name + " WITH (FORCE)",
              Setup.ReportDropFailure);
    const std::string attributes =
        "DRIVER=PostgreSQL Unicode;Servername=" + db_test::Env("SORVANE_PG_HOST") +
        ";Port=" + db_test::Env("SORVANE_PG_PORT") + ";Database=" + Name;
    AdoString = "Provider=MSDASQL.1;Extended Properties=\"" + attributes + "\"";
    RawString = attributes + Credentials();
    TRawConnection raw(RawString);
    RunScript(raw, Setup.Script);
  }

private:
  std::string Credentials() const { return ";UID=" + User + ";PWD={" + Password + "}"; }
  std::unique_ptr<TRawConnection> FAdmin;
  TDropAtEnd FDrop;  // after FAdmin: goes first
};

// The test user may make databases named sorvane_scratch_...: NamePrefix
// starts so.
class TMariaDbScratch : public TScratchDatabase {
public:
  explicit TMariaDbScratch(const TScratchSetup& Setup) {
    User = db_test::Env("SORVANE_MARIADB_USER");
    Password = db_test::Env("SORVANE_MARIADB_PASSWORD");
    FAdmin = std::make_unique<TRawConnection>(Attributes(db_test::Env("SORVANE_MARIADB_DATABASE")) +
                                              Credentials());
    Name = Setup.NamePrefix + RunUnique();
    const TOutcome made = FAdmin->Run("CREATE DATABASE `" + Name + "` CHARACTER SET utf8mb4");
    if (!made.Ok) throw std::runtime_error("CREATE DATABASE: " + made.State + " " + made.Message);
    FDrop.Set(*FAdmin, "DROP DATABASE IF EXISTS `" + Name + "`", Setup.ReportDropFailure);
    AdoString = Attributes(Name);
    RawString = Attributes(Name) + Credentials();
    TRawConnection raw(RawString);
    RunScript(raw, Setup.Script);
  }

private:
  static std::string Attributes(const std::string& Database) {
    return "Driver={MariaDB Unicode};Server=127.0.0.1;Port=" +
           db_test::Env("SORVANE_MARIADB_PORT") + ";Database=" + Database;
  }
  std::string Credentials() const { return ";UID=" + User + ";PWD={" + Password + "}"; }
  std::unique_ptr<TRawConnection> FAdmin;
  TDropAtEnd FDrop;  // after FAdmin: goes first
};

}  // namespace scratch_db
