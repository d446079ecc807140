// sorvane-gen run as a process on the sample, the test servers and the Access
// file: its output, its exit status and what it leaves in the output folder.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "DbTestSupport.h"

namespace {

using db_test::Env;
using db_test::TempFolder;
using test_support::ReadBytes;

std::string Quoted(const std::string& Text) {
  std::string out = "'";
  for (char c : Text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

struct Result {
  int Status = -1;
  std::string Out;
  std::string Err;
};

// Runs sorvane-gen with Args; Prefix is shell text run before it (limits,
// variables), Input goes to its standard input.
Result RunGen(const std::vector<std::string>& Args, const std::string& Prefix = "",
              const std::string& Input = "") {
  TempFolder io;
  test_support::WriteBytes(io / "in", Input);
  std::string command = Prefix + " exec " + Quoted(SORVANE_GEN);
  for (const std::string& arg : Args) command += " " + Quoted(arg);
  command += " <" + Quoted(io / "in") + " >" + Quoted(io / "out") + " 2>" + Quoted(io / "err");
  const int status = std::system(("/bin/sh -c " + Quoted(command)).c_str());
  Result r;
  r.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.Out = ReadBytes(io / "out");
  r.Err = ReadBytes(io / "err");
  return r;
}

class SampleTest : public ::testing::Test {
protected:
  void SetUp() override {
    const std::string command = Quoted(Env("SORVANE_SOURCE_DIR") + "/script/make-sample") + " " +
                                Quoted(Folder.Path().string()) + " >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    Dsn = Folder / "sample/shop.dsn";
  }
  std::vector<std::string> With(std::vector<std::string> Args) const {
    Args.insert(Args.begin(), {"--kind", "4", "--dsn", Dsn, "--formats-dir", Formats()});
    return Args;
  }
  static std::string Formats() { return Env("SORVANE_SOURCE_DIR") + "/format"; }
  TempFolder Folder;
  std::string Dsn;
};

TEST_F(SampleTest, ListsFormatsTablesAndFields) {
  const Result formats = RunGen({"formats", "--formats-dir=" + Formats()});
  ASSERT_EQ(formats.Status, 0) << formats.Err;
  EXPECT_EQ(formats.Out.substr(0, formats.Out.find('\n', formats.Out.find('\n') + 1) + 1),
            "1\t01_insert.txt\tINSERT文\n2\t02_select.txt\tSELECT文\n");

  const Result tables = RunGen(With({"tables"}));
  ASSERT_EQ(tables.Status, 0) << tables.Err;
  EXPECT_EQ(tables.Out, "customers\nproducts\norders\norder_lines\norder_totals\n");

  const Result fields = RunGen(With({"fields", "products"}));
  ASSERT_EQ(fields.Status, 0) << fields.Err;
  EXPECT_EQ(fields.Out.substr(0, fields.Out.find('\n', fields.Out.find('\n') + 1) + 1),
            "  product_id\t カウンタ(int)\t \n  sku\t*文字\t8\n");
}

TEST_F(SampleTest, GeneratesTheChosenFormatsInListOrder) {
  // The options name UPDATE first; the texts come in list order all the same.
  const Result r = RunGen(With({"generate", "products", "--format", "UPDATE文", "--format=1",
                                "--where-keys", "--skip", "description"}));
  ASSERT_EQ(r.Status, 0) << r.Err;
  const std::size_t insert = r.Out.find("INSERT INTO products (\r\n");
  const std::size_t update = r.Out.find("UPDATE products SET\r\n");
  ASSERT_NE(insert, std::string::npos) << r.Out;
  ASSERT_NE(update, std::string::npos) << r.Out;
  EXPECT_LT(insert, update);
  EXPECT_NE(r.Out.find("WHERE product_id = 0\r\n"), std::string::npos) << r.Out;
  EXPECT_EQ(r.Out.find("description"), std::string::npos);

  const Result lf = RunGen(With({"generate", "products", "--format=1", "--lf"}));
  ASSERT_EQ(lf.Status, 0) << lf.Err;
  EXPECT_EQ(lf.Out.find('\r'), std::string::npos);
  EXPECT_NE(lf.Out.find("INSERT INTO products (\n"), std::string::npos);
}

TEST_F(SampleTest, WrongUsageIsStatusOneWithAMessage) {
  const struct {
    std::vector<std::string> Args;
    const char* Message;
  } cases[] = {
      {{"tables", "--bogus"}, "unknown option --bogus"},
      {{"generate"}, "generate needs a TABLE or --all"},
      {{"fields"}, "fields takes one TABLE"},
      {{"frobnicate"}, "unknown command"},
      {{"tables", "--password", "x"}, "never given as an argument"},
      {{"generate", "products", "--format", "nope"}, "no format \"nope\""},
      {{"generate", "products", "--format=1", "--where", "nope"}, "no field \"nope\""},
      {{"generate", "products", "--format=1", "--skip", "nope"}, "no field \"nope\""},
      {{"generate", "nosuch", "--format=1"}, "no table \"nosuch\""},
      {{"tables", "-x"}, "unknown option -x"},
      {{"tables", "--lf=1"}, "--lf takes no value"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Message);
    const Result r = RunGen(With(c.Args));
    EXPECT_EQ(r.Status, 1);
    EXPECT_NE(r.Err.find(c.Message), std::string::npos) << r.Err;
    EXPECT_NE(r.Err.find("Usage: sorvane-gen"), std::string::npos);
    EXPECT_EQ(r.Out, "");
  }
}

TEST_F(SampleTest, OutputWritesOneFilePerTable) {
  const std::string out = Folder / "out";
  const Result r = RunGen(With({"generate", "--all", "--format=1", "--output", out}));
  ASSERT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(r.Out, "");
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(out)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"customers.txt", "order_lines.txt", "order_totals.txt",
                                             "orders.txt", "products.txt"}));
  const Result one = RunGen(With({"generate", "products", "--format=1"}));
  EXPECT_EQ(ReadBytes(out + "/products.txt"), one.Out);
}

TEST_F(SampleTest, AFailingWriteKeepsTheOldFileWhole) {
  const std::string out = Folder / "out";
  std::filesystem::create_directory(out);
  const std::string old(100, 'x');
  test_support::WriteBytes(out + "/products.txt", old);
  // A file size limit of one block makes the write fail part way.
  const Result r = RunGen(With({"generate", "products", "--format=1", "--format=3", "--format=11",
                                "--format=12", "--output", out}),
                          "trap '' XFSZ; ulimit -f 1;");
  EXPECT_EQ(r.Status, 3) << r.Err;
  EXPECT_NE(r.Err.find(out + "/products.txt"), std::string::npos) << r.Err;
  EXPECT_EQ(ReadBytes(out + "/products.txt"), old);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(out), {}), 1);
}

TEST(SorvaneGen, TableNamesThatWouldLeaveTheOutputFolderAreEscaped) {
  TempFolder folder;
  const std::string db = folder / "odd.db";
  const std::string sql =
      "CREATE TABLE \"../escape\" (a int); CREATE TABLE \".hidden\" (a int); "
      "CREATE TABLE \"..\" (a int); CREATE TABLE \"50%\" (a int);";
  ASSERT_EQ(std::system(("sqlite3 " + Quoted(db) + " " + Quoted(sql)).c_str()), 0);
  const std::string out = folder / "deep/out";
  const Result r = RunGen(
      {"--connect", "Provider=MSDASQL.1;Extended Properties=\"DRIVER=SQLite3;Database=" + db + "\"",
       "--formats-dir", Env("SORVANE_SOURCE_DIR") + "/format", "--format=1", "generate", "--all",
       "--output", out});
  ASSERT_EQ(r.Status, 0) << r.Err;
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.Path())) {
    names.push_back(std::filesystem::relative(entry.path(), folder.Path()).string());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"deep", "deep/out", "deep/out/%2E.%2Fescape.txt",
                                             "deep/out/%2E..txt", "deep/out/%2Ehidden.txt",
                                             "deep/out/50%25.txt", "odd.db"}));
}

class PostgresTest : public ::testing::Test {
protected:
  void SetUp() override { SORVANE_REQUIRE_POSTGRES(); }
  static std::vector<std::string> Common(std::vector<std::string> Args) {
    Args.insert(Args.begin(),
                {"--user", Env("SORVANE_PG_USER"), "--password-env", "SORVANE_PG_PASSWORD",
                 "--formats-dir", Env("SORVANE_SOURCE_DIR") + "/format"});
    return Args;
  }
};

TEST_F(PostgresTest, EveryConnectionWayListsAndGenerates) {
  TempFolder folder;
  const std::string dsnFile = folder / "pg.dsn";
  test_support::WriteBytes(dsnFile, "[ODBC]\n" + db_test::PgAttributes() + "\n");
  // A file DSN holds one attribute a line.
  std::string lines = "[ODBC]\n" + db_test::PgAttributes();
  for (char& c : lines) c = c == ';' ? '\n' : c;
  test_support::WriteBytes(dsnFile, lines + "\n");
  const std::vector<std::vector<std::string>> ways = {
      {"--kind", "4", "--dsn", dsnFile},
      {"--kind", "5", "--server", Env("SORVANE_PG_DSN")},
      {"--connect", db_test::PgDirectString()},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.back());
    std::vector<std::string> args = Common(way);
    args.push_back("tables");
    const Result tables = RunGen(args);
    ASSERT_EQ(tables.Status, 0) << tables.Err;
    std::string expected;
    for (const std::string& t : db_test::kPgTables) expected += t + "\n";
    EXPECT_EQ(tables.Out, expected);

    args = Common(way);
    args.insert(args.end(), {"--format", "06_where.txt", "--where-keys", "generate", "order_lines",
                             "日本語 テーブル"});
    const Result gen = RunGen(args);
    ASSERT_EQ(gen.Status, 0) << gen.Err;
    EXPECT_NE(gen.Out.find("WHERE order_no = 0\r\n AND line_no = 0\r\n"), std::string::npos)
        << gen.Out;
    EXPECT_NE(gen.Out.find("\"列 一\" = 0"), std::string::npos) << gen.Out;
  }
}

TEST_F(PostgresTest, AWrongPasswordIsStatusTwoAndNeverShown) {
  const std::string password = "wrong-Pa55word-h13";
  for (const bool fromStdin : {false, true}) {
    std::vector<std::string> args = {
        "--kind", "5", "--server", Env("SORVANE_PG_DSN"), "--user", Env("SORVANE_PG_USER"),
        "tables"};
    args.push_back(fromStdin ? "--password-stdin" : "--password-env=BAD_PW");
    const Result r = RunGen(args, "BAD_PW=" + Quoted(password) + "; export BAD_PW;",
                            fromStdin ? password + "\n" : "");
    EXPECT_EQ(r.Status, 2) << r.Err;
    EXPECT_FALSE(r.Err.empty());
    EXPECT_EQ(r.Err.find(password), std::string::npos) << r.Err;
    EXPECT_EQ(r.Out.find(password), std::string::npos);
  }
}

TEST_F(PostgresTest, TheServerKindLooksUpKeysThroughSpPkeys) {
  // As in the window: the direct mode with the SQL Server kind chosen in the
  // kind list runs the server's sp_pkeys (the test database has one that
  // reports key names in lower case).
  const Result fields =
      RunGen(Common({"--kind", "0", "--connect", db_test::PgDirectString(), "fields", "Parts"}));
  ASSERT_EQ(fields.Status, 0) << fields.Err;
  EXPECT_EQ(fields.Out, "* PartCode\t*ワイド文字\t10\n  Label\t*ワイド文字\t40\n");
  const Result gen =
      RunGen(Common({"--kind", "0", "--connect", db_test::PgDirectString(), "--format",
                     "06_where.txt", "--where-keys", "generate", "Parts"}));
  ASSERT_EQ(gen.Status, 0) << gen.Err;
  EXPECT_NE(gen.Out.find("\"PartCode\" = '0'"), std::string::npos) << gen.Out;
}

TEST_F(PostgresTest, AConnectionStringWithoutAKindTakesTheDriversKeys) {
  // No kind to choose sp_pkeys: the driver's primary-key call marks the keys.
  const Result fields =
      RunGen(Common({"--connect", db_test::PgDirectString(), "fields", "order_lines"}));
  ASSERT_EQ(fields.Status, 0) << fields.Err;
  EXPECT_EQ(fields.Out.substr(0, fields.Out.find("  item")),
            "* order_no\t 整数(int)\t \n* line_no\t 整数(int)\t \n");

  // A table without a key gets statements without WHERE: said on standard
  // error, naming the table, and the run goes on.
  const Result gen =
      RunGen(Common({"--connect", db_test::PgDirectString(), "--format", "04_delete.txt",
                     "--where-keys", "generate", "order_lines", "notes"}));
  ASSERT_EQ(gen.Status, 0) << gen.Err;
  EXPECT_NE(gen.Out.find("DELETE FROM notes\r\n\r\n"), std::string::npos) << gen.Out;
  EXPECT_NE(gen.Err.find("テーブル notes には主キーがありません"), std::string::npos) << gen.Err;
  EXPECT_EQ(gen.Err.find("order_lines"), std::string::npos) << gen.Err;
}

TEST_F(SampleTest, AFailingSpPkeysNamesTheWayToTheDriversKeys) {
  const std::string connect = "Provider=MSDASQL.1;Extended Properties=\"DRIVER=SQLite3;Database=" +
                              (Folder / "sample/shop.db") + "\"";
  const Result kind0 = RunGen({"--kind", "0", "--connect", connect, "fields", "products"});
  EXPECT_EQ(kind0.Status, 2) << kind0.Err;
  EXPECT_NE(kind0.Err.find("sp_pkeys"), std::string::npos) << kind0.Err;
  EXPECT_NE(kind0.Err.find("--kind を付けずに --connect で接続すると"), std::string::npos)
      << kind0.Err;
  const Result driver = RunGen({"--connect", connect, "fields", "orders"});
  ASSERT_EQ(driver.Status, 0) << driver.Err;
  EXPECT_EQ(driver.Out.substr(0, 2), "* ") << driver.Out;
}

TEST(AccessFile, ListsAndSaysThatTheDriverHasNoKeyLookup) {
  const std::string file = Env("SORVANE_ACCESS_MDB");
  if (file.empty()) GTEST_SKIP() << "no Access test file";
  const std::string formats = Env("SORVANE_SOURCE_DIR") + "/format";
  const Result tables = RunGen({"--kind", "2", "--file", file, "tables"});
  ASSERT_EQ(tables.Status, 0) << tables.Err;
  ASSERT_FALSE(tables.Out.empty());
  const std::string table = tables.Out.substr(0, tables.Out.find('\n'));
  const Result gen = RunGen(
      {"--kind", "2", "--file", file, "--formats-dir", formats, "--format=1", "generate", table});
  EXPECT_EQ(gen.Status, 0) << gen.Err;
  EXPECT_NE(gen.Out.find("INSERT INTO " + table), std::string::npos) << gen.Out;
  const Result keys = RunGen({"--kind", "2", "--file", file, "--formats-dir", formats, "--format=1",
                              "--where-keys", "generate", table});
  EXPECT_EQ(keys.Status, 2);
  EXPECT_NE(keys.Err.find("主キー"), std::string::npos) << keys.Err;
  EXPECT_EQ(keys.Out, "");
}

}  // namespace
