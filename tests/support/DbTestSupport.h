// Helpers for the tests that talk to real databases: a temporary folder, the
// servers that script/services started (their connection data comes from the
// environment), and a recorder of the connection's events.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "ADOConnection.h"

namespace db_test {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempFolder {
public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "sorvane-db.XXXXXX").string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (::mkdtemp(name.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = name.data();
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  ~TempFolder() {
    std::error_code error;
    std::filesystem::remove_all(path_, error);
  }
  std::string operator/(const std::string& Name) const { return (path_ / Name).string(); }

private:
  std::filesystem::path path_;
};

inline void WriteBytes(const std::string& Path, const std::string& Bytes) {
  std::ofstream out(Path, std::ios::binary | std::ios::trunc);
  out << Bytes;
  if (!out) throw std::runtime_error("cannot write " + Path);
}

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
