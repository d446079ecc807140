// SPDX-License-Identifier: Apache-2.0
// The shipped CREATE TABLE copies (24 to 26) and UPSERTs (27 to 29), made by
// sorvane-gen for tables with awkward names (keywords, upper case, blanks,
// quotes, "-", Japanese, a leading digit), a column of every common type, a
// composite key, no key, every column in the key, an auto-increment key, and
// on SQLite for the sample shop. Each copy is run on its engine and must have
// the facts of the original as `sorvane-gen fields --long` prints them: names,
// types, sizes, nullability, key and auto-increment. Each UPSERT is run twice
// in a transaction that is rolled back: the first run inserts the row, the
// second updates it in place.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "DbTestSupport.h"
#include "ScratchDatabase.h"
#include "SqliteTestSupport.h"

namespace {

using db_test::Env;
using scratch_db::TMariaDbScratch;
using scratch_db::TOutcome;
using scratch_db::TPostgresScratch;
using scratch_db::TRawConnection;
using scratch_db::TScratchDatabase;
using scratch_db::TSqliteScratch;

enum class TEngine { Sqlite, Postgres, MariaDb };

// A table to copy: its name as the table list shows it, its bare name (the
// copy is that with "_copy"), and the fields the copy cannot carry, left out.
struct TCopyCase {
  std::string Table;
  std::string Bare;
  std::vector<std::string> Skip;
};

// A table to upsert into: its name as the list shows it and as SQL writes it,
// and a column that is no part of the key, as SQL writes it, which the test
// changes between the two runs (none for a table whose every column is key).
// The shipped formats write the sample 0 or '0' into it, and the test
// tells the new row by it.
struct TUpsertCase {
  std::string Table;
  std::string TableSql;
  std::string CheckSql;
  std::string Changed;  // a literal of the check column's type other than the sample
};

struct TDatabaseCase {
  const char* Label;
  TEngine Engine;
  std::vector<std::string> Scripts;  // of tests/support, in order
  const char* CopyFormat;
  const char* UpsertFormat;
  std::vector<TCopyCase> Copies;
  std::vector<TUpsertCase> Upserts;
  // Tables with an auto-increment key, as SQL writes them.
  std::vector<std::string> Numbered;
};

// The awkward tables of sql_formats_*.sql, named as SQL with quote Q writes them.
std::vector<TCopyCase> AwkwardCopies() {
  return {{"order", "order", {}},         {"注文 明細", "注文 明細", {}},
          {"1st-Table", "1st-Table", {}}, {"User Roles", "User Roles", {}},
          {"Parts", "Parts", {}},         {"it's", "it's", {}}};
}

std::vector<TUpsertCase> AwkwardUpserts(const std::string& Q, const std::string& DeclaredCheck) {
  const auto q = [&](const std::string& Name) { return Q + Name + Q; };
  return {{"order", q("order"), q("select"), "'x'"},
          {"注文 明細", q("注文 明細"), q("名前"), "'x'"},
          {"User Roles", q("User Roles"), "", ""},
          {"Parts", q("Parts"), q("Label"), "'x'"},
          {"it's", q("it's"), "v", "'x'"},
          {"declared_facts", "declared_facts", DeclaredCheck, "'x'"}};
}

std::vector<TDatabaseCase> DatabaseCases() {
  std::vector<TDatabaseCase> cases;
  {
    TDatabaseCase c{"SQLite",
                    TEngine::Sqlite,
                    {"sql_formats_sqlite.sql", "column_facts_sqlite.sql"},
                    "24_create_table_sqlite.txt",
                    "27_upsert_sqlite.txt",
                    AwkwardCopies(),
                    AwkwardUpserts("\"", "body"),
                    {"\"注文 明細\"", "\"it's\"", "counted"}};
    for (const char* table : {"every_type", "counted", "everyXtype", "Mixed Case_1",
                              "declared_facts", "declared_rowid"}) {
      c.Copies.push_back({table, table, {}});
    }
    c.Upserts.push_back({"every_type", "every_type", "label", "'x'"});
    c.Upserts.push_back({"counted", "counted", "label", "'x'"});
    c.Upserts.push_back({"declared_rowid", "declared_rowid", "note", "'x'"});
    cases.push_back(c);
  }
  // The sample's tables; its view is no table to copy.
  cases.push_back({"SQLiteSample",
                   TEngine::Sqlite,
                   {"../../sample/shop.sql"},
                   "24_create_table_sqlite.txt",
                   "27_upsert_sqlite.txt",
                   {{"customers", "customers", {}},
                    {"products", "products", {}},
                    {"orders", "orders", {}},
                    {"order_lines", "order_lines", {}}},
                   {{"customers", "customers", "name", "'x'"},
                    {"products", "products", "title", "'x'"},
                    {"orders", "orders", "note", "'x'"},
                    {"order_lines", "order_lines", "quantity", "5"}},
                   {"customers", "orders"}});
  {
    TDatabaseCase c{"PostgreSQL",
                    TEngine::Postgres,
                    {"sql_formats_pg.sql", "column_facts_pg.sql"},
                    "25_create_table_postgresql.txt",
                    "28_upsert_postgresql.txt",
                    AwkwardCopies(),
                    AwkwardUpserts("\"", "label"),
                    {"\"注文 明細\"", "\"it's\""}};
    // every_type is in two schemas: both are listed with theirs.
    for (const TCopyCase& copy : std::vector<TCopyCase>{{"\"public\".every_type", "every_type", {}},
                                                        {"other.every_type", "every_type", {}},
                                                        {"everyxtype", "everyxtype", {}},
                                                        {"Mixed Case_1", "Mixed Case_1", {}},
                                                        {"mixed case_1", "mixed case_1", {}},
                                                        {"declared_facts", "declared_facts", {}}}) {
      c.Copies.push_back(copy);
    }
    c.Upserts.push_back({"\"public\".every_type", "public.every_type", "label", "'x'"});
    cases.push_back(c);
  }
  {
    // ENUM and SET keep their values in no fact: the copy writes the bare
    // type name, which MariaDB refuses until the values are written in.
    TDatabaseCase c{"MariaDB",
                    TEngine::MariaDb,
                    {"sql_formats_mariadb.sql", "column_facts_mariadb.sql"},
                    "26_create_table_mariadb.txt",
                    "29_upsert_mariadb.txt",
                    AwkwardCopies(),
                    AwkwardUpserts("`", "label"),
                    {"`注文 明細`", "`it's`", "every_type"}};
    for (const TCopyCase& copy :
         std::vector<TCopyCase>{{"every_type", "every_type", {"feeling", "tags", "word_list"}},
                                {"counted", "counted", {}},
                                {"everyXtype", "everyXtype", {}},
                                {"Mixed Case_1", "Mixed Case_1", {}},
                                {"mixed case_1", "mixed case_1", {}},
                                {"declared_facts", "declared_facts", {"feeling"}}}) {
      c.Copies.push_back(copy);
    }
    c.Upserts.push_back({"every_type", "every_type", "label", "'x'"});
    // No primary key: the AUTO_INCREMENT column's UNIQUE key meets the second row.
    c.Upserts.push_back({"counted", "counted", "label", "'x'"});
    cases.push_back(c);
  }
  return cases;
}

std::string Quoted(const std::string& Text) {
  std::string out = "'";
  for (char c : Text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

struct TGenResult {
  int Status = -1;
  std::string Out;
  std::string Err;
};

TGenResult RunGen(const std::vector<std::string>& Args) {
  db_test::TempFolder io;
  std::string command = "exec " + Quoted(SORVANE_GEN);
  for (const std::string& arg : Args) command += " " + Quoted(arg);
  command += " </dev/null >" + Quoted(io / "out") + " 2>" + Quoted(io / "err");
  const int status = std::system(("/bin/sh -c " + Quoted(command)).c_str());
  TGenResult r;
  r.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.Out = test_support::ReadBytes(io / "out");
  r.Err = test_support::ReadBytes(io / "err");
  return r;
}

std::vector<std::string> SplitAt(const std::string& Text, char Separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = Text.find(Separator, start);
    parts.push_back(Text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return parts;
    start = end + 1;
  }
}

class CopyAndUpsert : public ::testing::TestWithParam<TDatabaseCase> {
protected:
  void SetUp() override {
    const TDatabaseCase& c = GetParam();
    const std::string first = c.Scripts.front();
    switch (c.Engine) {
      case TEngine::Sqlite:
        Scratch = std::make_unique<TSqliteScratch>(first);
        break;
      case TEngine::Postgres:
        SORVANE_REQUIRE_POSTGRES();
        Scratch = std::make_unique<TPostgresScratch>(
            scratch_db::TScratchSetup{"sorvane_copy_upsert_", first, true});
        Connection = {"--user", Scratch->User, "--password-env", "SORVANE_PG_PASSWORD"};
        break;
      case TEngine::MariaDb:
        SORVANE_REQUIRE_MARIADB();
        Scratch = std::make_unique<TMariaDbScratch>(
            scratch_db::TScratchSetup{"sorvane_scratch_copy_", first, true});
        Connection = {"--user", Scratch->User, "--password-env", "SORVANE_MARIADB_PASSWORD"};
        break;
    }
    Connection.insert(Connection.begin(), {"--connect", Scratch->AdoString});
    TRawConnection raw(Scratch->RawString);
    for (std::size_t i = 1; i < c.Scripts.size(); ++i) scratch_db::RunScript(raw, c.Scripts[i]);
  }

  // The text of Format for Table, without its closing line of dashes.
  std::string Generated(const std::string& Format, const std::string& Table,
                        const std::vector<std::string>& Skip = {}) const {
    std::vector<std::string> args = Connection;
    args.insert(args.end(), {"--formats-dir", Env("SORVANE_SOURCE_DIR") + "/format", "--format",
                             Format, "--lf"});
    for (const std::string& field : Skip) args.insert(args.end(), {"--skip", field});
    args.insert(args.end(), {"generate", "--", Table});
    const TGenResult gen = RunGen(args);
    EXPECT_EQ(gen.Status, 0) << gen.Err;
    const std::string dashes = std::string(58, '-') + "\n";
    std::string text = gen.Out;
    if (text.size() < dashes.size() ||
        text.compare(text.size() - dashes.size(), dashes.size(), dashes) != 0) {
      ADD_FAILURE() << "no closing line of dashes:\n" << text;
      return text;
    }
    text.resize(text.size() - dashes.size());
    return text;
  }

  // The facts of each field of Table that `fields --long` prints: the name,
  // then the type, class, size, NULL or NOT NULL, KEY and AUTO.
  std::vector<std::string> Facts(const std::string& Table,
                                 const std::vector<std::string>& Skip = {}) const {
    std::vector<std::string> args = Connection;
    args.insert(args.end(), {"--long", "fields", "--", Table});
    const TGenResult gen = RunGen(args);
    EXPECT_EQ(gen.Status, 0) << Table << ": " << gen.Err;
    std::vector<std::string> facts;
    for (std::string line : SplitAt(gen.Out, '\n')) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.empty()) continue;
      const std::vector<std::string> columns = SplitAt(line, '\t');
      if (columns.size() != 9) {
        ADD_FAILURE() << "not nine columns: " << line;
        continue;
      }
      const std::string name = columns[0].substr(2);
      if (std::find(Skip.begin(), Skip.end(), name) != Skip.end()) continue;
      std::string text = name;
      for (std::size_t i = 3; i < columns.size(); ++i) text += " | " + columns[i];
      facts.push_back(text);
    }
    return facts;
  }

  std::string Quote() const { return GetParam().Engine == TEngine::MariaDb ? "`" : "\""; }

  std::unique_ptr<TScratchDatabase> Scratch;
  std::vector<std::string> Connection;  // the options of sorvane-gen
};

TEST_P(CopyAndUpsert, TheCopyHasTheFactsOfTheOriginal) {
  const TDatabaseCase& c = GetParam();
  TRawConnection raw(Scratch->RawString);
  for (const TCopyCase& copy : c.Copies) {
    SCOPED_TRACE(copy.Table);
    const std::string sql = Generated(c.CopyFormat, copy.Table, copy.Skip);
    const std::string copyName = copy.Bare + "_copy";
    EXPECT_NE(sql.find("CREATE TABLE " + Quote() + copyName + Quote() + " ("), std::string::npos)
        << sql;
    const TOutcome made = raw.Run(sql);
    ASSERT_TRUE(made.Ok) << c.Label << " refused\n"
                         << sql << "\n"
                         << made.State << " " << made.Message;
    const std::vector<std::string> original = Facts(copy.Table, copy.Skip);
    ASSERT_FALSE(original.empty());
    EXPECT_EQ(Facts(copyName), original) << sql;
    const TOutcome dropped = raw.Run("DROP TABLE " + Quote() + copyName + Quote());
    ASSERT_TRUE(dropped.Ok) << dropped.Message;
  }
}

TEST_P(CopyAndUpsert, TheUpsertInsertsThenUpdatesTheRow) {
  const TDatabaseCase& c = GetParam();
  TRawConnection raw(Scratch->RawString);
  raw.SetAutoCommit(false);
  for (const TUpsertCase& upsert : c.Upserts) {
    SCOPED_TRACE(upsert.Table);
    const std::string sql = Generated(c.UpsertFormat, upsert.Table);
    // The sample's tables hold rows already, none with the sample values.
    const std::string count = "SELECT COUNT(*) FROM " + upsert.TableSql;
    const std::string withSample = count + " WHERE " + upsert.CheckSql + " = '0'";
    const std::string before = raw.FirstValue(count);
    ASSERT_FALSE(before.empty());
    const std::string after = std::to_string(std::stoi(before) + 1);
    for (int run = 1; run <= 2; ++run) {
      SCOPED_TRACE("run " + std::to_string(run));
      const TOutcome outcome = raw.Run(sql);
      ASSERT_TRUE(outcome.Ok) << c.Label << " refused\n"
                              << sql << "\n"
                              << outcome.State << " " << outcome.Message;
      EXPECT_EQ(raw.FirstValue(count), after) << sql;
      if (upsert.CheckSql.empty()) continue;
      EXPECT_EQ(raw.FirstValue(withSample), "1") << sql;
      // The second run must set the column back.
      const TOutcome changed =
          raw.Run("UPDATE " + upsert.TableSql + " SET " + upsert.CheckSql + " = " + upsert.Changed +
                  " WHERE " + upsert.CheckSql + " = '0'");
      ASSERT_TRUE(changed.Ok) << changed.Message;
      EXPECT_EQ(raw.FirstValue(withSample), "0");
    }
    ASSERT_TRUE(raw.Rollback().Ok);
    EXPECT_EQ(raw.FirstValue(count), before);
    ASSERT_TRUE(raw.Rollback().Ok);
  }
}

// The INSERT with sample values leaves the auto-increment fields to the
// database: run twice, it adds two rows with numbers of their own (a value
// of its own would meet the first row's, or PostgreSQL refuses it for a
// column GENERATED ALWAYS).
TEST_P(CopyAndUpsert, TheInsertSampleLeavesTheNumbersToTheDatabase) {
  const TDatabaseCase& c = GetParam();
  TRawConnection raw(Scratch->RawString);
  raw.SetAutoCommit(false);
  for (const std::string& table : c.Numbered) {
    SCOPED_TRACE(table);
    std::string listed = table;
    if (listed.front() == '"' || listed.front() == '`')
      listed = listed.substr(1, listed.size() - 2);
    const std::string sql = Generated("15_insert_sample.txt", listed);
    const std::string count = "SELECT COUNT(*) FROM " + table;
    const std::string before = raw.FirstValue(count);
    ASSERT_FALSE(before.empty());
    for (int run = 1; run <= 2; ++run) {
      const TOutcome outcome = raw.Run(sql);
      ASSERT_TRUE(outcome.Ok) << c.Label << " refused\n"
                              << sql << "\n"
                              << outcome.State << " " << outcome.Message;
    }
    EXPECT_EQ(raw.FirstValue(count), std::to_string(std::stoi(before) + 2));
    ASSERT_TRUE(raw.Rollback().Ok);
  }
}

// gtest names a case by its label.
void PrintTo(const TDatabaseCase& Case, std::ostream* Out) {
  *Out << Case.Label;
}

INSTANTIATE_TEST_SUITE_P(Engines, CopyAndUpsert, ::testing::ValuesIn(DatabaseCases()),
                         [](const ::testing::TestParamInfo<TDatabaseCase>& Info) {
                           return std::string(Info.param.Label);
                         });

}  // namespace
