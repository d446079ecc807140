// SPDX-License-Identifier: Apache-2.0
// Connections only read: a database file that is not there is a connection
// error naming its path, and no driver gets to create it, whichever way the
// connection names the file (a connection string, a file DSN, a data source
// of odbc.ini) and whatever the string says of creating.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "ADOConnection.h"
#include "ConnectionProfile.h"
#include "DatabaseError.h"
#include "DbTestSupport.h"

namespace {

using db_test::TempFolder;

TEST(NoFileCreated, AMissingDatabaseFileIsNamedAndNotCreated) {
  TempFolder folder;
  const std::string missing = folder / "typo.db";
  const std::string mdb = folder / "typo.mdb";
  const std::string dsnFile = folder / "typo.dsn";
  db_test::WriteBytes(dsnFile, "[ODBC]\r\nDRIVER=SQLite3\r\nDatabase=" + missing + "\r\n");
  // A data source of the user's odbc.ini, read by the driver manager.
  const std::string userIni = folder / "odbc.ini";
  db_test::WriteBytes(userIni, "[sorvane_typo]\nDriver=SQLite3\nDatabase=" + missing + "\n");
  ::setenv("ODBCINI", userIni.c_str(), 1);

  const struct {
    const char* Way;
    std::string ConnectionString;
    std::string File;
  } cases[] = {
      {"connection string",
       "Provider=MSDASQL.1;Extended Properties=\"DRIVER=SQLite3;Database=" + missing + "\"",
       missing},
      {"creating allowed in the string",
       "Provider=MSDASQL.1;Extended Properties=\"DRIVER=SQLite3;Database=" + missing +
           ";NoCreat=0\"",
       missing},
      {"file DSN", MakeConnectionProfile(dkFileDsn, "", "", "", dsnFile).ConnectionString, missing},
      {"data source",
       MakeConnectionProfile(dkSystemDsn, "sorvane_typo", "", "", "").ConnectionString, missing},
      {"Access file through MDBTools",
       "Provider=MSDASQL.1;Extended Properties=\"DRIVER=MDBTools;DBQ=" + mdb + "\"", mdb},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Way);
    TADOConnection connection;
    connection.SetConnectionString(c.ConnectionString);
    try {
      connection.Open("", "");
      ADD_FAILURE() << "opened " << c.ConnectionString;
    } catch (const EDatabaseError& error) {
      EXPECT_NE(std::string(error.what()).find(c.File), std::string::npos) << error.what();
    }
    EXPECT_FALSE(connection.Connected());
    EXPECT_FALSE(std::filesystem::exists(c.File));
  }
  ::unsetenv("ODBCINI");
}

}  // namespace
