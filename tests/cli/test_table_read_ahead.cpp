// SPDX-License-Identifier: Apache-2.0
// A run over many PostgreSQL tables reads their fields ahead on connections
// of its own: each table gets the fields it gets alone, a table the database
// refuses fails as it does alone, and without those connections the run reads
// every table itself. The command line writes the same text either way.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ADOConnection.h"
#include "ADOTable.h"
#include "DatabaseError.h"
#include "GenProcess.h"
#include "PgScratch.h"
#include "TableReadAhead.h"

namespace {

using gen_test::Env;
using gen_test::Result;
using gen_test::RunGen;
using gen_test::TPgScratch;

// The tables of the script, made once for the file's tests.
class ReadAhead : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    if (Env("SORVANE_PG_PORT").empty()) return;
    Scratch = std::make_unique<TPgScratch>("sorvane_read_ahead_", "many_tables_pg.sql");
  }
  static void TearDownTestSuite() { Scratch.reset(); }

  void SetUp() override {
    SORVANE_REQUIRE_POSTGRES();
    Connection.SetConnectionString(Scratch->AdoString);
    Connection.Open(Scratch->User, Env("SORVANE_PG_PASSWORD"));
    Connection.GetTableNames(Tables);
    ASSERT_GE(Tables.size(), 140u);
  }

  void Connect(TADOConnection& Target) const {
    Target.SetConnectionString(Scratch->AdoString);
    Target.Open(Scratch->User, Env("SORVANE_PG_PASSWORD"));
  }

  static std::string FactsText(const std::vector<TField>& Fields) {
    std::string text;
    for (const TField& field : Fields) text += db_test::FactsText(field) + '\n';
    return text;
  }

  std::string Alone(const std::string& Table) {
    TADOTable table(Connection);
    table.SetTableName(Table);
    table.Open();
    return FactsText(table.FieldList());
  }

  // The options before Args: the scratch database and every shipped format.
  static std::vector<std::string> Common(const std::vector<std::string>& Args) {
    std::vector<std::string> all = {"--connect",      Scratch->AdoString,
                                    "--user",         Scratch->User,
                                    "--password-env", "SORVANE_PG_PASSWORD",
                                    "--formats-dir",  Env("SORVANE_SOURCE_DIR") + "/format"};
    // Every shipped format: the copies, upserts and model types choose lines
    // by KEY, so the keys are looked up too.
    for (int format = 1; format <= 30; ++format)
      all.push_back("--format=" + std::to_string(format));
    all.insert(all.end(), Args.begin(), Args.end());
    return all;
  }

  static std::unique_ptr<TPgScratch> Scratch;
  TADOConnection Connection;
  std::vector<std::string> Tables;
};
std::unique_ptr<TPgScratch> ReadAhead::Scratch;

TEST_F(ReadAhead, EveryTableGetsTheFieldsItGetsAlone) {
  TRunCatalogue catalogue;
  catalogue.ReadAll(Connection);
  ASSERT_TRUE(catalogue.Read());
  std::atomic<int> connections{0};
  std::size_t readAhead = 0;
  {
    gen::TTableReadAhead ahead(Tables, catalogue, 16, 3, [&](TADOConnection& Target) {
      ++connections;
      Connect(Target);
    });
    // Every batch lies within reach of the readers: they take them all.
    const std::size_t batches = (Tables.size() + 15) / 16;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (ahead.BatchesTaken() < batches && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(ahead.BatchesTaken(), batches);
    for (std::size_t at = 0; at < Tables.size(); ++at) {
      SCOPED_TRACE(Tables[at]);
      const std::optional<std::vector<TField>> read = ahead.Fields(at);
      ASSERT_TRUE(read.has_value());
      ++readAhead;
      EXPECT_EQ(FactsText(*read), Alone(Tables[at]));
    }
  }
  EXPECT_EQ(connections.load(), 3);
  EXPECT_EQ(readAhead, Tables.size());
}

TEST_F(ReadAhead, WithoutItsConnectionsTheRunReadsEveryTable) {
  TRunCatalogue catalogue;
  catalogue.ReadAll(Connection);
  gen::TTableReadAhead ahead(Tables, catalogue, 16, 2,
                             [](TADOConnection&) { throw EDatabaseError("too many connections"); });
  for (std::size_t at = 0; at < Tables.size(); ++at) EXPECT_FALSE(ahead.Fields(at)) << at;
}

// sorvane-gen writes the same text for a run that reads ahead (--all) as for
// runs of a few tables, which read each table alone; a refused table then
// ends both with the same message and status.
TEST_F(ReadAhead, TheCommandWritesWhatRunsOfFewTablesWrite) {
  const Result all = RunGen(Common({"generate", "--all"}));
  ASSERT_EQ(all.Status, 0) << all.Err;
  // The names as the command lists them, "schema.table" quoted by its rules.
  const Result listed = RunGen(Common({"tables"}));
  ASSERT_EQ(listed.Status, 0) << listed.Err;
  std::vector<std::string> names;
  for (std::size_t from = 0, end; (end = listed.Out.find('\n', from)) != std::string::npos;
       from = end + 1) {
    names.push_back(listed.Out.substr(from, end - from));
  }
  ASSERT_EQ(names.size(), Tables.size());
  std::string pieces;
  for (std::size_t first = 0; first < names.size(); first += 15) {
    std::vector<std::string> args = {"generate", "--"};
    for (std::size_t at = first; at < std::min(first + 15, names.size()); ++at) {
      args.push_back(names[at]);
    }
    const Result piece = RunGen(Common(args));
    ASSERT_EQ(piece.Status, 0) << piece.Err;
    pieces += piece.Out;
  }
  // The texts run to megabytes: a difference is shown where it starts.
  const auto differ = std::mismatch(all.Out.begin(), all.Out.end(), pieces.begin(), pieces.end());
  const std::size_t at = static_cast<std::size_t>(differ.first - all.Out.begin());
  EXPECT_EQ(all.Out.size(), pieces.size());
  EXPECT_EQ(all.Out.substr(at > 300 ? at - 300 : 0, 600),
            pieces.substr(at > 300 ? at - 300 : 0, 600))
      << "the texts differ from byte " << at;

  // A view whose structure query fails while it is planned.
  Scratch->Sql("CREATE VIEW \"plain_70b\" AS SELECT 1 / 0 AS a");
  const Result refusedAll = RunGen(Common({"generate", "--all"}));
  const Result refusedAlone = RunGen(Common({"generate", "plain_70b"}));
  EXPECT_EQ(refusedAll.Status, 2) << refusedAll.Err;
  EXPECT_EQ(refusedAlone.Status, 2) << refusedAlone.Err;
  EXPECT_NE(refusedAlone.Err.find("division by zero"), std::string::npos) << refusedAlone.Err;
  EXPECT_EQ(refusedAll.Err, refusedAlone.Err);
  EXPECT_EQ(refusedAll.Out, "");
  Scratch->Sql("DROP VIEW \"plain_70b\"");
}

}  // namespace
