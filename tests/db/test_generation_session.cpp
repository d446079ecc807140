// SPDX-License-Identifier: Apache-2.0
// The generation session without a window or a process: connected to a real
// SQLite database, it describes tables with awkward names (keywords, upper
// case, a blank, the quote character, Japanese) by each key policy, makes a
// run's inputs from flags and writes the text of the shipped formats, which
// is what sorvane-gen generate writes for the same table and flags.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "ADOConnection.h"
#include "ADOQuery.h"
#include "ADOTable.h"
#include "ConnectionProfile.h"
#include "DatabaseError.h"
#include "DbTestSupport.h"
#include "GenerationSession.h"
#include "SqliteTestSupport.h"
#include "TemplateTestSupport.h"
#include "UnitMkSql.h"

namespace {

std::string Quoted(const std::string& Text) {
  std::string out = "'";
  for (char c : Text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

class GenerationSession : public ::testing::Test {
protected:
  void SetUp() override {
    TConnectionInputs inputs;
    inputs.ProfileMode = false;
    inputs.ConnectText = Database.ConnectionString();
    ASSERT_TRUE(Session.Connect(MakeConnection(inputs), "", "", false));
  }

  // The caption, entry and key fact of each field of Fields.
  static std::vector<std::vector<std::string>> Seen(const std::vector<TDescribedField>& Fields) {
    std::vector<std::vector<std::string>> seen;
    for (const TDescribedField& field : Fields) {
      seen.push_back({field.Row.Caption, field.Entry, field.Facts.Key ? "key" : ""});
    }
    return seen;
  }

  // sorvane-gen generate's standard output for Args on the same database.
  std::string CommandText(const std::vector<std::string>& Args) const {
    std::string command = "exec " + Quoted(SORVANE_GEN) + " --connect " +
                          Quoted(Database.ConnectionString()) + " --formats-dir " +
                          Quoted(template_test::SourceDir() + "/format") + " generate";
    for (const std::string& arg : Args) command += " " + Quoted(arg);
    const std::string out = Home / "out";
    command = "HOME=" + Quoted(Home.Path()) +
              "; export HOME; unset XDG_CONFIG_HOME XDG_DATA_HOME; " + command + " </dev/null >" +
              Quoted(out) + " 2>" + Quoted(Home / "err");
    EXPECT_EQ(std::system(("/bin/sh -c " + Quoted(command)).c_str()), 0)
        << test_support::ReadBytes(Home / "err");
    return test_support::ReadBytes(out);
  }

  db_test::SqliteDatabase Database{"awkward_double_quotes.sql"};
  test_support::TempFolder Home;
  TADOConnection Connection;
  TADOTable Table{Connection};
  TADOQuery Query{Connection};
  TGenerationSession Session{Connection, Table, Query};
};

TEST_F(GenerationSession, DescribesATableByEachKeyPolicy) {
  const std::vector<std::vector<std::string>> keyed = {
      {"* order no", " order no", "key"}, {"* Line", " Line", "key"},  {"  key", "*key", ""},
      {"  limit", " limit", ""},          {"  desc", "*desc", ""},     {"  group", " group", ""},
      {"  amount", " amount", ""},        {"  注文日", "*注文日", ""},
  };
  // The facts' Key is the table's primary key whatever the marks show.
  std::vector<std::vector<std::string>> unmarked = keyed;
  for (std::vector<std::string>& field : unmarked) field[0].replace(0, 2, "  ");
  std::vector<std::vector<std::string>> plain = unmarked;
  for (std::vector<std::string>& field : plain) field[2].clear();
  const struct {
    const char* What;
    TKeyPolicy Policy;
    std::optional<int> Kind;
    const std::vector<std::vector<std::string>>& Expected;
  } cases[] = {
      // The window: no lookup for a kind other than SQL Server's, none chosen included.
      {"window, kind 4", kWindowKeys, 4, unmarked},
      {"window, no kind chosen", kWindowKeys, -1, unmarked},
      // sorvane-gen fields: a connection string without a kind asks the driver.
      {"fields, no kind", kFieldListKeys, std::nullopt, keyed},
      {"fields, kind 3", kFieldListKeys, 3, unmarked},
      {"fields, kind 5", kFieldListKeys, 5, unmarked},
      {"--where-keys, kind 4", kWhereKeys, 4, keyed},
      {"--where-keys, no kind", kWhereKeys, std::nullopt, keyed},
      {"generate, formats with ###KEY#", kGenerateKeys, 4, unmarked},
      {"generate, formats without", kNoKeys, std::nullopt, plain},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    EXPECT_EQ(Seen(Session.DescribeTable("order", c.Policy, c.Kind)), c.Expected);
    EXPECT_EQ(Session.TableName(), "order");
  }

  // The SQL Server kind runs sp_pkeys, which SQLite does not have: the
  // description fails, and the table name is already the new one.
  EXPECT_THROW(Session.DescribeTable("user", kWindowKeys, 0), EDatabaseError);
  EXPECT_EQ(Session.TableName(), "user");
}

TEST_F(GenerationSession, WritesWhatTheCommandWritesForTheSameFlags) {
  const std::vector<std::string> files = template_test::LoadShippedFormats();
  ASSERT_FALSE(files.empty());
  const int entries = static_cast<int>(files.size());
  std::vector<std::string> every;
  for (int i = 1; i <= entries; ++i) every.push_back("--format=" + std::to_string(i));

  struct Run {
    std::string Table;
    TKeyPolicy Policy;
    bool KeysAreWhere;               // --where-keys
    std::vector<std::string> Skip;   // output flag off
    std::vector<std::string> Where;  // where flag on, and the keys with kWhereKeys
    std::vector<std::string> Options;
  };
  const Run runs[] = {
      // The shipped copies and upserts choose lines by KEY: the command looks
      // the keys up without --where-keys too, and they stay no where fields.
      {"user",
       kGenerateKeys,
       false,
       {"my col", "Version"},
       {"a\"quote", "顧客名", "select"},
       {"--skip", "my col", "--skip=Version", "--where", "a\"quote", "--where=顧客名", "--where",
        "select"}},
      {"order", kWhereKeys, true, {"desc"}, {}, {"--where-keys", "--skip", "desc"}},
  };
  for (const Run& run : runs) {
    SCOPED_TRACE(run.Table);
    const std::vector<TDescribedField> fields = Session.DescribeTable(run.Table, run.Policy, {});
    std::vector<TFieldFlags> flags;
    for (const TDescribedField& field : fields) {
      const auto named = [&field](const std::vector<std::string>& Names) {
        return std::find(Names.begin(), Names.end(), field.Name()) != Names.end();
      };
      flags.push_back(
          {!named(run.Skip), named(run.Where) || (run.KeysAreWhere && field.Facts.Key)});
    }
    const TRunInputs inputs = Session.RunInputs(fields, flags);
    EXPECT_EQ(inputs.TableName, run.Table);
    EXPECT_EQ(inputs.OutputFields.size() + run.Skip.size(), fields.size());
    EXPECT_EQ(inputs.OutputFacts.size(), inputs.OutputFields.size());
    std::vector<int> after;
    const std::string text = Session.RunText(
        inputs, entries, [](int) { return true; }, [&after](int Entry) { after.push_back(Entry); });
    EXPECT_EQ(after.size(), files.size());

    std::vector<std::string> args = {run.Table};
    args.insert(args.end(), run.Options.begin(), run.Options.end());
    args.insert(args.end(), every.begin(), every.end());
    EXPECT_EQ(text, CommandText(args));
  }

  // Where fields chosen one by one: the quote character doubled inside the
  // engine's quotes, the Japanese name plain, as SQLite takes it.
  std::vector<TFieldChoice> chosen;
  for (const TDescribedField& field : Session.DescribeTable("user", kNoKeys, {})) {
    const bool where = field.Name() == "a\"quote" || field.Name() == "顧客名";
    chosen.push_back({field.Entry, field.Facts, {false, where}});
  }
  const int whereEntry =
      static_cast<int>(std::find(files.begin(), files.end(), "06_where.txt") - files.begin());
  ASSERT_LT(whereEntry, entries);
  EXPECT_EQ(Session.RunText(Session.RunInputs(chosen), entries,
                            [whereEntry](int Entry) { return Entry == whereEntry; }),
            "WHERE \"a\"\"quote\" = 0\r\n AND 顧客名 = '0'\r\n" + std::string(58, '-') + "\r\n");
}

}  // namespace
