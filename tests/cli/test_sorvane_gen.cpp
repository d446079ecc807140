// SPDX-License-Identifier: Apache-2.0
// sorvane-gen run as a process on the sample, the test servers and the Access
// file: its output, its exit status and what it leaves in the output folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "GenProcess.h"
#include "PgScratch.h"

namespace {

using db_test::Env;
using gen_test::ExpectEveryLineNamed;
using gen_test::Lines;
using gen_test::Quoted;
using gen_test::Result;
using gen_test::RunGen;
using gen_test::RunProgram;
using gen_test::SqliteString;
using test_support::ReadBytes;
using test_support::TempFolder;

// Each test here starts the generator as a separate process and judges it by Status, Out, Err and
// the files left behind, so a change in wording, column layout or sort order shows up as a
// failure. This fixture gives its tests a new folder with the sample database in it. With() puts
// the options that reach that database before a test's own words, and tests that write settings or
// output use the same folder.
class SampleTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Both paths pass through a shell, so they are quoted; the script's own output is dropped to
    // keep the test log readable.
    const std::string command = Quoted(Env("SORVANE_SOURCE_DIR") + "/script/make-sample") + " " +
                                Quoted(Folder.Path().string()) + " >/dev/null";
    // A fatal failure in SetUp keeps googletest from running the test body, so no test works on a
    // half-made sample.
    ASSERT_EQ(std::system(command.c_str()), 0);
    Dsn = Folder / "sample/shop.dsn";
  }
  // Works on its own copy of Args and inserts at the front, so the command word stays behind the
  // options: With({"tables"}) gives --kind 4 --dsn <Dsn> --formats-dir <folder> tables. A test
  // that needs another formats folder or another connection builds its list without With.
  std::vector<std::string> With(std::vector<std::string> Args) const {
    Args.insert(Args.begin(), {"--kind", "4", "--dsn", Dsn, "--formats-dir", Formats()});
    return Args;
  }
  // The templates of the source tree, not a copy, so an edit to a template there can change what
  // the tests see.
  static std::string Formats() { return Env("SORVANE_SOURCE_DIR") + "/format"; }
  TempFolder Folder;
  std::string Dsn;
};

TEST_F(SampleTest, ListsFormatsTablesAndFields) {
  const Result formats = RunGen({"formats", "--formats-dir=" + Formats()});
  ASSERT_EQ(formats.Status, 0) << formats.Err;
  // Keeps the first two lines with their line ends: the inner find gives the first '\n', the outer
  // one starts just after it. For "a\nb\nc" that is 1, then 3, so 4 characters are kept. With
  // fewer than two line ends, npos + 1 wraps to 0 and the empty text fails the comparison.
  EXPECT_EQ(formats.Out.substr(0, formats.Out.find('\n', formats.Out.find('\n') + 1) + 1),
            "1\t01_insert.txt\tINSERT文\n2\t02_select.txt\tSELECT文\n");

  const Result tables = RunGen(With({"tables"}));
  ASSERT_EQ(tables.Status, 0) << tables.Err;
  // The whole listing is compared, order included, and the order is not alphabetical. A table
  // added to the sample also changes the listings and the file names expected further down.
  EXPECT_EQ(tables.Out, "customers\nproducts\norders\norder_lines\norder_totals\n");

  const Result fields = RunGen(With({"fields", "products"}));
  ASSERT_EQ(fields.Status, 0) << fields.Err;
  // product_id has two blanks before it although it is the key that --where-keys finds in the next
  // test: this connection by kind 4 shows no key mark. The third column holds the length for text
  // and a single blank for the integer.
  EXPECT_EQ(fields.Out.substr(0, fields.Out.find('\n', fields.Out.find('\n') + 1) + 1),
            "  product_id\t カウンタ(int)\t \n  sku\t*文字\t8\n");
}

TEST_F(SampleTest, GeneratesTheChosenFormatsInListOrder) {
  // The options name UPDATE first; the texts come in list order all the same.
  const Result r = RunGen(With({"generate", "products", "--format", "UPDATE文", "--format=1",
                                "--where-keys", "--skip", "description"}));
  // The run mixes two ways to name a format, by title and by its number in the list, and two ways
  // to pass a value, as the next word and after "=".
  ASSERT_EQ(r.Status, 0) << r.Err;
  // Searching for "(\r\n" also fixes CRLF as the line end used when --lf is not given.
  const std::size_t insert = r.Out.find("INSERT INTO products (\r\n");
  const std::size_t update = r.Out.find("UPDATE products SET\r\n");
  // Both positions must be real before they are compared: npos is the largest size_t, so a missing
  // UPDATE would otherwise count as coming after the INSERT.
  ASSERT_NE(insert, std::string::npos) << r.Out;
  ASSERT_NE(update, std::string::npos) << r.Out;
  EXPECT_LT(insert, update);
  // --where-keys takes the condition from the table's key; the placeholder value for a numeric
  // column is a bare 0.
  EXPECT_NE(r.Out.find("WHERE product_id = 0\r\n"), std::string::npos) << r.Out;
  // Searched in the whole output, so the skipped field has to be gone from both statements.
  EXPECT_EQ(r.Out.find("description"), std::string::npos);

  const Result lf = RunGen(With({"generate", "products", "--format=1", "--lf"}));
  ASSERT_EQ(lf.Status, 0) << lf.Err;
  EXPECT_EQ(lf.Out.find('\r'), std::string::npos);
  // Needed beside the check for '\r', which an empty output would pass as well.
  EXPECT_NE(lf.Out.find("INSERT INTO products (\n"), std::string::npos);
}

// A usage error says what is wrong on one line and points to --help on the
// next, both after the program's name; the usage text itself is not repeated.
TEST_F(SampleTest, WrongUsageIsStatusOneWithAMessage) {
  // Message is only a part of the expected first line, so a case can leave out the wording it does
  // not care about. An entry with OnTheSample set inherits --kind 4 and --dsn from With, which is
  // why a lone --server is enough to provoke the "takes no --server" message.
  const struct {
    bool OnTheSample;  // with the sample's connection options before Args
    std::vector<std::string> Args;
    const char* Message;
  } cases[] = {
      {true, {"tables", "--bogus"}, "unknown option --bogus"},
      {true, {"generate"}, "generate needs a TABLE or --all"},
      {true, {"fields"}, "fields takes one TABLE"},
      {true, {"frobnicate"}, "unknown command"},
      {true, {"tables", "--password", "x"}, "never given as an argument"},
      {true, {"generate", "products", "--format", "nope"}, "no format \"nope\""},
      {true, {"generate", "products", "--format=1", "--where", "nope"}, "no field \"nope\""},
      {true, {"generate", "products", "--format=1", "--skip", "nope"}, "no field \"nope\""},
      {true, {"tables", "-x"}, "unknown option -x"},
      {true, {"tables", "--lf=1"}, "--lf takes no value"},
      // A table that is not in the list is the same mistake in every command.
      {true, {"generate", "nosuch", "--format=1"}, "no table \"nosuch\" in the connection"},
      {true, {"fields", "nosuch"}, "no table \"nosuch\" in the connection"},
      {true, {"generate", "products", "nosuch", "--format=1"}, "no table \"nosuch\""},
      // Each kind needs its own input and takes no other.
      {false, {"--kind", "4", "tables"}, "--kind 4 (ODBC file DSN) needs --dsn"},
      {false, {"--kind", "4", "--dsn", "", "tables"}, "--kind 4 (ODBC file DSN) needs --dsn"},
      {false, {"--kind", "0", "tables"}, "--kind 0 (SQL server) needs --server"},
      {false, {"--kind", "1", "tables"}, "--kind 1 (Microsoft Access 97) needs --file"},
      {false, {"--kind", "2", "--database", "d", "tables"}, "needs --file"},
      {false, {"--kind", "3", "tables"}, "--kind 3 (ORACLE) needs --server"},
      {false, {"--kind", "5", "tables"}, "--kind 5 (ODBC system DSN) needs --server"},
      {true, {"--server", "x", "tables"}, "--kind 4 (ODBC file DSN) takes no --server"},
      {false,
       {"--kind", "0", "--server", "s", "--file", "f", "tables"},
       "--kind 0 (SQL server) takes no --file"},
      {false,
       {"--kind", "2", "--file", "f", "--database", "d", "tables"},
       "--kind 2 (Microsoft Access 2000) takes no --database"},
      {false, {"--kind", "3", "--server", "s", "--database", "d", "tables"}, "takes no --database"},
      {false, {"--kind", "5", "--server", "s", "--dsn", "d", "tables"}, "takes no --dsn"},
      {false, {"--kind", "6", "tables"}, "--kind takes a database kind from 0 to 5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Message);
    // The second argument is shell text that runs before the program. kEnglish is needed because
    // the messages compared here are the English ones; tests that leave it out compare Japanese
    // text or only parts that do not depend on the language.
    const Result r = RunGen(c.OnTheSample ? With(c.Args) : c.Args, gen_test::kEnglish);
    EXPECT_EQ(r.Status, 1) << r.Err;
    // Scripts read standard output, so a refused command must leave it empty and put its message
    // on standard error.
    EXPECT_EQ(r.Out, "");
    const std::vector<std::string> lines = Lines(r.Err);
    // Fatal, because the checks below index lines[0] and lines[1]. It ends the whole test, so the
    // cases after a failing one do not run.
    ASSERT_EQ(lines.size(), 2u) << r.Err;
    // rfind with position 0 can match only at the start, which makes this a "begins with" test.
    EXPECT_EQ(lines[0].rfind("sorvane-gen: ", 0), 0u) << r.Err;
    EXPECT_NE(lines[0].find(c.Message), std::string::npos) << r.Err;
    EXPECT_EQ(lines[1].rfind("sorvane-gen: ", 0), 0u) << r.Err;
    EXPECT_NE(lines[1].find("sorvane-gen --help"), std::string::npos) << r.Err;
  }
}

// A file or folder that cannot be read is status 3, whichever option or
// setting names it, and the message names it.
TEST_F(SampleTest, AFileThatCannotBeReadIsStatusThree) {
  // The name is never created, so any attempt to open it fails.
  const std::string missing = Folder / "missing";
  // A path that exists but is a folder: it has to be reported like a missing file when an Access
  // file is expected.
  const std::string folder = Folder.Path().string();
  // A connection that works, so that in the cases using it the missing settings file or formats
  // folder is the only thing wrong.
  const std::string connect = SqliteString(Folder / "sample/shop.db");
  const struct {
    std::vector<std::string> Args;
    std::string Named;  // the path the message names
  } cases[] = {
      {{"--kind", "4", "--dsn", missing, "tables"}, missing},
      {{"--kind", "2", "--file", missing, "tables"}, missing},
      {{"--kind", "1", "--file", folder, "tables"}, folder},
      {{"--settings", missing, "--connect", connect, "tables"}, missing},
      {{"--formats-dir", missing, "formats"}, missing},
      {{"--formats-dir", missing, "--connect", connect, "generate", "products"}, missing},
  };
  for (const auto& c : cases) {
    // Uses the first two words of the case, so every case needs at least two.
    SCOPED_TRACE(c.Args[0] + " " + c.Args[1]);
    const Result r = RunGen(c.Args);
    EXPECT_EQ(r.Status, 3) << r.Err;
    EXPECT_EQ(r.Out, "");
    // Only the path is looked for, which reads the same in either language, so this run does
    // without kEnglish.
    EXPECT_NE(r.Err.find(c.Named), std::string::npos) << r.Err;
    ExpectEveryLineNamed(r.Err);
  }
}

// Without a --format, the ticks of the settings file choose; none at all is a
// usage error that says how to choose.
TEST_F(SampleTest, GenerateWithoutAChosenFormatIsAUsageError) {
  // The three texts are a file without any setting, a Format value with nothing ticked, and one
  // with the first format ticked. The last must print the INSERT text, which belongs to number 1
  // in the format list.
  const struct {
    const char* Settings;  // the settings file's text
    bool Chosen;
  } cases[] = {
      {"", false},
      {"[setting]\nFormat=0000000\n", false},
      {"[setting]\nFormat=1\n", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Settings);
    // Every case writes to the same path, so each run sees only the text of its own case.
    const std::string settings = Folder / "settings.ini";
    test_support::WriteBytes(settings, c.Settings);
    // The connection still comes from the options of With; the settings file contributes nothing
    // but the ticks.
    const Result r =
        RunGen(With({"--settings", settings, "generate", "products"}), gen_test::kEnglish);
    if (c.Chosen) {
      EXPECT_EQ(r.Status, 0) << r.Err;
      EXPECT_NE(r.Out.find("INSERT INTO products ("), std::string::npos) << r.Out;
      // The checks below describe the usage error, so a case with a chosen format ends here.
      continue;
    }
    EXPECT_EQ(r.Status, 1) << r.Err;
    EXPECT_EQ(r.Out, "");
    EXPECT_NE(r.Err.find("sorvane-gen: no format chosen"), std::string::npos) << r.Err;
    EXPECT_NE(r.Err.find("--format"), std::string::npos) << r.Err;
    ExpectEveryLineNamed(r.Err);
  }
}

// The password of --password-stdin is one line: an empty line is an empty
// password (which SQLite takes), no line at all is a usage error.
TEST_F(SampleTest, PasswordStdinReadsOneLine) {
  // Input is the program's whole standard input. "" holds no line and is refused, while "\n" holds
  // one empty line and is accepted; "secret" shows that a last line without a line end still
  // counts as a line.
  const struct {
    const char* Input;
    int Status;
  } cases[] = {{"", 1}, {"\n", 0}, {"secret\n", 0}, {"secret", 0}};
  for (const auto& c : cases) {
    // PrintToString writes line ends as escapes, so the cases "" and "\n" can be told apart in a
    // failure message.
    SCOPED_TRACE(testing::PrintToString(std::string(c.Input)));
    const Result r = RunGen(With({"--password-stdin", "tables"}), gen_test::kEnglish, c.Input);
    EXPECT_EQ(r.Status, c.Status) << r.Err;
    if (c.Status == 0) {
      // The full listing shows that the command went on after the password was read, and did not
      // merely end with status 0.
      EXPECT_EQ(r.Out, "customers\nproducts\norders\norder_lines\norder_totals\n");
    } else {
      EXPECT_NE(r.Err.find("sorvane-gen: --password-stdin: standard input holds no line"),
                std::string::npos)
          << r.Err;
    }
    ExpectEveryLineNamed(r.Err);
  }
}

// "--" ends the options: the words after it are the command and table names,
// also when they begin with "-".
TEST(SorvaneGen, DoubleDashEndsTheOptions) {
  TempFolder folder;
  const std::string db = folder / "dash.db";
  // Both names would be taken for options anywhere else, and one of them is spelled like the real
  // option --all.
  const std::string sql = "CREATE TABLE \"--all\" (a int); CREATE TABLE \"-x\" (b int);";
  // Quoted keeps the shell from interpreting the double quotes inside the SQL. The sqlite3 command
  // line program must be on the PATH.
  ASSERT_EQ(std::system(("sqlite3 " + Quoted(db) + " " + Quoted(sql)).c_str()), 0);
  const Result r = RunGen({"--connect", SqliteString(db), "--formats-dir", gen_test::Formats(),
                           "--format=1", "--", "generate", "-x", "--all"});
  ASSERT_EQ(r.Status, 0) << r.Err;
  const std::size_t x = r.Out.find("\"-x\" (");
  const std::size_t all = r.Out.find("\"--all\" (");
  // As above, npos has to be ruled out before the two positions are compared.
  ASSERT_NE(x, std::string::npos) << r.Out;
  ASSERT_NE(all, std::string::npos) << r.Out;
  // The order is that of the arguments: by creation and by byte order "--all" would come before
  // "-x".
  EXPECT_LT(x, all);
  // Only the table -x has a field b, so equal first and last positions mean its text was not
  // printed a second time, as would happen if --all still selected every table.
  EXPECT_EQ(r.Out.find("(\r\n b"), r.Out.rfind("(\r\n b")) << r.Out;  // each table once

  // Here "--" stands between the command and its table, while the run above has it before the
  // command; both places must work.
  const Result fields = RunGen({"--connect", SqliteString(db), "fields", "--", "--all"});
  ASSERT_EQ(fields.Status, 0) << fields.Err;
  // Three characters are enough: two blanks for a field that is no key, then the field name a.
  EXPECT_EQ(fields.Out.substr(0, 3), "  a") << fields.Out;
}

// --help and the man page name the six kinds of the window's kind list and the
// exit statuses, and the man page has its FILES section.
TEST(SorvaneGen, HelpAndManualNameTheKindsAndExitStatuses) {
  const Result help = RunGen({"--help"}, gen_test::kEnglish);
  ASSERT_EQ(help.Status, 0) << help.Err;
  const std::string manual = ReadBytes(Env("SORVANE_SOURCE_DIR") + "/cli/sorvane-gen.1");
  // Each entry is one digit, two blanks and a name. The help text is searched for the entry as a
  // whole, the man page for the name alone.
  const char* kinds[] = {"0  SQL server", "1  Microsoft Access 97", "2  Microsoft Access 2000",
                         "3  ORACLE",     "4  ODBC file DSN",       "5  ODBC system DSN"};
  for (const char* kind : kinds) {
    SCOPED_TRACE(kind);
    EXPECT_NE(help.Out.find(kind), std::string::npos) << help.Out;
    // Cuts the digit and the two blanks, so "3  ORACLE" becomes "ORACLE". This holds only while
    // the kind numbers have one digit.
    const std::string name = std::string(kind).substr(3);
    EXPECT_NE(manual.find(name), std::string::npos);
  }
  for (const char* section : {".SH FILES", ".SH EXIT STATUS"}) {
    EXPECT_NE(manual.find(section), std::string::npos) << section;
  }
  for (const char* status :
       {"0  done", "1  wrong usage", "2  the connection or the database", "3  a file or folder"}) {
    EXPECT_NE(help.Out.find(status), std::string::npos) << status << "\n" << help.Out;
  }
  // The blanks on both sides let this match only a "--" standing by itself, not the start of an
  // option such as --help.
  EXPECT_NE(help.Out.find("  --  "), std::string::npos) << help.Out;
}

TEST_F(SampleTest, OutputWritesOneFilePerTable) {
  // The folder does not exist yet; the program has to create it, or the directory_iterator below
  // throws.
  const std::string out = Folder / "out";
  const Result r = RunGen(With({"generate", "--all", "--format=1", "--output", out}));
  ASSERT_EQ(r.Status, 0) << r.Err;
  // With --output the text goes to the files alone.
  EXPECT_EQ(r.Out, "");
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(out)) {
    names.push_back(entry.path().filename().string());
  }
  // The order of a directory listing is unspecified, so the names are sorted before comparing.
  // Sorting is by byte, which puts order_lines.txt before orders.txt, as '_' is below 's'.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"customers.txt", "order_lines.txt", "order_totals.txt",
                                             "orders.txt", "products.txt"}));
  const Result one = RunGen(With({"generate", "products", "--format=1"}));
  // The same command without --output must print exactly the bytes of the file, line ends
  // included.
  EXPECT_EQ(ReadBytes(out + "/products.txt"), one.Out);
}

// The four formats make the text longer than the one block the limit allows. Ignoring XFSZ
// matters: by default that signal would kill the process, but once it is ignored, which the
// started program inherits, the write returns an error that the program can report.
TEST_F(SampleTest, AFailingWriteKeepsTheOldFileWhole) {
  const std::string out = Folder / "out";
  std::filesystem::create_directory(out);
  // A hundred equal bytes are easy to recognise and stay below the limit.
  const std::string old(100, 'x');
  test_support::WriteBytes(out + "/products.txt", old);
  // A file size limit of one block makes the write fail part way.
  const Result r = RunGen(With({"generate", "products", "--format=1", "--format=3", "--format=11",
                                "--format=12", "--output", out}),
                          "trap '' XFSZ; ulimit -f 1;");
  EXPECT_EQ(r.Status, 3) << r.Err;
  EXPECT_NE(r.Err.find(out + "/products.txt"), std::string::npos) << r.Err;
  // The old content must survive byte for byte: neither cut short nor mixed with the part that was
  // written before the error.
  EXPECT_EQ(ReadBytes(out + "/products.txt"), old);
  // The old file is the only entry left, so no partly written file remains beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(out), {}), 1);
  ExpectEveryLineNamed(r.Err);
}

TEST(SorvaneGen, TableNamesThatWouldLeaveTheOutputFolderAreEscaped) {
  TempFolder folder;
  const std::string db = folder / "odd.db";
  // Each name tests one rule. A leading dot becomes %2E, a slash %2F and a percent sign %25, while
  // later dots stay: "../escape" turns into "%2E.%2Fescape" and ".." into "%2E.", which with
  // ".txt" gives "%2E..txt". Escaping the percent sign keeps a table literally named "%2Ehidden"
  // apart from ".hidden".
  const std::string sql =
      "CREATE TABLE \"../escape\" (a int); CREATE TABLE \".hidden\" (a int); "
      "CREATE TABLE \"..\" (a int); CREATE TABLE \"50%\" (a int);";
  ASSERT_EQ(std::system(("sqlite3 " + Quoted(db) + " " + Quoted(sql)).c_str()), 0);
  // Neither deep nor deep/out exists yet, so the parent folder has to be made too.
  const std::string out = folder / "deep/out";
  const Result r = RunGen(
      {"--connect", "Provider=MSDASQL.1;Extended Properties=\"DRIVER=SQLite3;Database=" + db + "\"",
       "--formats-dir", Env("SORVANE_SOURCE_DIR") + "/format", "--format=1", "generate", "--all",
       "--output", out});
  ASSERT_EQ(r.Status, 0) << r.Err;
  std::vector<std::string> names;
  // Walks the whole temporary folder rather than just the output folder: unescaped, "../escape"
  // would land in deep/escape.txt, and only a walk from above would find it.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.Path())) {
    names.push_back(std::filesystem::relative(entry.path(), folder.Path()).string());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"deep", "deep/out", "deep/out/%2E.%2Fescape.txt",
                                             "deep/out/%2E..txt", "deep/out/%2Ehidden.txt",
                                             "deep/out/50%25.txt", "odd.db"}));
}

// sorvane-gen copied where a user keeps it: beside the window in a portable
// folder (one that holds format/), or installed in bin/ with the templates in
// share/sorvane/format/, under a HOME of its own.
class CopiedProgramTest : public SampleTest {
protected:
  // Copies sorvane-gen into a fresh folder and returns its path.
  std::string Copy(bool Portable) {
    // Gives portable/sorvane-gen beside portable/format, or usr/bin/sorvane-gen with
    // usr/share/sorvane/format. The program gets no --formats-dir from the tests of this fixture,
    // so it has to find the templates from where it stands.
    const std::string dir = Folder / (Portable ? "portable" : "usr/bin");
    const std::string templates =
        Portable ? Folder / "portable/format" : Folder / "usr/share/sorvane/format";
    // copy_file does not create folders, so both have to exist first.
    std::filesystem::create_directories(dir);
    std::filesystem::create_directories(templates);
    // One template is enough: it is then the first in the list, the one Format=1 ticks. copy_file
    // throws when the target already exists, so a test that calls Copy again must first remove the
    // folders of the round before.
    std::filesystem::copy_file(Formats() + "/01_insert.txt", templates + "/01_insert.txt");
    std::filesystem::copy_file(SORVANE_GEN, dir + "/sorvane-gen");
    return dir + "/sorvane-gen";
  }
  // The settings file of the window for the copy.
  std::string WindowSettings(bool Portable) const {
    // Only builds the path. Tests without a settings file use it too, to check that the error
    // message names the place.
    return Portable ? Folder / "portable/sorvane.ini" : Folder / "home/.config/sorvane/sorvane.ini";
  }
  std::string Home() const { return Folder / "home"; }
  // Adds no options of its own, so settings and templates must be found by the program. HOME
  // points into the test folder, and the XDG variables are unset because they take precedence over
  // the defaults below HOME and could lead to the real settings of whoever runs the tests.
  Result Run(const std::string& Program, const std::vector<std::string>& Args) const {
    return RunProgram(Program, Args,
                      "HOME=" + Quoted(Home()) +
                          "; export HOME; unset XDG_CONFIG_HOME XDG_DATA_HOME; " +
                          gen_test::kEnglish);
  }
  // Creates the parent folders first, since Copy makes neither the home folder nor .config inside
  // it.
  static void Write(const std::string& Path, const std::string& Text) {
    std::filesystem::create_directories(std::filesystem::path(Path).parent_path());
    test_support::WriteBytes(Path, Text);
  }
};

TEST_F(CopiedProgramTest, TheWindowsSettingsFileGivesTheConnection) {
  // Both layouts must act alike, although the settings file and the templates lie in different
  // places.
  for (const bool portable : {true, false}) {
    SCOPED_TRACE(portable ? "portable" : "installed");
    const std::string program = Copy(portable);
    // SelDB uses the same numbers as --kind, so 4 is the file DSN and the DSN entry gives its
    // path. Format=1 supplies the choice of format for the generate run below.
    Write(WindowSettings(portable), "[setting]\nSw1=TRUE\nSelDB=4\nDSN=" + Dsn + "\nFormat=1\n");
    // A file named after this program is not the window's and is not read.
    Write(std::filesystem::path(WindowSettings(portable)).replace_filename("sorvane-gen.ini"),
          "[setting]\nSw1=TRUE\nSelDB=0\nServer=nowhere\n");
    // No connection option is passed, so the listing can only come from the window's settings; had
    // the other file been used, its server "nowhere" would have made the run fail.
    const Result tables = Run(program, {"tables"});
    EXPECT_EQ(tables.Status, 0) << tables.Err;
    EXPECT_EQ(tables.Out, "customers\nproducts\norders\norder_lines\norder_totals\n");
    // There is no --format either: the tick in the settings file chooses the INSERT template.
    const Result gen = Run(program, {"generate", "products"});
    EXPECT_EQ(gen.Status, 0) << gen.Err;
    EXPECT_NE(gen.Out.find("INSERT INTO products ("), std::string::npos) << gen.Out;
    // The next round needs clean ground: Copy throws on files that already exist, and a leftover
    // home folder would carry the settings over.
    std::filesystem::remove_all(Folder / "portable");
    std::filesystem::remove_all(Folder / "usr");
    std::filesystem::remove_all(Home());
  }
}

// Without a connection in the options or the settings file, the message says
// so and names the options that give one, instead of trying a connection.
TEST_F(CopiedProgramTest, NoConnectionSetUpIsAUsageError) {
  // Covers both layouts without a settings file, and with a file whose chosen kind lacks the value
  // it needs: an empty Server for kind 0, an empty DSN for kind 4.
  const struct {
    bool Portable;
    const char* Settings;  // nullptr: no settings file
  } cases[] = {
      {true, nullptr},
      {false, nullptr},
      // The window closed without a connection made: kind 0 with no server.
      {true, "[setting]\nSw1=TRUE\nSelDB=0\nServer=\nFormat=1\n"},
      {false, "[setting]\nSw1=TRUE\nSelDB=4\nDSN=\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Portable ? "portable " : "installed ") +
                 (c.Settings ? c.Settings : "(none)"));
    const std::string program = Copy(c.Portable);
    // With nullptr no file is written, so the program meets a path where nothing exists.
    if (c.Settings) Write(WindowSettings(c.Portable), c.Settings);
    // Every command that needs a connection has to stop with the same message, whatever its own
    // arguments are.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"tables"}, {"fields", "products"}, {"generate", "products"}}) {
      const Result r = Run(program, args);
      EXPECT_EQ(r.Status, 1) << r.Err;
      EXPECT_EQ(r.Out, "");
      EXPECT_EQ(r.Err.rfind("sorvane-gen: no connection is set up", 0), 0u) << r.Err;
      // The path is named even when no such file exists, which tells the user where one would be
      // looked for.
      EXPECT_NE(r.Err.find(WindowSettings(c.Portable)), std::string::npos) << r.Err;
      for (const char* option : {"--settings", "--kind", "--connect"}) {
        EXPECT_NE(r.Err.find(option), std::string::npos) << option << "\n" << r.Err;
      }
      // IM007 is the ODBC state for a connection with no data source or driver given. Seeing it
      // would mean that the driver manager had been asked to connect.
      EXPECT_EQ(r.Err.find("IM007"), std::string::npos) << r.Err;
      ExpectEveryLineNamed(r.Err);
    }
    std::filesystem::remove_all(Folder / "portable");
    std::filesystem::remove_all(Folder / "usr");
    std::filesystem::remove_all(Home());
  }
}

// Connects to the test server described by the SORVANE_PG_ environment variables. The requirement
// check stands in SetUp, so it comes before each test body of this fixture.
class PostgresTest : public ::testing::Test {
protected:
  void SetUp() override { SORVANE_REQUIRE_POSTGRES(); }
  // Like With above, it inserts at the front so that the command stays last. The password is
  // passed by the name of its variable and never appears among the arguments. Tests about
  // passwords build their own list, because this one already contains a password option.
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
  // Turns the attribute list of a connection string into lines: "A=1;B=2" becomes "A=1" and "B=2",
  // each on its own line.
  for (char& c : lines) c = c == ';' ? '\n' : c;
  test_support::WriteBytes(dsnFile, lines + "\n");
  // A file DSN, a system DSN and a direct connection string. The same three commands run over
  // each, so the outcome must not depend on how the connection was made.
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

    // Built anew, because the list of the run before already ends with its command.
    args = Common(way);
    // Here the format is named by its file name. The two tables cover a key of two fields and
    // names that hold a blank and Japanese characters.
    args.insert(args.end(), {"--format", "06_where.txt", "--where-keys", "generate", "order_lines",
                             "日本語 テーブル"});
    const Result gen = RunGen(args);
    ASSERT_EQ(gen.Status, 0) << gen.Err;
    // Both key fields must appear, joined by AND in key order, each with the placeholder 0.
    EXPECT_NE(gen.Out.find("WHERE order_no = 0\r\n AND line_no = 0\r\n"), std::string::npos)
        << gen.Out;
    // A field name with a blank in it has to be quoted in the statement.
    EXPECT_NE(gen.Out.find("\"列 一\" = 0"), std::string::npos) << gen.Out;

    // The facts' KEY is the table's primary key on every way; the key marks
    // come only where no kind is given.
    args = Common(way);
    args.insert(args.end(), {"fields", "--long", "order_lines"});
    const Result fields = RunGen(args);
    ASSERT_EQ(fields.Status, 0) << fields.Err;
    const std::string mark = way.front() == "--connect" ? "* " : "  ";
    for (const char* key : {"order_no", "line_no"}) {
      // The mark in front and the tab behind make this match the whole field name at the start of
      // its entry.
      const std::size_t at = fields.Out.find(mark + key + "\t");
      ASSERT_NE(at, std::string::npos) << fields.Out;
      // Cut down to one line, so that a KEY belonging to another field cannot satisfy the check
      // below.
      const std::string line = fields.Out.substr(at, fields.Out.find('\n', at) - at);
      EXPECT_NE(line.find("\tNOT NULL\tKEY\t"), std::string::npos) << line;
    }
  }
}

TEST_F(PostgresTest, AWrongPasswordIsStatusTwoAndNeverShown) {
  const std::string password = "wrong-Pa55word-h13";
  // The password arrives once through an environment variable and once through standard input;
  // neither may leak it.
  for (const bool fromStdin : {false, true}) {
    std::vector<std::string> args = {
        "--kind", "5", "--server", Env("SORVANE_PG_DSN"), "--user", Env("SORVANE_PG_USER"),
        "tables"};
    // The option comes after the command word here, which is allowed as long as no "--" stands
    // before it.
    args.push_back(fromStdin ? "--password-stdin" : "--password-env=BAD_PW");
    // The variable is exported because the program is a child of the shell that sets it. In the
    // other round the password is the first line of standard input.
    const Result r = RunGen(args, "BAD_PW=" + Quoted(password) + "; export BAD_PW;",
                            fromStdin ? password + "\n" : "");
    EXPECT_EQ(r.Status, 2) << r.Err;
    // A silent failure would pass the searches for the password below, so some message is
    // required.
    EXPECT_FALSE(r.Err.empty());
    // The message may come from the driver or the server, so the whole text is searched for the
    // password, and standard output as well.
    EXPECT_EQ(r.Err.find(password), std::string::npos) << r.Err;
    EXPECT_EQ(r.Out.find(password), std::string::npos);
    ExpectEveryLineNamed(r.Err);
  }
}

TEST_F(PostgresTest, PasswordStdinTakesTheFirstLineAsItStands) {
  const std::string password = Env("SORVANE_PG_PASSWORD");
  // The server checks the password, so status 0 means that exactly the right text was taken from
  // Input. The "\r\n" case thus shows that the '\r' is not kept as part of the password, and the
  // last case shows that an empty first line is not skipped in favour of the next.
  const struct {
    std::string Input;
    int Status;
  } cases[] = {
      {password + "\n", 0},        {password, 0},  // the last line without its line end
      {password + "\r\n", 0},      {password + "\nsecond line\n", 0},
      {"\n" + password + "\n", 2},  // an empty first line is an empty password
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Status);
    const Result r = RunGen({"--kind", "5", "--server", Env("SORVANE_PG_DSN"), "--user",
                             Env("SORVANE_PG_USER"), "--password-stdin", "tables"},
                            "", c.Input);
    EXPECT_EQ(r.Status, c.Status) << r.Err;
    // A listing appears exactly when the login worked.
    EXPECT_EQ(r.Out.empty(), c.Status != 0) << r.Out;
    EXPECT_EQ(r.Err.find(password), std::string::npos) << r.Err;
    ExpectEveryLineNamed(r.Err);
  }
}

TEST_F(PostgresTest, TheServerKindLooksUpKeysThroughSpPkeys) {
  // As in the window: the direct mode with the SQL Server kind chosen in the
  // kind list runs the server's sp_pkeys (the test database has one that
  // reports key names in lower case).
  const Result fields =
      RunGen(Common({"--kind", "0", "--connect", db_test::PgDirectString(), "fields", "Parts"}));
  ASSERT_EQ(fields.Status, 0) << fields.Err;
  // The key is marked although sp_pkeys reports it in lower case, so names are matched without
  // regard to case and printed in the table's own spelling, PartCode.
  EXPECT_EQ(fields.Out, "* PartCode\t*ワイド文字\t10\n  Label\t*ワイド文字\t40\n");
  const Result gen =
      RunGen(Common({"--kind", "0", "--connect", db_test::PgDirectString(), "--format",
                     "06_where.txt", "--where-keys", "generate", "Parts"}));
  ASSERT_EQ(gen.Status, 0) << gen.Err;
  // The mixed-case name is quoted, as PostgreSQL would otherwise fold it to lower case. The
  // placeholder is '0' because the field holds text; number fields get a bare 0.
  EXPECT_NE(gen.Out.find("\"PartCode\" = '0'"), std::string::npos) << gen.Out;
}

TEST_F(PostgresTest, AConnectionStringWithoutAKindTakesTheDriversKeys) {
  // No kind to choose sp_pkeys: the driver's primary-key call marks the keys.
  const Result fields =
      RunGen(Common({"--connect", db_test::PgDirectString(), "fields", "order_lines"}));
  ASSERT_EQ(fields.Status, 0) << fields.Err;
  // Cuts the listing before the field that follows the two keys, so both marks are compared
  // without fixing the rest of the table.
  EXPECT_EQ(fields.Out.substr(0, fields.Out.find("  item")),
            "* order_no\t 整数(int)\t \n* line_no\t 整数(int)\t \n");

  // A table without a key gets statements without WHERE: said on standard
  // error, naming the table, and the run goes on.
  const Result gen =
      RunGen(Common({"--connect", db_test::PgDirectString(), "--format", "04_delete.txt",
                     "--where-keys", "generate", "order_lines", "notes"}));
  ASSERT_EQ(gen.Status, 0) << gen.Err;
  // The empty line follows the table name directly, where a WHERE would otherwise stand.
  EXPECT_NE(gen.Out.find("DELETE FROM notes\r\n\r\n"), std::string::npos) << gen.Out;
  EXPECT_NE(gen.Err.find("テーブル notes には主キーがありません"), std::string::npos) << gen.Err;
  // order_lines has a key, so the notice must not mention it.
  EXPECT_EQ(gen.Err.find("order_lines"), std::string::npos) << gen.Err;
  ExpectEveryLineNamed(gen.Err);
}

TEST_F(SampleTest, LongFieldsAddTheFactsOfEachField) {
  // A connection string without a kind, so the keys come from the driver and both listings carry
  // their marks.
  const std::string connect = "Provider=MSDASQL.1;Extended Properties=\"DRIVER=SQLite3;Database=" +
                              (Folder / "sample/shop.db") + "\"";
  const Result plain = RunGen({"--connect", connect, "fields", "orders"});
  ASSERT_EQ(plain.Status, 0) << plain.Err;
  const Result facts = RunGen({"--connect", connect, "fields", "--long", "orders"});
  ASSERT_EQ(facts.Status, 0) << facts.Err;
  // The first three columns stay those of the plain listing.
  std::string firsts;
  // Rebuilds the plain listing from the long one by cutting each line before its third tab: "
  // a\tb\tc\td" has tabs at 3, 5 and 7 and keeps the first 7 characters. The loop relies on the
  // output ending with '\n': end + 1 is then the size and stops it.
  for (std::size_t from = 0; from < facts.Out.size();) {
    const std::size_t end = facts.Out.find('\n', from);
    const std::string line = facts.Out.substr(from, end - from);
    std::size_t tab = 0;
    // Stops as soon as a tab is missing; going on from npos + 1 would wrap to 0 and search the
    // line from its start again. Such a line is kept whole.
    for (int k = 0; k < 3 && tab != std::string::npos; ++k) tab = line.find('\t', tab + 1);
    firsts += line.substr(0, tab) + "\n";
    from = end + 1;
  }
  EXPECT_EQ(firsts, plain.Out);
  // The INTEGER PRIMARY KEY is SQLite's rowid: NOT NULL and counting up.
  EXPECT_NE(facts.Out.find("\tinteger\t\tNOT NULL\tKEY\tAUTO\n"), std::string::npos) << facts.Out;
  // Facts that do not apply leave their column empty but keep its tab, so every line has the same
  // columns: customer_id is neither a key nor counted up and ends in two empty ones.
  EXPECT_NE(facts.Out.find("  customer_id\t 整数(int)\t \tINT\tinteger\t\tNOT NULL\t\t\n"),
            std::string::npos)
      << facts.Out;
  // --long belongs to fields; tables refuses it as a usage error.
  EXPECT_EQ(RunGen({"--connect", connect, "tables", "--long"}).Status, 1);
}

// A format that chooses lines by KEY, without ###KEY# anywhere, gets the
// table's keys just the same: on a line's condition and on a block's line.
TEST_F(SampleTest, LinesChosenByKeyGetTheKeys) {
  TempFolder formats;
  // The condition in brackets chooses the fields for which the line is written, here the key
  // fields.
  test_support::WriteBytes(formats / "line.txt", "#TITLE=line\n##F[KEY]k ###FIELD#\n");
  // The outer condition applies to the whole block and the inner one to its line, so a field must
  // be neither counted up nor a key to be written.
  test_support::WriteBytes(formats / "block.txt",
                           "#TITLE=block\n##F[!AUTO]{\n##[!KEY]n ###FIELD#\n##}\n");
  // The connection is spelled out because With would name the formats folder of the source tree.
  const Result r = RunGen({"--kind", "4", "--dsn", Dsn, "--formats-dir", formats.Path().string(),
                           "--format", "line", "--format", "block", "generate", "order_lines"});
  ASSERT_EQ(r.Status, 0) << r.Err;
  // A line of 58 dashes closes the text of each format.
  const std::string dashes = std::string(58, '-') + "\r\n";
  // block.txt precedes line.txt in the list, so its three non-key fields come first although the
  // options name "line" first. The two key fields follow from the other template, and the '\n' of
  // both templates has become "\r\n".
  EXPECT_EQ(r.Out, "n product_id\r\nn quantity\r\nn unit_price\r\n" + dashes +
                       "k order_id\r\nk line_no\r\n" + dashes);
}

TEST_F(SampleTest, AFailingSpPkeysNamesTheWayToTheDriversKeys) {
  const std::string connect = "Provider=MSDASQL.1;Extended Properties=\"DRIVER=SQLite3;Database=" +
                              (Folder / "sample/shop.db") + "\"";
  // Kind 0 looks keys up through the server's sp_pkeys, which SQLite does not have, so the lookup
  // fails as a database error.
  const Result kind0 = RunGen({"--kind", "0", "--connect", connect, "fields", "products"});
  EXPECT_EQ(kind0.Status, 2) << kind0.Err;
  EXPECT_NE(kind0.Err.find("sp_pkeys"), std::string::npos) << kind0.Err;
  EXPECT_NE(kind0.Err.find("--kind を付けずに --connect で接続すると"), std::string::npos)
      << kind0.Err;
  // The advice comes in addition to the error itself, so there must be more than one line.
  EXPECT_GT(Lines(kind0.Err).size(), 1u) << kind0.Err;
  ExpectEveryLineNamed(kind0.Err);
  // Follows the advice of the message: without a kind the driver is asked for the keys, and the
  // first field gets its mark.
  const Result driver = RunGen({"--connect", connect, "fields", "orders"});
  ASSERT_EQ(driver.Status, 0) << driver.Err;
  EXPECT_EQ(driver.Out.substr(0, 2), "* ") << driver.Out;
}

TEST(AccessFile, ListsAndSaysThatTheDriverHasNoKeyLookup) {
  const std::string file = Env("SORVANE_ACCESS_MDB");
  // The test needs a real Access file from outside; without one it is skipped and does not fail.
  if (file.empty()) GTEST_SKIP() << "no Access test file";
  const std::string formats = Env("SORVANE_SOURCE_DIR") + "/format";
  const Result tables = RunGen({"--kind", "2", "--file", file, "tables"});
  ASSERT_EQ(tables.Status, 0) << tables.Err;
  ASSERT_FALSE(tables.Out.empty());
  // The file's contents are not fixed here, so the first listed table serves for the rest. The
  // check above makes sure there is one.
  const std::string table = tables.Out.substr(0, tables.Out.find('\n'));
  // An INSERT needs no key, so this must work even though the driver cannot look keys up.
  const Result gen = RunGen(
      {"--kind", "2", "--file", file, "--formats-dir", formats, "--format=1", "generate", table});
  EXPECT_EQ(gen.Status, 0) << gen.Err;
  EXPECT_NE(gen.Out.find("INSERT INTO " + table), std::string::npos) << gen.Out;
  // The same run with --where-keys added, so the key lookup is the only difference between success
  // and failure.
  const Result keys = RunGen({"--kind", "2", "--file", file, "--formats-dir", formats, "--format=1",
                              "--where-keys", "generate", table});
  EXPECT_EQ(keys.Status, 2);
  EXPECT_NE(keys.Err.find("主キー"), std::string::npos) << keys.Err;
  // Nothing is printed, not even the INSERT text, which by itself would need no key.
  EXPECT_EQ(keys.Out, "");
}

}  // namespace

// Tables in several PostgreSQL schemas: listed with their schema where the
// bare name would not find them, and opened, described and generated under
// the listed names.
class PostgresSchemasTest : public ::testing::Test {
protected:
  void SetUp() override {
    SORVANE_REQUIRE_POSTGRES();
    // Created here and not as a plain member: members are constructed before SetUp runs, which
    // would be ahead of the requirement check above.
    Scratch = std::make_unique<gen_test::TPgScratch>("sorvane_schemas_", "pg_schemas.sql");
    // Prints the three forms of the table name on one line, then one line for each field, so the
    // test can read off both the naming and the table that was really opened.
    test_support::WriteBytes(Folder / "names.txt",
                             "#TITLE=names\r\n[###TABLE#][###SCHEMA#][###TABLENAME#]\r\n"
                             "##F###FIELD#\r\n");
    // The same name line with NAMEQUOTE switched on and no field lines; the two outputs are
    // compared side by side below.
    test_support::WriteBytes(Folder / "quoted.txt",
                             "#TITLE=quoted\r\n#NAMEQUOTE=ON\r\n"
                             "[###TABLE#][###SCHEMA#][###TABLENAME#]\r\n");
  }
  // No --kind is given, so keys come from the driver and show as "* ". The formats folder is the
  // test's own, which holds just the two templates written in SetUp.
  std::vector<std::string> With(std::vector<std::string> Args) const {
    Args.insert(Args.begin(),
                {"--user", Env("SORVANE_PG_USER"), "--password-env", "SORVANE_PG_PASSWORD",
                 "--connect", Scratch->AdoString, "--formats-dir", Folder.Path().string()});
    return Args;
  }
  // Its AdoString is the connection string With uses; its Sql runs further statements on the same
  // database.
  std::unique_ptr<gen_test::TPgScratch> Scratch;
  TempFolder Folder;
};

TEST_F(PostgresSchemasTest, TablesOfEverySchemaAreListedOpenedAndGenerated) {
  const Result tables = RunGen(With({"tables"}));
  ASSERT_EQ(tables.Status, 0) << tables.Err;
  // customers exists in two schemas and is therefore listed with the schema both times, with
  // "public" quoted. Names that need quoting carry their quotes in the listing, so a line can be
  // passed back as a TABLE argument unchanged.
  EXPECT_EQ(tables.Out,
            "\"Sales Dept\".\"Orders\"\nelsewhere.far_away\nnc.customers\n\"public\".customers\n"
            "plain\n販売.\"注文 一覧\"\n");

  const struct {
    std::string Table;
    // Includes the two-character key mark. The key differs between the two customers tables, code
    // against id, which shows that the right one was opened.
    std::string FirstField;  // the key, from that schema's table
    std::string Names;       // without #NAMEQUOTE
    std::string Quoted;      // with #NAMEQUOTE=ON
  } cases[] = {
      {"nc.customers", "* code", "[nc.customers][nc][customers]", "[nc.customers][nc][customers]"},
      {"\"public\".customers", "* id", "[\"public\".customers][public][customers]",
       "[\"public\".customers][\"public\"][customers]"},
      {"plain", "* id", "[plain][][plain]", "[plain][][plain]"},
      {"elsewhere.far_away", "* far_id", "[elsewhere.far_away][elsewhere][far_away]",
       "[elsewhere.far_away][elsewhere][far_away]"},
      {"\"Sales Dept\".\"Orders\"", "* order_no", "[\"Sales Dept\".\"Orders\"][Sales Dept][Orders]",
       "[\"Sales Dept\".\"Orders\"][\"Sales Dept\"][Orders]"},
      {"販売.\"注文 一覧\"", "* 番号", "[販売.\"注文 一覧\"][販売][注文 一覧]",
       "[販売.\"注文 一覧\"][販売][注文 一覧]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Table);
    const Result fields = RunGen(With({"fields", c.Table}));
    ASSERT_EQ(fields.Status, 0) << fields.Err;
    EXPECT_EQ(fields.Out.substr(0, fields.Out.find('\t')), c.FirstField) << fields.Out;

    const Result names = RunGen(With({"--format", "names.txt", "generate", c.Table}));
    ASSERT_EQ(names.Status, 0) << names.Err;
    EXPECT_EQ(names.Out.substr(0, names.Out.find("\r\n")), c.Names) << names.Out;
    // substr(2) drops the key mark, as the template writes the bare field name. The line ends on
    // both sides make sure it is a whole line.
    EXPECT_NE(names.Out.find("\r\n" + c.FirstField.substr(2) + "\r\n"), std::string::npos)
        << names.Out;
    // In these cases only the schema changes with the setting: Sales Dept becomes "Sales Dept" in
    // quotes, while the table name stays Orders. The schema 販売 needs no quotes and gets none, and
    // a table listed without a schema has an empty one.
    const Result quoted = RunGen(With({"--format", "quoted.txt", "generate", c.Table}));
    ASSERT_EQ(quoted.Status, 0) << quoted.Err;
    EXPECT_EQ(quoted.Out.substr(0, quoted.Out.find("\r\n")), c.Quoted) << quoted.Out;
  }
  // A bare name that the list does not show is not taken.
  const Result unlisted = RunGen(With({"fields", "customers"}));
  // Two schemas have a customers table, so the bare name is refused as a usage error and no table
  // is picked.
  EXPECT_EQ(unlisted.Status, 1) << unlisted.Err;
}

TEST_F(PostgresSchemasTest, AnUnreadableTableStopsOnlyItsOwnFile) {
  // Planning the view's query divides by zero: the view is listed, but
  // reading its structure fails.
  Scratch->Sql("CREATE VIEW public.broken AS SELECT 1 / 0 AS x");
  const std::string out = Folder / "out";
  const Result files =
      RunGen(With({"--format", "names.txt", "--output", out, "generate", "--all"}));
  // The run ends with the database status even though the other files were written, so a script
  // can tell that the set is incomplete.
  EXPECT_EQ(files.Status, 2) << files.Err;
  // The view was created as public.broken, but the message uses the name under which it is listed.
  EXPECT_NE(files.Err.find("テーブル broken を読めませんでした"), std::string::npos) << files.Err;
  ExpectEveryLineNamed(files.Err);
  std::vector<std::string> written;
  for (const auto& entry : std::filesystem::directory_iterator(out)) {
    written.push_back(entry.path().filename().string());
  }
  std::sort(written.begin(), written.end());
  // All six readable tables have their file and the view has none, not even an empty one. Quotes,
  // blanks and Japanese characters stay as they are in file names.
  EXPECT_EQ(written,
            (std::vector<std::string>{"\"Sales Dept\".\"Orders\".txt", "\"public\".customers.txt",
                                      "elsewhere.far_away.txt", "nc.customers.txt", "plain.txt",
                                      "販売.\"注文 一覧\".txt"}));
  // 31 is the length of the first line: 14 + 4 + 11 characters for the three bracketed names and 2
  // for the line end.
  EXPECT_EQ(ReadBytes(out + "/nc.customers.txt").substr(0, 31),
            "[nc.customers][nc][customers]\r\n");

  // Standard output stops at the table, as it always has.
  const Result shown = RunGen(With({"--format", "names.txt", "generate", "--all"}));
  EXPECT_EQ(shown.Status, 2) << shown.Err;
  // Nothing is printed at all, not even for the tables that can be read.
  EXPECT_EQ(shown.Out, "");
  ExpectEveryLineNamed(shown.Err);
}
