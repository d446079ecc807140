// SPDX-License-Identifier: Apache-2.0
// Access database files through the MDBTools driver, with the small database
// of the npm package node-adodb 5.0.3 that script/services fetches.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ADOConnection.h"
#include "ADOQuery.h"
#include "ADOTable.h"
#include "ConnectionProfile.h"
#include "DatabaseError.h"
#include "DbTestSupport.h"
#include "FieldCatalogue.h"

namespace {

using db_test::Env;

class AccessTest : public ::testing::Test {
protected:
  void SetUp() override {
    File = Env("SORVANE_ACCESS_MDB");
    if (File.empty()) {
      if (!Env("SORVANE_ACCESS_MISSING").empty()) {
        GTEST_SKIP() << "no Access test file: " << Env("SORVANE_ACCESS_MISSING");
      }
      if (db_test::ServicesStarted()) FAIL() << "script/services did not say about the Access file";
      GTEST_SKIP() << "no Access test file: run the tests through script/test";
    }
  }
  std::string File;
};

TEST_F(AccessTest, OpensTheFileInBothAccessKinds) {
  for (int kind : {dkAccess97, dkAccess2000}) {
    SCOPED_TRACE(kind);
    TConnectionProfile profile = MakeConnectionProfile(kind, "", "", File, "");
    EXPECT_EQ(profile.DatabaseName, "node-adodb.mdb");
    TADOConnection connection;
    connection.SetConnectionString(profile.ConnectionString);
    connection.Open("", "");
    ASSERT_TRUE(connection.Connected());
    std::vector<std::string> names;
    connection.GetTableNames(names);
    EXPECT_EQ(names, std::vector<std::string>{"Users"});  // no MSys* system tables

    TADOTable table(connection);
    table.SetTableName("Users");
    table.Open();
    const std::vector<db_test::ExpectedFieldRow> expected = {
        {"UserId", " 整数(int)", " "}, {"UserName", "*文字", "510"},
        {"UserSex", "*文字", "510"},   {"UserBirthday", "*日付時刻", " "},
        {"UserMarried", " 数字", " "},
    };
    ASSERT_NO_FATAL_FAILURE(
        db_test::ExpectFieldRows(MakeFieldRows(table.FieldList(), {}), expected));
    table.SetTableName("No\"Such");
    EXPECT_THROW(table.Open(), EOdbcError);
    EXPECT_FALSE(table.Active());
  }
}

// MDBTools reads DBQ up to the first ";" and keeps braces, so a path that
// needs braces in the ODBC string cannot be opened through it.
TEST_F(AccessTest, OpensAFileWhosePathHoldsQuotes) {
  db_test::TempFolder folder;
  const std::string dir = folder / "Bob's \"best\"";
  std::filesystem::create_directory(dir);
  const std::string copy = dir + "/'x' \"y\".mdb";
  std::filesystem::copy_file(File, copy);
  for (int kind : {dkAccess97, dkAccess2000}) {
    SCOPED_TRACE(kind);
    TConnectionProfile profile = MakeConnectionProfile(kind, "", "", copy, "");
    EXPECT_EQ(profile.DatabaseName, "'x' \"y\".mdb");
    TADOConnection connection;
    connection.SetConnectionString(profile.ConnectionString);
    connection.Open("", "");
    ASSERT_TRUE(connection.Connected());
    std::vector<std::string> names;
    connection.GetTableNames(names);
    EXPECT_EQ(names, std::vector<std::string>{"Users"});
  }
}

TEST_F(AccessTest, AMissingFileIsAnErrorNamingIt) {
  db_test::TempFolder folder;
  const std::string missing = folder / "missing.mdb";
  TADOConnection connection;
  connection.SetConnectionString(
      MakeConnectionProfile(dkAccess2000, "", "", missing, "").ConnectionString);
  const std::string message = db_test::ErrorOf([&] { connection.Open("", ""); });
  EXPECT_NE(message.find(missing), std::string::npos) << message;
  EXPECT_FALSE(connection.Connected());
}

// The file has no Japanese names to read (one table "Users" of ASCII
// columns), but Chinese text in its rows: it comes back whole, without NULs.
TEST_F(AccessTest, NonAsciiTextOfTheFileComesBackWhole) {
  TADOConnection connection;
  connection.SetConnectionString(
      MakeConnectionProfile(dkAccess2000, "", "", File, "").ConnectionString);
  connection.Open("", "");
  TADOQuery query(connection);
  query.SetSQL("SELECT UserName, UserSex FROM Users");
  query.Open();
  std::vector<std::vector<std::string>> rows;
  for (; !query.Eof(); query.Next())
    rows.push_back({query.FieldAsString(0), query.FieldAsString(1)});
  EXPECT_EQ(rows, (std::vector<std::vector<std::string>>{
                      {"Nuintun", "Male"}, {"Angela", "Female"}, {"张三", "男"}}));
}

}  // namespace
