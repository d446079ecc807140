// SPDX-License-Identifier: Apache-2.0
// SQL Server and Oracle cannot run here: the ODBC strings made from their
// kinds are compared as text, and connecting without their drivers gives an
// error that names the missing driver.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "ADOConnection.h"
#include "AdoConnectionString.h"
#include "ConnectionProfile.h"
#include "DatabaseError.h"
#include "DbTestSupport.h"
#include "OdbcApi.h"

namespace {

// Checks how ADO connection strings turn into ODBC driver strings, with the list of registered
// drivers supplied by the test. Drivers wraps a fixed list of names in a callable, which one test
// hands to MapToOdbc and another installs on a connection. A third test relies on the drivers
// really registered on the machine. No test here needs a database server.
db::TDriverLister Drivers(std::vector<std::string> Names) {
  return [Names] { return Names; };
}

TEST(ProviderDrivers, SqlServerAndOracleKindsBecomeTheseOdbcStrings) {
  const std::string sqlServer =
      MakeConnectionProfile(dkSqlServer, "DBSRV", "sales", "", "").ConnectionString;
  const std::string oracle = MakeConnectionProfile(dkOracle, "ORCL", "", "", "").ConnectionString;
  struct Case {
    std::string ConnectionString;
    std::vector<std::string> Registered;
    std::string User, Password;
    std::string Odbc;
  };
  // A password with a semicolon or a closing brace has to be braced, with the inner brace doubled:
  // p;w}d becomes {p;w}}d}, while pw stays bare. An empty user and password leave out UID and PWD
  // altogether. The Oracle case lists FreeTDS first, so the choice must go by kind and not take
  // the first name.
  const Case cases[] = {
      {sqlServer,
       {"SQLite3", "ODBC Driver 18 for SQL Server"},
       "sa",
       "p;w}d",
       "DRIVER={ODBC Driver 18 for SQL Server};SERVER=DBSRV;DATABASE=sales;UID=sa;PWD={p;w}}d}"},
      {sqlServer,
       {"ODBC Driver 17 for SQL Server", "FreeTDS"},
       "",
       "",
       "DRIVER={ODBC Driver 17 for SQL Server};SERVER=DBSRV;DATABASE=sales"},
      {sqlServer,
       {"FreeTDS"},
       "sa",
       "pw",
       "DRIVER={FreeTDS};SERVER=DBSRV;DATABASE=sales;UID=sa;PWD=pw"},
      {oracle,
       {"FreeTDS", "Oracle 19 ODBC driver"},
       "scott",
       "tiger",
       "DRIVER={Oracle 19 ODBC driver};DBQ=ORCL;UID=scott;PWD=tiger"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Odbc);
    EXPECT_EQ(db::WithCredentials(db::MapToOdbc(c.ConnectionString, Drivers(c.Registered)), c.User,
                                  c.Password),
              c.Odbc);
  }
}

TEST(ProviderDrivers, ConnectingWithoutTheDriverNamesIt) {
  TADOConnection connection;
  db_test::EventLog log;
  log.Watch(connection);
  // Three drivers are registered but none serves SQL Server. The lister has to be in place before
  // Open, which looks for the driver.
  connection.SetDriverLister(Drivers({"PostgreSQL Unicode", "SQLite3", "MDBTools"}));
  connection.SetConnectionString(
      MakeConnectionProfile(dkSqlServer, "DBSRV", "sales", "", "").ConnectionString);
  const std::string message = db_test::ErrorOf([&] { connection.Open("sa", "secret"); });
  for (const char* name : {"ODBC Driver 18 for SQL Server", "ODBC Driver 17 for SQL Server",
                           "FreeTDS", "SQLOLEDB.1"}) {
    EXPECT_NE(message.find(name), std::string::npos) << message;
  }
  EXPECT_EQ(message.find("secret"), std::string::npos);
  EXPECT_FALSE(connection.Connected());
  // The attempt has begun when the driver turns out to be missing, so BeforeConnect runs and
  // AfterConnect does not.
  EXPECT_EQ(log.Events, std::vector<std::string>{"BeforeConnect"});
}

TEST(ProviderDrivers, OracleWithTheRegisteredDriversOfThisMachine) {
  const std::vector<std::string> registered = db::odbc::RegisteredDrivers();
  // Shows that the real list was read; an empty one would pass through the loop below unnoticed.
  EXPECT_NE(std::find(registered.begin(), registered.end(), "SQLite3"), registered.end());
  for (std::string name : registered) {
    // The unsigned char parameter matters: std::tolower is undefined for the negative values a
    // plain char can hold.
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (name.find("oracle") != std::string::npos) GTEST_SKIP() << "an Oracle driver is registered";
  }
  TADOConnection connection;
  connection.SetConnectionString(
      MakeConnectionProfile(dkOracle, "ORCL", "", "", "").ConnectionString);
  const std::string message = db_test::ErrorOf([&] { connection.Open("scott", "tiger"); });
  EXPECT_NE(message.find("Oracle"), std::string::npos) << message;
  EXPECT_NE(message.find("MSDAORA.1"), std::string::npos) << message;
  EXPECT_FALSE(connection.Connected());
}

}  // namespace
