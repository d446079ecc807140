// SPDX-License-Identifier: Apache-2.0
// A SQLite test database made with the sqlite3 program from an SQL file of
// tests/support, in a temporary folder.
#pragma once

#include <cstdlib>
#include <stdexcept>
#include <string>

#include "DbTestSupport.h"

namespace db_test {

// The file of tests/support named Name.
inline std::string SupportFile(const std::string& Name) {
  return Env("SORVANE_SOURCE_DIR") + "/tests/support/" + Name;
}

class SqliteDatabase {
public:
  // Makes the database from the SQL file of tests/support named Script.
  explicit SqliteDatabase(const std::string& Script) : path_(folder_ / "test.db") {
    const std::string command = "sqlite3 '" + path_ + "' < '" + SupportFile(Script) + "'";
    if (std::system(command.c_str()) != 0) throw std::runtime_error("failed: " + command);
  }
  const std::string& Path() const { return path_; }
  std::string operator/(const std::string& Name) const { return folder_ / Name; }
  // The connection string of the direct mode; NoCreat keeps a wrong path from
  // making a new empty database.
  std::string ConnectionString() const {
    return "Provider=MSDASQL.1;Extended Properties=\"DRIVER=SQLite3;Database=" + path_ +
           ";NoCreat=1\"";
  }

private:
  TempFolder folder_;
  std::string path_;
};

}  // namespace db_test
