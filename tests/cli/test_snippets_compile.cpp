// SPDX-License-Identifier: Apache-2.0
// The code snippets of the shipped formats 11 to 14 and 30 (C++ with Qt, Java
// JDBC, Python DB-API for psycopg2 and PyMySQL, C# ADO.NET, Python's sqlite3),
// made by sorvane-gen for tables with awkward names and for tables with a
// column of every type: each is compiled by its language's own compiler or
// parser with the typed variables its type mapping gives, the SQL in its string
// literals is read back and compared, and on SQLite it is run against the table
// it was made from. The Python SELECTs and the Java INSERT also run through the
// engines' own drivers: the rows they read and write are checked.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdlib>
#include <regex>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "DbTestSupport.h"
#include "GenProcess.h"

namespace {

using db_test::Env;
using db_test::TempFolder;
using test_support::ReadBytes;
using test_support::WriteBytes;

enum Lang { Cpp, Java, Python, CSharp, PythonSqlite, LangCount };

// What the test knows of each snippet: its format, where its SQL literals
// start and end, and the file its wrapped code is compiled from.
struct Language {
  const char* Name;
  const char* Format;
  const char* SqlFrom;
  const char* SqlTo;
  const char* Source;
};
const std::array<Language, LangCount> kLanguages = {{
    {"C++", "11_cpp_qt.txt", "insertQuery.prepare(", ");", "snippet.cpp"},
    {"Java", "12_java_jdbc.txt", "String insertSql =", ";", "Snippet.java"},
    {"Python", "13_python_dbapi.txt", "select_sql = (", ")", "snippet.py"},
    {"C#", "14_csharp_ado.txt", "new SqlCommand(", ", connection", "Snippet.cs"},
    {"Python sqlite3", "30_python_sqlite3.txt", "select_sql = (", ")", "snippet.py"},
}};

bool IsPython(Lang L) {
  return L == Python || L == PythonSqlite;
}

const std::string kDashes = std::string(58, '-') + "\r\n";

struct Field {
  std::string Name;                          // as the table has it
  std::string Sql;                           // as the SQL must write it
  std::array<std::string, LangCount> Param;  // its variable in each language
};

std::array<std::string, LangCount> Same(const std::string& Param) {
  return {Param, Param, Param, Param, Param};
}

struct Case {
  std::string Table;
  std::string TableSql;
  std::vector<Field> Fields;       // none: only compiled, the SQL and binds not compared
  std::vector<std::string> Where;  // the where fields, in table order
  bool WhereKeys;                  // ask for them with --where-keys, not --where
};

using gen_test::CrLfLines;
using gen_test::Quoted;
using gen_test::Result;
using gen_test::RunGen;
using gen_test::Shell;

std::string Join(const std::vector<std::string>& Parts, const std::string& Separator) {
  std::string out;
  for (std::size_t i = 0; i < Parts.size(); ++i) out += (i ? Separator : "") + Parts[i];
  return out;
}

const Field& FieldNamed(const Case& C, const std::string& Name) {
  for (const Field& f : C.Fields) {
    if (f.Name == Name) return f;
  }
  throw std::runtime_error("no field " + Name + " in the case");
}

// The SQL that snippet L must hold, blanks as single spaces.
std::string ExpectedSql(Lang L, const Case& C) {
  std::vector<std::string> names, params, sets, wheres;
  for (const Field& f : C.Fields) {
    names.push_back(f.Sql);
    params.push_back(f.Param[L]);
    sets.push_back(f.Sql + " = @" + f.Param[L]);
  }
  for (const std::string& w : C.Where) {
    const Field& f = FieldNamed(C, w);
    const std::string& p = f.Param[L];
    wheres.push_back(f.Sql + (L == Python         ? " = %(" + p + ")s"
                              : L == PythonSqlite ? " = :" + p
                                                  : " = @W_" + p));
  }
  const std::string into = "INSERT INTO " + C.TableSql + " (" + Join(names, ", ") + ") VALUES (";
  switch (L) {
    case Cpp:
      return into + ":" + Join(params, ", :") + ")";
    case Java:
      return into + Join(std::vector<std::string>(names.size(), "?"), ", ") + ")";
    case Python:
    case PythonSqlite:
      return "SELECT " + Join(names, ", ") + " FROM " + C.TableSql + " WHERE " +
             Join(wheres, " AND ");
    default:
      return "UPDATE " + C.TableSql + " SET " + Join(sets, ", ") + " WHERE " +
             Join(wheres, " AND ");
  }
}

// The lines that bind the values in snippet L, without their indent, in order.
std::vector<std::string> ExpectedBinds(Lang L, const Case& C) {
  std::vector<std::string> lines;
  int index = 0;
  for (const Field& f : C.Fields) {
    const std::string& p = f.Param[L];
    ++index;
    if (L == Cpp) lines.push_back("insertQuery.bindValue(\":" + p + "\", " + p + ");");
    if (L == Java)
      lines.push_back("insertStatement.setObject(" + std::to_string(index) + ", " + p + ");");
    if (L == CSharp) {
      lines.push_back("updateCommand.Parameters.AddWithValue(\"@" + p + "\", (object)" + p +
                      " ?? DBNull.Value);");
    }
  }
  for (const std::string& w : C.Where) {
    const std::string& p = FieldNamed(C, w).Param[L];
    if (IsPython(L)) lines.push_back("\"" + p + "\": " + p + ",");
    if (L == CSharp) {
      lines.push_back("updateCommand.Parameters.AddWithValue(\"@W_" + p + "\", (object)W_" + p +
                      " ?? DBNull.Value);");
    }
  }
  return lines;
}

// The variables snippet L takes: every field's, for the SELECT of Python the
// where fields', and for the UPDATE of C# also the where fields' with "W_".
std::vector<std::string> Variables(Lang L, const Case& C) {
  std::vector<std::string> out;
  if (!IsPython(L)) {
    for (const Field& f : C.Fields) out.push_back(f.Param[L]);
  }
  if (IsPython(L) || L == CSharp) {
    for (const std::string& w : C.Where) {
      out.push_back((L == CSharp ? "W_" : "") + FieldNamed(C, w).Param[L]);
    }
  }
  return out;
}

std::string Trimmed(const std::string& Line) {
  const std::size_t first = Line.find_first_not_of(' ');
  return first == std::string::npos ? "" : Line.substr(first);
}

// The string literals of Code between the first From and the next To outside
// a literal, decoded and joined, runs of blanks as one. A code string may
// escape only "\" and the double quote.
std::string SqlOfLiterals(const std::string& Code, const std::string& From, const std::string& To) {
  std::size_t i = Code.find(From);
  if (i == std::string::npos) {
    ADD_FAILURE() << "no \"" << From << "\" in\n" << Code;
    return "";
  }
  std::string text;
  for (i += From.size(); i < Code.size() && Code.compare(i, To.size(), To) != 0; ++i) {
    if (Code[i] != '"') continue;
    for (++i; i < Code.size() && Code[i] != '"'; ++i) {
      if (Code[i] == '\\') {
        ++i;
        if (i == Code.size() || (Code[i] != '\\' && Code[i] != '"')) {
          ADD_FAILURE() << "unexpected escape in a string of\n" << Code;
          return "";
        }
      }
      text += Code[i];
    }
  }
  return std::regex_replace(text, std::regex(" +"), " ");
}

// Snippet L, which defines a function of its own, as a file its compiler
// takes: with the headers, imports or class its types need.
std::string Wrapped(Lang L, const std::string& Snippet) {
  switch (L) {
    case Cpp:
      return "#include <QByteArray>\n#include <QDate>\n#include <QDateTime>\n#include <QDebug>\n"
             "#include <QSqlDatabase>\n#include <QSqlError>\n#include <QSqlQuery>\n"
             "#include <QString>\n#include <QTime>\n#include <QVariant>\n\n" +
             Snippet;
    case Java:
      return "import java.sql.Connection;\nimport java.sql.PreparedStatement;\n"
             "import java.sql.SQLException;\n\nclass Snippet {\n" +
             Snippet + "}\n";
    case Python:
    case PythonSqlite:
      return "import datetime\r\nimport decimal\r\n\r\n\r\n" + Snippet;
    default:
      return "using System;\nusing System.Data.SqlClient;\n\npublic static class Snippet\n{\n" +
             Snippet + "}\n";
  }
}

struct Tool {
  const char* Command;  // a shell test that holds when the tool is there
  const char* Package;  // the Debian package that brings it
};

// The tools each check needs; a missing one fails the test with its package.
std::vector<Tool> ToolsOf(Lang L) {
  switch (L) {
    case Cpp:
      return {{"command -v g++", "build-essential"},
              {"command -v pkg-config", "pkg-config"},
              {"pkg-config --exists Qt6Sql", "qt6-base-dev"}};
    case Java:
      return {{"command -v javac", "openjdk-17-jdk-headless"}};
    case Python:
    case PythonSqlite:
      return {{"command -v python3", "python3"}};
    default:
      return {{"command -v mcs", "mono-mcs"},
              {"ls /usr/lib/mono/4.5/System.Data.dll", "libmono-system-data4.0-cil"}};
  }
}

std::string CompileCommand(Lang L, const std::string& Folder) {
  const std::string source = Quoted(Folder + "/" + kLanguages[L].Source);
  switch (L) {
    case Cpp:
      return "g++ -std=c++17 -fsyntax-only -fPIC -Wall -Wextra -Werror $(pkg-config --cflags "
             "Qt6Sql) " +
             source;
    case Java:
      return "javac -encoding UTF-8 -Xlint:all -Werror -d " + Quoted(Folder + "/classes") + " " +
             source;
    case Python:
    case PythonSqlite:
      return "python3 " + Quoted(Env("SORVANE_SOURCE_DIR") + "/tests/snippets/check_python.py") +
             " " + source;
    default:
      return "mcs -target:library -r:System.Data.dll -warnaserror+ -codepage:utf8 -out:" +
             Quoted(Folder + "/Snippet.dll") + " " + source;
  }
}

// Compiles snippet L; a failure shows the compiler's words and the file.
void ExpectCompiles(Lang L, const std::string& Snippet) {
  for (const Tool& tool : ToolsOf(L)) {
    if (Shell(tool.Command).Status != 0) {
      ADD_FAILURE() << kLanguages[L].Name << ": \"" << tool.Command
                    << "\" fails: install the Debian package " << tool.Package
                    << " (script/install-deps does)";
      return;
    }
  }
  TempFolder folder;
  const std::string code = Wrapped(L, Snippet);
  WriteBytes(folder / kLanguages[L].Source, code);
  const Result r = Shell(CompileCommand(L, folder.Path().string()));
  EXPECT_EQ(r.Status, 0) << kLanguages[L].Name << " does not take the snippet:\n"
                         << r.Out << "\n--- " << kLanguages[L].Source << "\n"
                         << code;
}

// Runs SQL on the SQLite file Db; unbound parameters (:name of sqlite3) are
// NULL there. The %(name)s of psycopg2 and PyMySQL is no SQLite parameter, so
// it becomes NULL first.
void ExpectSqliteTakes(Lang L, const std::string& Db, std::string Sql) {
  if (L == Python) Sql = std::regex_replace(Sql, std::regex("%\\([^)]*\\)s"), "NULL");
  TempFolder folder;
  WriteBytes(folder / "statement.sql", Sql + ";\n");
  const Result r = Shell("sqlite3 -bail " + Quoted(Db) + " <" + Quoted(folder / "statement.sql"));
  EXPECT_EQ(r.Status, 0) << kLanguages[L].Name << ": SQLite refuses\n" << Sql << "\n" << r.Out;
}

// Generates the five snippets for C with the connection options Args and
// checks each; Db is the SQLite file to run the SQL on, or empty.
void CheckSnippets(const Case& C, std::vector<std::string> Args, const std::string& Db) {
  Args.insert(Args.end(), {"--formats-dir", Env("SORVANE_SOURCE_DIR") + "/format"});
  for (const Language& language : kLanguages)
    Args.insert(Args.end(), {"--format", language.Format});
  if (C.WhereKeys) Args.push_back("--where-keys");
  for (const std::string& w : C.Where) {
    if (!C.WhereKeys) Args.insert(Args.end(), {"--where", w});
  }
  Args.insert(Args.end(), {"generate", C.Table});
  const Result gen = RunGen(Args);
  ASSERT_EQ(gen.Status, 0) << gen.Err;

  // Five texts in list order, each closed by the dashes, every line end CR LF.
  std::vector<std::string> snippets;
  for (std::size_t start = 0, end; start < gen.Out.size(); start = end + kDashes.size()) {
    end = gen.Out.find(kDashes, start);
    ASSERT_NE(end, std::string::npos) << "a text without its dashes:\n" << gen.Out;
    snippets.push_back(gen.Out.substr(start, end - start));
  }
  ASSERT_EQ(snippets.size(), std::size_t{LangCount}) << gen.Out;
  std::size_t lineEnds = 0;
  for (std::size_t i = gen.Out.find("\r\n"); i != std::string::npos;
       i = gen.Out.find("\r\n", i + 2)) {
    ++lineEnds;
  }
  EXPECT_EQ(std::count(gen.Out.begin(), gen.Out.end(), '\n'), lineEnds) << "a lone LF";

  for (int l = 0; l < LangCount; ++l) {
    const Lang L = static_cast<Lang>(l);
    const std::string& snippet = snippets[l];
    SCOPED_TRACE(std::string(kLanguages[L].Name) + " of " + C.Table);
    const std::string sql = SqlOfLiterals(snippet, kLanguages[L].SqlFrom, kLanguages[L].SqlTo);
    if (!C.Fields.empty()) {
      // The variables are distinct, so names such as reply-to and reply_to
      // get two.
      const std::vector<std::string> vars = Variables(L, C);
      ASSERT_EQ(std::set<std::string>(vars.begin(), vars.end()).size(), vars.size());

      EXPECT_EQ(sql, ExpectedSql(L, C)) << snippet;

      std::vector<std::string> trimmed;
      for (const std::string& line : CrLfLines(snippet)) trimmed.push_back(Trimmed(line));
      const std::vector<std::string> binds = ExpectedBinds(L, C);
      const bool bound =
          std::search(trimmed.begin(), trimmed.end(), binds.begin(), binds.end()) != trimmed.end();
      EXPECT_TRUE(bound) << "the binds\n" << Join(binds, "\n") << "\nare not in\n" << snippet;
    }

    ExpectCompiles(L, snippet);
    if (!Db.empty()) ExpectSqliteTakes(L, Db, sql);
  }
}

// SQLite keeps the letter case of names, so only names that are no plain
// identifier or are keywords need quotes ("Version" does not). The variable
// takes "_" for other characters, a trailing "_" for a keyword of its
// language, a leading one before a digit, and "_2" when the name is taken.
const std::vector<Field> kOrderFields = {
    {"id", "id", Same("id")},
    {"Version", "Version", Same("Version")},
    {"select", "\"select\"", Same("select")},
    {"default", "\"default\"", {"default_", "default_", "default", "default_", "default"}},
    {"class", "class", Same("class_")},
    {"reply-to", "\"reply-to\"", Same("reply_to_2")},
    {"reply_to", "reply_to", Same("reply_to")},
    {"my col", "\"my col\"", Same("my_col")},
    {"a\"quote", "\"a\"\"quote\"", Same("a_quote")},
    {"顧客名", "顧客名", Same("顧客名")},
    {"1st", "\"1st\"", Same("_1st")},
};

TEST(SnippetsCompile, SqliteTableWithAwkwardNames) {
  TempFolder folder;
  const std::string db = folder / "awkward.db";
  const std::string create =
      "CREATE TABLE \"order\" (id INTEGER PRIMARY KEY, \"Version\" TEXT, \"select\" INTEGER, "
      "\"default\" TEXT, class TEXT, \"reply-to\" TEXT, reply_to TEXT, \"my col\" TEXT, "
      "\"a\"\"quote\" TEXT, 顧客名 TEXT, \"1st\" INTEGER);";
  ASSERT_EQ(Shell("sqlite3 " + Quoted(db) + " " + Quoted(create)).Status, 0);
  const std::vector<std::string> connect = {
      "--connect", "Provider=MSDASQL.1;Extended Properties=\"DRIVER=SQLite3;Database=" + db + "\""};

  std::vector<std::string> allButKey;
  for (std::size_t i = 1; i < kOrderFields.size(); ++i) allButKey.push_back(kOrderFields[i].Name);
  const Case cases[] = {
      {"order", "\"order\"", kOrderFields, {"id"}, true},
      {"order", "\"order\"", kOrderFields, allButKey, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("where " + Join(c.Where, ", "));
    CheckSnippets(c, connect, db);
  }

  // A quoted name inside a code string has its quotes escaped.
  const Result gen =
      RunGen({connect[0], connect[1], "--formats-dir", Env("SORVANE_SOURCE_DIR") + "/format",
              "--format", "11_cpp_qt.txt", "generate", "order"});
  ASSERT_EQ(gen.Status, 0) << gen.Err;
  for (const char* fragment : {"\"INSERT INTO \\\"order\\\" (\"", "\"\\\"a\\\"\\\"quote\\\", \""}) {
    EXPECT_NE(gen.Out.find(fragment), std::string::npos) << fragment << "\n" << gen.Out;
  }
}

// A column of every type each engine has, made from the fixtures of the
// column-facts test: every class and nullability meets the type mapping.
std::string SupportFile(const std::string& Name) {
  return Env("SORVANE_SOURCE_DIR") + "/tests/support/" + Name;
}

const Case kEveryType = {"every_type", "every_type", {}, {"id"}, true};

TEST(SnippetsCompile, SqliteTableOfEveryType) {
  TempFolder folder;
  const std::string db = folder / "types.db";
  const Result made =
      Shell("sqlite3 " + Quoted(db) + " <" + Quoted(SupportFile("column_facts_sqlite.sql")));
  ASSERT_EQ(made.Status, 0) << made.Out;
  // Not run: unbound parameters are NULL, which its NOT NULL columns refuse.
  CheckSnippets(kEveryType,
                {"--connect",
                 "Provider=MSDASQL.1;Extended Properties=\"DRIVER=SQLite3;Database=" + db + "\""},
                "");
}

class SnippetsOnPostgres : public ::testing::Test {
protected:
  void SetUp() override { SORVANE_REQUIRE_POSTGRES(); }
};

TEST_F(SnippetsOnPostgres, MixedCaseSpacesQuotesAndJapanese) {
  // PostgreSQL folds unquoted names to lower case: mixed-case names are quoted.
  const Case cases[] = {
      {"Parts",
       "\"Parts\"",
       {{"PartCode", "\"PartCode\"", Same("PartCode")}, {"Label", "\"Label\"", Same("Label")}},
       {"PartCode"},
       true},
      {"odd \"name", "\"odd \"\"name\"", {{"id", "id", Same("id")}}, {"id"}, false},
      {"日本語 テーブル",
       "\"日本語 テーブル\"",
       {{"列 一", "\"列 一\"", Same("列_一")}, {"名前", "名前", Same("名前")}},
       {"列 一"},
       true},
  };
  const std::vector<std::string> connect = {"--connect",      db_test::PgDirectString(),
                                            "--user",         Env("SORVANE_PG_USER"),
                                            "--password-env", "SORVANE_PG_PASSWORD"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Table);
    CheckSnippets(c, connect, "");
  }
}

// A database of the test's own for the every-type tables, made and dropped
// with the engine's own client over loopback.
class TScratchOfClient {
public:
  // Client runs the statement after it; Name is the database's.
  TScratchOfClient(std::string Client, std::string Name)
      : FClient(std::move(Client)), FName(std::move(Name)) {
    Drop();
    const Result created = Shell(FClient + " " + Quoted("CREATE DATABASE " + FName));
    if (created.Status != 0) throw std::runtime_error("CREATE DATABASE failed: " + created.Out);
    FCreated = true;
  }
  ~TScratchOfClient() {
    if (FCreated) Drop();
  }
  TScratchOfClient(const TScratchOfClient&) = delete;
  TScratchOfClient& operator=(const TScratchOfClient&) = delete;
  const std::string& Name() const { return FName; }

private:
  void Drop() const { Shell(FClient + " " + Quoted("DROP DATABASE IF EXISTS " + FName)); }
  std::string FClient;
  std::string FName;
  bool FCreated = false;
};

std::string ScratchName(const std::string& Prefix) {
  return Prefix + std::to_string(::getpid());
}

// The engines' own clients over loopback, each followed by its database and
// statement, and sorvane-gen's connection options for the database Name.
std::string Psql() {
  return "PGPASSWORD=" + Quoted(Env("SORVANE_PG_PASSWORD")) + " psql -X -q -v ON_ERROR_STOP=1 -h " +
         Env("SORVANE_PG_HOST") + " -p " + Env("SORVANE_PG_PORT") + " -U " +
         Quoted(Env("SORVANE_PG_USER"));
}

std::vector<std::string> PgOptions(const std::string& Name) {
  std::string connection = db_test::PgDirectString();
  const std::string database = "Database=" + Env("SORVANE_PG_DATABASE");
  connection.replace(connection.find(database), database.size(), "Database=" + Name);
  return {"--connect",      connection,           "--user", Env("SORVANE_PG_USER"),
          "--password-env", "SORVANE_PG_PASSWORD"};
}

std::string MariaDbClient() {
  return "mariadb --no-defaults --protocol=TCP -h 127.0.0.1 -P " + Env("SORVANE_MARIADB_PORT") +
         " -u " + Quoted(Env("SORVANE_MARIADB_USER")) + " -p" +
         Quoted(Env("SORVANE_MARIADB_PASSWORD"));
}

std::vector<std::string> MariaDbOptions(const std::string& Name) {
  return {"--connect",
          "Provider=MSDASQL.1;Extended Properties=\"DRIVER=MariaDB Unicode;Server=127.0.0.1;Port=" +
              Env("SORVANE_MARIADB_PORT") + ";Database=" + Name + "\"",
          "--user",
          Env("SORVANE_MARIADB_USER"),
          "--password-env",
          "SORVANE_MARIADB_PASSWORD"};
}

TEST_F(SnippetsOnPostgres, TableOfEveryType) {
  TScratchOfClient scratch(Psql() + " -d " + Quoted(Env("SORVANE_PG_DATABASE")) + " -c",
                           ScratchName("sorvane_snippets_"));
  const Result loaded =
      Shell(Psql() + " -d " + scratch.Name() + " -f " + Quoted(SupportFile("column_facts_pg.sql")));
  ASSERT_EQ(loaded.Status, 0) << loaded.Out;
  // The fixture has a table of that name in another schema too: both are
  // listed with their schema.
  Case everyType = kEveryType;
  everyType.Table = everyType.TableSql = "\"public\".every_type";
  CheckSnippets(everyType, PgOptions(scratch.Name()), "");
}

TEST(SnippetsOnMariaDb, TableOfEveryType) {
  SORVANE_REQUIRE_MARIADB();
  // The test user may make databases of this prefix only.
  TScratchOfClient scratch(MariaDbClient() + " -e", ScratchName("sorvane_scratch_snippets_"));
  const Result loaded = Shell(MariaDbClient() + " " + scratch.Name() + " <" +
                              Quoted(SupportFile("column_facts_mariadb.sql")));
  ASSERT_EQ(loaded.Status, 0) << loaded.Out;
  CheckSnippets(kEveryType, MariaDbOptions(scratch.Name()), "");
}

// ---- The snippets run through the engines' own drivers.

// The one text that format Format gives for Table with the connection
// options Options and the keys as where fields, without its closing dashes.
std::string Generated(const std::string& Format, const std::string& Table,
                      std::vector<std::string> Options) {
  Options.insert(Options.end(), {"--formats-dir", Env("SORVANE_SOURCE_DIR") + "/format", "--format",
                                 Format, "--where-keys", "generate", Table});
  const Result gen = RunGen(Options);
  EXPECT_EQ(gen.Status, 0) << gen.Err;
  const std::size_t end = gen.Out.rfind(kDashes);
  EXPECT_EQ(end + kDashes.size(), gen.Out.size()) << gen.Out;
  return end == std::string::npos ? gen.Out : gen.Out.substr(0, end);
}

// True when every tool is there; otherwise a failure names its package.
bool Have(const std::vector<Tool>& Tools) {
  for (const Tool& tool : Tools) {
    if (Shell(tool.Command).Status != 0) {
      ADD_FAILURE() << "\"" << tool.Command << "\" fails: install the Debian package "
                    << tool.Package << " (script/install-deps does)";
      return false;
    }
  }
  return true;
}

// The table of the Python runs: a composite key, a keyword, upper case, a
// blank and Japanese in its names. Three rows share one part of the key (7, 2)
// with the row the SELECT must give back, alone, in the table's order.
const char* const kKeyedTable = "Order Lines";
const char* const kKeyedColumns =
    R"(("from" integer, "LineNo" integer, "ship to" varchar(40) NOT NULL, 品名 varchar(40), )"
    R"(note text, PRIMARY KEY ("from", "LineNo")))";
const char* const kKeyedRows =
    R"(VALUES (7, 1, 'Dock 1', 'ボルト', 'spare'), (7, 2, 'Dock 4', 'ねじ', NULL), )"
    R"((8, 2, 'Dock 9', 'ナット', NULL))";

// MariaDB's text of the double-quoted names in SQL.
std::string Backticked(std::string Sql) {
  std::replace(Sql.begin(), Sql.end(), '"', '`');
  return Sql;
}

// Runs the Python snippet select_rows with the driver that the lines Connect
// import and connect (to the database sys.argv[1], Database): inserts the rows
// into the table Table (as its SQL writes it), asks for key (7, 2) by the
// snippet's parameter names, and rolls back. Debian's Python: the drivers are
// its packages, whatever other python3 comes first on the path.
void ExpectPythonSelects(const std::string& Snippet, const std::string& Connect,
                         const std::string& Table, const std::string& Database) {
  const std::string script = "import datetime\nimport decimal\nimport os\nimport sys\n\n" +
                             Connect + "\n\n\n" + Snippet + "\n\ncursor = connection.cursor()\n" +
                             "cursor.execute(\"\"\"INSERT INTO " + Table + " " + kKeyedRows +
                             "\"\"\")\n" +
                             "rows = [tuple(row) for row in select_rows(cursor, from_=7, "
                             "LineNo=2)]\n"
                             "connection.rollback()\n"
                             "if rows != [(7, 2, \"Dock 4\", \"ねじ\", None)]:\n"
                             "    sys.exit(\"select_rows gave \" + repr(rows))\n";
  TempFolder folder;
  WriteBytes(folder / "run.py", script);
  const Result r = Shell("/usr/bin/python3 " + Quoted(folder / "run.py") + " " + Quoted(Database));
  EXPECT_EQ(r.Status, 0) << r.Out << "\n--- run.py\n" << script;
}

// Compiles the Java snippet insertRow in a class whose main connects with the
// JDBC driver of Jar to Url, the user and password in the variables User and
// Password, and calls it with Values; runs it with the driver on the class
// path. One compiler and one JVM run per engine.
void ExpectJavaInserts(const std::string& Snippet, const std::string& Jar, const std::string& Url,
                       const std::string& User, const std::string& Password,
                       const std::string& Values) {
  const std::string code =
      "import java.sql.Connection;\nimport java.sql.DriverManager;\n"
      "import java.sql.PreparedStatement;\nimport java.sql.SQLException;\n\nclass Main {\n" +
      Snippet +
      "\n    public static void main(String[] args) throws SQLException {\n"
      "        try (Connection connection = DriverManager.getConnection(args[0],\n"
      "                System.getenv(args[1]), System.getenv(args[2]))) {\n"
      "            insertRow(connection, " +
      Values + ");\n        }\n    }\n}\n";
  TempFolder folder;
  WriteBytes(folder / "Main.java", code);
  const std::string classes = folder / "classes";
  const Result r =
      Shell("javac -encoding UTF-8 -Xlint:all -Werror -d " + Quoted(classes) + " " +
            Quoted(folder / "Main.java") + " && java -cp " + Quoted(classes + ":" + Jar) +
            " Main " + Quoted(Url) + " " + User + " " + Password);
  EXPECT_EQ(r.Status, 0) << r.Out << "\n--- Main.java\n" << code;
}

// Builds the C++ snippet insertRow into a program with Qt's SQL module whose
// main connects with Qt's driver Driver (from the Debian package Package) to
// the database Name on Host and Port, the user and password in the variables
// User and Password, and calls it with Values; runs it.
void ExpectQtInserts(const std::string& Snippet, const std::string& Driver,
                     const std::string& Package, const std::string& Host, const std::string& Port,
                     const std::string& Name, const std::string& User, const std::string& Password,
                     const std::string& Values) {
  if (!Have(ToolsOf(Cpp))) return;
  const std::string code =
      "#include <QCoreApplication>\n#include <cstdlib>\n" + Wrapped(Cpp, Snippet) +
      "\nint main(int argc, char** argv)\n{\n"
      "    QCoreApplication app(argc, argv);\n"
      "    const QString driver = QString::fromUtf8(argv[1]);\n"
      "    if (!QSqlDatabase::isDriverAvailable(driver)) {\n"
      "        qWarning() << \"no Qt SQL driver\" << driver << \"- install\" << argv[7];\n"
      "        return 1;\n"
      "    }\n"
      "    QSqlDatabase db = QSqlDatabase::addDatabase(driver);\n"
      "    db.setHostName(QString::fromUtf8(argv[2]));\n"
      "    db.setPort(QString::fromUtf8(argv[3]).toInt());\n"
      "    db.setDatabaseName(QString::fromUtf8(argv[4]));\n"
      "    db.setUserName(QString::fromUtf8(std::getenv(argv[5])));\n"
      "    db.setPassword(QString::fromUtf8(std::getenv(argv[6])));\n"
      "    if (!db.open()) {\n"
      "        qWarning() << db.lastError().text();\n"
      "        return 1;\n"
      "    }\n"
      "    return insertRow(db, " +
      Values + ") ? 0 : 1;\n}\n";
  TempFolder folder;
  WriteBytes(folder / "main.cpp", code);
  const std::string program = folder / "main";
  const Result r = Shell(
      "g++ -std=c++17 -fPIC -Wall -Wextra -Werror $(pkg-config --cflags Qt6Sql) " +
      Quoted(folder / "main.cpp") + " -o " + Quoted(program) + " $(pkg-config --libs Qt6Sql) && " +
      Quoted(program) + " " + Quoted(Driver) + " " + Quoted(Host) + " " + Quoted(Port) + " " +
      Quoted(Name) + " " + User + " " + Password + " " + Quoted(Package));
  EXPECT_EQ(r.Status, 0) << r.Out << "\n--- main.cpp\n" << code;
}

TEST(SnippetsRun, PythonSelectOnSqlite) {
  if (!Have({{"test -x /usr/bin/python3", "python3"}, {"command -v sqlite3", "sqlite3"}})) return;
  TempFolder folder;
  const std::string db = folder / "keyed.db";
  const Result made =
      Shell("sqlite3 " + Quoted(db) + " " +
            Quoted("CREATE TABLE \"" + std::string(kKeyedTable) + "\" " + kKeyedColumns + ";"));
  ASSERT_EQ(made.Status, 0) << made.Out;
  const std::string snippet =
      Generated("30_python_sqlite3.txt", kKeyedTable, {"--connect", gen_test::SqliteString(db)});
  ExpectPythonSelects(snippet, "import sqlite3\nconnection = sqlite3.connect(sys.argv[1])",
                      "\"Order Lines\"", db);
}

// PostgreSQL takes no varchar for inet, uuid, json, enums, arrays or bit(n):
// the Java snippet casts them from the strings it is given. Qt's driver
// writes its values into the statement as literals, which PostgreSQL reads as
// the column's type, so the C++ snippet needs no cast. Java writes row 1, Qt
// row 2, the same values.
const char* const kPgNativeTable =
    R"(CREATE TYPE mood AS ENUM ('calm', 'busy'); )"
    R"(CREATE TABLE "Device Log" (id integer PRIMARY KEY, "Label" varchar(40) NOT NULL, )"
    R"(price numeric(10,2), seen date, active boolean NOT NULL, addr inet, token uuid NOT NULL, )"
    R"(doc json, meta jsonb, state mood, tags text[], flags bit(3), note text);)";
const char* const kPgJavaValues =
    R"(1L, "Gate 1", new java.math.BigDecimal("12.50"), java.sql.Date.valueOf("2024-02-29"), )"
    R"(true, "192.168.0.1/24", "a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11", "{\"a\": 1}", )"
    R"("{\"b\": [1, 2]}", "busy", "{x,\"y z\"}", "101", null)";
const char* const kPgQtValues =
    R"(2, QStringLiteral("Gate 1"), QStringLiteral("12.50"), QDate(2024, 2, 29), true, )"
    R"(QStringLiteral("192.168.0.1/24"), QStringLiteral("a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11"), )"
    R"(QStringLiteral("{\"a\": 1}"), QStringLiteral("{\"b\": [1, 2]}"), QStringLiteral("busy"), )"
    R"(QStringLiteral("{x,\"y z\"}"), QStringLiteral("101"), QVariant())";
const std::string kPgNativeRow =
    R"(|Gate 1|12.50|2024-02-29|t|192.168.0.1/24|a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11|)"
    R"({"a": 1}|{"b": [1, 2]}|busy|{x,"y z"}|101|)"
    "\n";

TEST_F(SnippetsOnPostgres, PythonSelectJavaAndQtInsertRun) {
  if (!Have({{"/usr/bin/python3 -c 'import psycopg2'", "python3-psycopg2"},
             {"command -v javac", "openjdk-17-jdk-headless"},
             {"test -f /usr/share/java/postgresql.jar", "libpostgresql-jdbc-java"}})) {
    return;
  }
  TScratchOfClient scratch(Psql() + " -d " + Quoted(Env("SORVANE_PG_DATABASE")) + " -c",
                           ScratchName("sorvane_snippets_run_"));
  const std::string psql = Psql() + " -d " + scratch.Name();
  const Result made =
      Shell(psql + " -c " +
            Quoted("CREATE TABLE \"" + std::string(kKeyedTable) + "\" " + kKeyedColumns + ";") +
            " -c " + Quoted(kPgNativeTable));
  ASSERT_EQ(made.Status, 0) << made.Out;
  const std::vector<std::string> options = PgOptions(scratch.Name());

  ExpectPythonSelects(Generated("13_python_dbapi.txt", kKeyedTable, options),
                      "import psycopg2\nconnection = psycopg2.connect(host=os.environ["
                      "\"SORVANE_PG_HOST\"], port=os.environ[\"SORVANE_PG_PORT\"],\n"
                      "    user=os.environ[\"SORVANE_PG_USER\"], "
                      "password=os.environ[\"SORVANE_PG_PASSWORD\"], dbname=sys.argv[1])",
                      "\"Order Lines\"", scratch.Name());

  ExpectJavaInserts(Generated("12_java_jdbc.txt", "Device Log", options),
                    "/usr/share/java/postgresql.jar",
                    "jdbc:postgresql://" + Env("SORVANE_PG_HOST") + ":" + Env("SORVANE_PG_PORT") +
                        "/" + scratch.Name(),
                    "SORVANE_PG_USER", "SORVANE_PG_PASSWORD", kPgJavaValues);
  ExpectQtInserts(Generated("11_cpp_qt.txt", "Device Log", options), "QPSQL", "libqt6sql6-psql",
                  Env("SORVANE_PG_HOST"), Env("SORVANE_PG_PORT"), scratch.Name(), "SORVANE_PG_USER",
                  "SORVANE_PG_PASSWORD", kPgQtValues);
  const Result rows =
      Shell(psql + " -At -F '|' -c " +
            Quoted("SELECT id, \"Label\", price, seen, active, addr, token, doc, meta, state, "
                   "tags, flags, note FROM \"Device Log\" ORDER BY id"));
  EXPECT_EQ(rows.Out, "1" + kPgNativeRow + "2" + kPgNativeRow);
}

// MariaDB takes strings for INET6 and UUID; the Java snippet's casts keep it
// so, and Qt's driver binds them as strings. Java writes row 1, Qt row 2.
const char* const kMariaDbNativeTable =
    "CREATE TABLE `Device Log` (id int PRIMARY KEY, `Label` varchar(40) NOT NULL, "
    "price decimal(10,2), seen date, addr inet6, token uuid NOT NULL, note text) "
    "DEFAULT CHARSET = utf8mb4;";
const char* const kMariaDbJavaValues =
    R"(1L, "Gate 1", new java.math.BigDecimal("12.50"), java.sql.Date.valueOf("2024-02-29"), )"
    R"("2001:db8::1", "a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11", null)";
const char* const kMariaDbQtValues =
    R"(2, QStringLiteral("Gate 1"), QStringLiteral("12.50"), QDate(2024, 2, 29), )"
    R"(QStringLiteral("2001:db8::1"), QStringLiteral("a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11"), )"
    R"(QVariant())";
const std::string kMariaDbNativeRow =
    "\tGate 1\t12.50\t2024-02-29\t2001:db8::1\ta0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11\tNULL\n";

TEST(SnippetsOnMariaDb, PythonSelectJavaAndQtInsertRun) {
  SORVANE_REQUIRE_MARIADB();
  if (!Have({{"/usr/bin/python3 -c 'import pymysql'", "python3-pymysql"},
             {"command -v javac", "openjdk-17-jdk-headless"},
             {"test -f /usr/share/java/mariadb-java-client.jar", "libmariadb-java"}})) {
    return;
  }
  TScratchOfClient scratch(MariaDbClient() + " -e", ScratchName("sorvane_scratch_snippets_run_"));
  const std::string client = MariaDbClient() + " " + scratch.Name();
  const Result made = Shell(
      client + " -e " +
      Quoted(Backticked("CREATE TABLE \"" + std::string(kKeyedTable) + "\" " + kKeyedColumns) +
             " DEFAULT CHARSET = utf8mb4; " + kMariaDbNativeTable));
  ASSERT_EQ(made.Status, 0) << made.Out;
  const std::vector<std::string> options = MariaDbOptions(scratch.Name());

  ExpectPythonSelects(Generated("13_python_dbapi.txt", kKeyedTable, options),
                      "import pymysql\nconnection = pymysql.connect(host=\"127.0.0.1\", "
                      "port=int(os.environ[\"SORVANE_MARIADB_PORT\"]),\n"
                      "    user=os.environ[\"SORVANE_MARIADB_USER\"], "
                      "password=os.environ[\"SORVANE_MARIADB_PASSWORD\"],\n"
                      "    database=sys.argv[1], charset=\"utf8mb4\")",
                      "`Order Lines`", scratch.Name());

  ExpectJavaInserts(
      Generated("12_java_jdbc.txt", "Device Log", options),
      "/usr/share/java/mariadb-java-client.jar",
      "jdbc:mariadb://127.0.0.1:" + Env("SORVANE_MARIADB_PORT") + "/" + scratch.Name(),
      "SORVANE_MARIADB_USER", "SORVANE_MARIADB_PASSWORD", kMariaDbJavaValues);
  ExpectQtInserts(Generated("11_cpp_qt.txt", "Device Log", options), "QMYSQL", "libqt6sql6-mysql",
                  "127.0.0.1", Env("SORVANE_MARIADB_PORT"), scratch.Name(), "SORVANE_MARIADB_USER",
                  "SORVANE_MARIADB_PASSWORD", kMariaDbQtValues);
  const Result rows = Shell(client + " -N -B -e " +
                            Quoted("SELECT id, `Label`, price, seen, addr, token, note "
                                   "FROM `Device Log` ORDER BY id"));
  EXPECT_EQ(rows.Out, "1" + kMariaDbNativeRow + "2" + kMariaDbNativeRow);
}

}  // namespace
