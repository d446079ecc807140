// SPDX-License-Identifier: Apache-2.0
// The PostgreSQL table list read from the engine's catalogue against the one
// the driver's SQLTables gives, on a database of the test's own: tables of
// several schemas, names that need quotes, every kind of relation, names the
// driver takes for system tables and a temporary table of another session;
// and the driver's options that change its list keep the driver's list.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ADOConnection.h"
#include "ConnectionProfile.h"
#include "DbTestSupport.h"
#include "ScratchDatabase.h"

namespace {

using db_test::Env;
using scratch_db::TPostgresScratch;
using scratch_db::TRawConnection;
using Listing = TADOConnection::TTableListing;

class PgTableListTest : public ::testing::Test {
protected:
  void SetUp() override {
    SORVANE_REQUIRE_POSTGRES();
    Scratch = std::make_unique<TPostgresScratch>(
        scratch_db::TScratchSetup{"sorvane_table_list_", "pg_schemas.sql"});
    TRawConnection raw(Scratch->RawString);
    scratch_db::RunScript(raw, "awkward_double_quotes.sql");
    scratch_db::RunScript(raw, "pg_table_kinds.sql");
  }

  // The connection string of the scratch database with Extra among the
  // driver's attributes.
  std::string WithAttributes(const std::string& Extra) const {
    std::string text = Scratch->AdoString;
    text.insert(text.size() - 1, ";" + Extra);
    return text;
  }

  std::vector<std::string> Through(TADOConnection& Connection, Listing Way) const {
    std::vector<std::string> names;
    Connection.GetTableNamesThrough(Way, names);
    return names;
  }

  std::unique_ptr<TPostgresScratch> Scratch;
};

bool Has(const std::vector<std::string>& Names, const std::string& Name) {
  return std::find(Names.begin(), Names.end(), Name) != Names.end();
}

TEST_F(PgTableListTest, TheCatalogueGivesTheDriversListInItsOrder) {
  // A temporary table of another session lives in a pg_temp_ schema.
  TRawConnection other(Scratch->RawString);
  ASSERT_TRUE(other.Run("CREATE TEMP TABLE temp_list (id integer)").Ok);

  TADOConnection connection;
  connection.SetConnectionString(Scratch->AdoString);
  connection.Open(Scratch->User, Scratch->Password);
  EXPECT_EQ(connection.TableListing(), Listing::Catalogue);
  std::vector<std::string> names;
  connection.GetTableNames(names);
  const std::vector<std::string> driver = Through(connection, Listing::Driver);
  EXPECT_EQ(names, driver);
  EXPECT_EQ(Through(connection, Listing::Catalogue), driver);

  // What the list keeps and leaves out, so that the sameness says something.
  for (const char* kept :
       {"measures", "measures_2024", "customer_view", "nc.\"Odd View\"", "DD_upper", "Dd_mixed",
        "dd_dictionary", "dd_view", "\"PG_TOASTED\".kept", "plain", "nc.customers",
        "public.customers", "\"Sales Dept\".\"Orders\"", "user", "order"}) {
    EXPECT_TRUE(Has(names, kept)) << kept;
  }
  for (const char* left :
       {"customer_count", "far_table", "a_sequence", "plain_index", "a_pair",
        "\"PG_Temp_9\".hidden", "\"Information_Schema\".hidden_too", "temp_list"}) {
    EXPECT_FALSE(Has(names, left)) << left;
  }
  for (const std::string& name : names) {
    EXPECT_EQ(name.find("hidden"), std::string::npos) << name;
    EXPECT_EQ(name.find("temp_list"), std::string::npos) << name;
  }

  // Names that need quotes come as the driver's list quotes them with the
  // engine's name rules too.
  const TNeedsQuotes upperCase = [](std::string_view Part) {
    return std::any_of(Part.begin(), Part.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
  };
  std::vector<std::string> ruled;
  std::vector<std::string> ruledByDriver;
  connection.GetTableNames(ruled, upperCase);
  connection.GetTableNamesThrough(Listing::Driver, ruledByDriver, upperCase);
  EXPECT_EQ(ruled, ruledByDriver);
}

TEST_F(PgTableListTest, TheDriversOptionsForItsListKeepTheDriversList) {
  db_test::TempFolder folder;
  const std::string dsn = folder / "options.dsn";
  std::string attributes = Scratch->AdoString.substr(Scratch->AdoString.find('"') + 1);
  attributes.pop_back();
  db_test::WriteBytes(dsn, "[ODBC]\r\n" + attributes + ";ShowSystemTables=1\r\n");

  struct Case {
    const char* Name;
    std::string ConnectionString;
    bool Differs;  // whether the driver's list differs from the catalogue's here
  };
  const Case cases[] = {
      {"ShowSystemTables", WithAttributes("ShowSystemTables=1"), true},
      {"A5", WithAttributes("a5=1"), true},
      {"ExtraSysTablePrefixes", WithAttributes("ExtraSysTablePrefixes=dd_;"), true},
      {"C2", WithAttributes("C2=dd_"), true},
      {"AB (AccessibleOnly)", WithAttributes("AB=10"), false},
      {"CX", WithAttributes("CX=1c502"), false},
      {"file DSN", MakeConnectionProfile(dkFileDsn, "", "", "", dsn).ConnectionString, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TADOConnection connection;
    connection.SetConnectionString(c.ConnectionString);
    connection.Open(Scratch->User, Scratch->Password);
    EXPECT_EQ(connection.TableListing(), Listing::Driver);
    std::vector<std::string> names;
    connection.GetTableNames(names);
    EXPECT_EQ(names, Through(connection, Listing::Driver));
    if (c.Differs) {
      EXPECT_NE(names, Through(connection, Listing::Catalogue));
    }
  }
}

}  // namespace
