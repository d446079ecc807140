// SPDX-License-Identifier: Apache-2.0
// Helpers for the tests that talk to real databases: a temporary folder, the
// servers that script/services started (their connection data comes from the
// environment, the spare PostgreSQL server can be stopped and started), a
// check of the field list's rows, and a recorder of the connection's events.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "ADOConnection.h"
#include "FieldCatalogue.h"
#include "TempFolder.h"

namespace db_test {

using test_support::TempFolder;
using test_support::WriteBytes;

inline std::string Env(const char* Name) {
  const char* value = std::getenv(Name);
  return value ? value : "";
}

// True when the test command started the servers (script/services wrote the env).
inline bool ServicesStarted() {
  return !Env("SORVANE_SERVICES_DIR").empty();
}

// Skips the test when the servers were not started (a run outside script/test);
// fails it when they were started but the variable Name is missing.
#define SORVANE_REQUIRE_SERVICE(Name, What)                                                     \
  do {                                                                                          \
    if (db_test::Env(Name).empty()) {                                                           \
      if (db_test::ServicesStarted()) FAIL() << What << " was started but " Name " is not set"; \
      GTEST_SKIP() << What << " is not running: run the tests through script/test";             \
    }                                                                                           \
  } while (false)

#define SORVANE_REQUIRE_POSTGRES() SORVANE_REQUIRE_SERVICE("SORVANE_PG_PORT", "PostgreSQL")
#define SORVANE_REQUIRE_MARIADB() SORVANE_REQUIRE_SERVICE("SORVANE_MARIADB_PORT", "MariaDB")

// ODBC attributes of the PostgreSQL test database (no credentials).
inline std::string PgAttributes(const std::string& Port = Env("SORVANE_PG_PORT")) {
  return "DRIVER=PostgreSQL Unicode;Servername=" + Env("SORVANE_PG_HOST") + ";Port=" + Port +
         ";Database=" + Env("SORVANE_PG_DATABASE");
}

// The connection string of the direct mode for the PostgreSQL test database.
inline std::string PgDirectString(const std::string& Port = Env("SORVANE_PG_PORT")) {
  return "Provider=MSDASQL.1;Extended Properties=\"" + PgAttributes(Port) + "\"";
}

// The tables of the PostgreSQL test database (pg_schema.sql) in the order they are listed.
inline const std::vector<std::string> kPgTables = {
    "other.elsewhere", "Parts",      "customer_names", "customers",
    "notes",           "odd \"name", "order_lines",    "日本語 テーブル"};

// Every fact that TADOTable reads of Field, on one line, for comparing two
// reads of one table.
inline std::string FactsText(const TField& Field) {
  static const char* const kNullable[] = {"Unknown", "No", "Yes"};
  return Field.FieldName + '|' + std::to_string(Field.DataType) + '|' + std::to_string(Field.Size) +
         '|' + std::to_string(Field.AdoType) + '|' + Field.TypeName + '|' +
         std::to_string(Field.SqlType) + '|' + std::to_string(Field.ColumnSize) + '|' +
         std::to_string(Field.DecimalDigits) + '|' + kNullable[static_cast<int>(Field.Nullable)] +
         '|' + std::to_string(Field.AutoIncrement) + '|' + Field.FirstValue;
}

// Stops and starts the spare PostgreSQL server of script/services; starts it
// again when the test ends early.
class SpareServer {
public:
  SpareServer() = default;
  SpareServer(const SpareServer&) = delete;
  SpareServer& operator=(const SpareServer&) = delete;
  ~SpareServer() {
    if (FStopped) Run("start");
  }
  void Stop() {
    Run("stop");
    FStopped = true;
  }
  void Start() {
    Run("start");
    FStopped = false;
  }

private:
  static void Run(const char* Action) {
    const std::string command = "'" + Env("SORVANE_SOURCE_DIR") + "/script/services' spare-pg '" +
                                Env("SORVANE_SERVICES_DIR") + "' " + Action + " >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }
  bool FStopped = false;
};

// What one row of the field list should show for a field: its name (the
// caption is the name after two blanks), type label and size text.
struct ExpectedFieldRow {
  const char* Name;
  const char* Label;
  const char* Size;
};

// Checks Rows against Expected, row by row; a fatal failure when the counts differ.
inline void ExpectFieldRows(const std::vector<TFieldRow>& Rows,
                            const std::vector<ExpectedFieldRow>& Expected) {
  ASSERT_EQ(Rows.size(), Expected.size());
  for (std::size_t i = 0; i < Rows.size(); ++i) {
    SCOPED_TRACE(Expected[i].Name);
    EXPECT_EQ(Rows[i].Caption, std::string("  ") + Expected[i].Name);
    EXPECT_EQ(Rows[i].TypeLabel, Expected[i].Label);
    EXPECT_EQ(Rows[i].SizeText, Expected[i].Size);
  }
}

// Records the connection's events in order.
struct EventLog {
  std::vector<std::string> Events;

  void Watch(TADOConnection& Connection) {
    Connection.BeforeConnect = [this](TADOConnection& c) {
      Events.push_back(c.Connected() ? "BeforeConnect(open)" : "BeforeConnect");
    };
    Connection.AfterConnect = [this](TADOConnection& c) {
      Events.push_back(c.Connected() ? "AfterConnect" : "AfterConnect(closed)");
    };
    Connection.BeforeDisconnect = [this](TADOConnection& c) {
      Events.push_back(c.Connected() ? "BeforeDisconnect" : "BeforeDisconnect(closed)");
    };
    Connection.AfterDisconnect = [this](TADOConnection& c) {
      Events.push_back(c.Connected() ? "AfterDisconnect(open)" : "AfterDisconnect");
    };
  }
};

// The message of the exception that Call throws; fails the test when it throws none.
template <typename Function>
std::string ErrorOf(Function&& Call) {
  try {
    Call();
  } catch (const std::exception& error) {
    return error.what();
  }
  ADD_FAILURE() << "no error was raised";
  return std::string();
}

}  // namespace db_test
