// SPDX-License-Identifier: Apache-2.0
// A PostgreSQL database of a test's own, made from a script of tests/support
// and dropped at the end, through the psql program: the command line's tests
// reach the server as a user's shell does, without ODBC headers of their own.
#pragma once

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "GenProcess.h"

namespace gen_test {

class TPgScratch {
public:
  TPgScratch(const std::string& Prefix, const std::string& Script)
      : Name(Prefix + std::to_string(::getpid()) + "_" +
             std::to_string(std::chrono::steady_clock::now().time_since_epoch().count())) {
    // psql takes the password from its environment, never from its arguments.
    ::setenv("PGPASSWORD", Env("SORVANE_PG_PASSWORD").c_str(), 1);
    Psql("postgres",
         "-c " + Quoted("CREATE DATABASE " + Name + " TEMPLATE template0 ENCODING 'UTF8'"));
    Run("-f " + Quoted(Env("SORVANE_SOURCE_DIR") + "/tests/support/" + Script));
    AdoString = "Provider=MSDASQL.1;Extended Properties=\"DRIVER=PostgreSQL Unicode;Servername=" +
                Env("SORVANE_PG_HOST") + ";Port=" + Env("SORVANE_PG_PORT") + ";Database=" + Name +
                "\"";
  }
  ~TPgScratch() {
    try {
      Psql("postgres", "-c " + Quoted("DROP DATABASE IF EXISTS " + Name + " WITH (FORCE)"));
    } catch (const std::exception&) {
      // A database left behind carries the test's prefix and process number.
    }
  }
  TPgScratch(const TPgScratch&) = delete;
  TPgScratch& operator=(const TPgScratch&) = delete;

  // Runs psql on the scratch database with Arguments (-c SQL or -f FILE).
  void Run(const std::string& Arguments) const { Psql(Name, Arguments); }
  // Runs one statement on the scratch database.
  void Sql(const std::string& Statement) const { Run("-c " + Quoted(Statement)); }

  const std::string Name;
  std::string AdoString;  // for --connect
  const std::string User = Env("SORVANE_PG_USER");

private:
  static void Psql(const std::string& Database, const std::string& Arguments) {
    const std::string command =
        "psql -X -q -v ON_ERROR_STOP=1 -h " + Quoted(Env("SORVANE_PG_HOST")) + " -p " +
        Quoted(Env("SORVANE_PG_PORT")) + " -U " + Quoted(Env("SORVANE_PG_USER")) + " -d " +
        Quoted(Database) + " " + Arguments + " >/dev/null";
    if (std::system(command.c_str()) != 0) throw std::runtime_error("psql failed: " + Arguments);
  }
};

}  // namespace gen_test
