// SPDX-License-Identifier: Apache-2.0
// A run over many PostgreSQL tables reads the column catalogue once, the
// structures a batch at a time, and expands and writes its tables on threads
// of their own: it writes what runs of a few tables write, in the same
// order, and a table the database refuses fails as it does alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ADOConnection.h"
#include "GenProcess.h"
#include "OutputFile.h"
#include "PgScratch.h"
#include "TempFolder.h"

namespace {

using gen_test::Env;
using gen_test::Result;
using gen_test::RunGen;
using gen_test::TPgScratch;

// The tables of the script, made once for the file's tests.
class ManyTables : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    if (Env("SORVANE_PG_PORT").empty()) return;
    Scratch = std::make_unique<TPgScratch>("sorvane_many_tables_", "many_tables_pg.sql");
  }
  static void TearDownTestSuite() { Scratch.reset(); }

  void SetUp() override {
    SORVANE_REQUIRE_POSTGRES();
    Connection.SetConnectionString(Scratch->AdoString);
    Connection.Open(Scratch->User, Env("SORVANE_PG_PASSWORD"));
    Connection.GetTableNames(Tables);
    ASSERT_GE(Tables.size(), 140u);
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
std::unique_ptr<TPgScratch> ManyTables::Scratch;

// sorvane-gen writes the same text for a run over every table (--all) as for
// runs of a few tables, which read each table alone; a refused table then
// ends both with the same message and status.
TEST_F(ManyTables, TheCommandWritesWhatRunsOfFewTablesWrite) {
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

  // Into files, each table's text goes to its own file.
  const test_support::TempFolder folder;
  const std::string output = (folder.Path() / "out").string();
  const Result files = RunGen(Common({"generate", "--all", "--output", output}));
  ASSERT_EQ(files.Status, 0) << files.Err;
  std::string joined;
  for (const std::string& name : names) {
    joined += test_support::ReadBytes(output + "/" + gen::OutputFileName(name));
  }
  EXPECT_TRUE(joined == all.Out) << "the files differ from the standard output";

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
