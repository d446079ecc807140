// SPDX-License-Identifier: Apache-2.0
// The model types of the shipped formats 17 to 23 (a Java record, a Kotlin
// data class, a TypeScript interface, a Go struct, a Rust struct, a Python
// dataclass, a C# class), made by sorvane-gen for tables of SQLite,
// PostgreSQL and MariaDB whose field names are reserved words of the
// languages, upper case, blanks, a "-", quotes, Japanese and a leading digit,
// on every common type: each language's compiler takes all of an engine's
// outputs in one run, every field has one member of the expected name, a
// nullable field has the language's nullable type, and the key fields are
// marked.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "DbTestSupport.h"
#include "GenProcess.h"
#include "PgScratch.h"

namespace {

using db_test::Env;
using db_test::TempFolder;
using gen_test::CrLfLines;
using gen_test::Quoted;
using gen_test::Result;
using gen_test::RunGen;
using gen_test::Shell;
using test_support::ReadBytes;
using test_support::WriteBytes;

enum Lang { Java, Kotlin, TypeScript, Go, Rust, Python, CSharp, LangCount };

// What the test knows of each format's text: the line that names the type,
// the line of a member (the groups of its name and its type), and the
// comment line that marks a key field.
struct Language {
  const char* Name;
  const char* Format;
  std::regex TypeLine;
  std::regex MemberLine;
  int NameGroup;
  int TypeGroup;
  const char* KeyMark;
};

const std::array<Language, LangCount>& Languages() {
  static const std::array<Language, LangCount> languages = {{
      {"Java", "17_java_record.txt", std::regex("public record (\\S+)\\("),
       std::regex("        ([^/ ]\\S*) (\\S+?),?"), 2, 1, "        // 主キー"},
      {"Kotlin", "18_kotlin_data_class.txt", std::regex("data class (\\S+)\\("),
       std::regex("    val (\\S+): (.+?),?"), 1, 2, "    // 主キー"},
      {"TypeScript", "19_typescript_interface.txt", std::regex("export interface (\\S+) \\{"),
       std::regex("  (\\S+): (.+);"), 1, 2, "  /** 主キー */"},
      {"Go", "20_go_struct.txt", std::regex("type (\\S+) struct \\{"),
       std::regex("\t(\\S+) (\\S+) `db:\"(.*)\"`"), 1, 2, "\t// 主キー"},
      {"Rust", "21_rust_struct.txt", std::regex("pub struct (\\S+) \\{"),
       std::regex("    pub (\\S+): (.+),"), 1, 2, "    /// 主キー"},
      {"Python", "22_python_dataclass.txt", std::regex("class (\\S+):"),
       std::regex("    ([^# ]\\S*): (.+)"), 1, 2, "    # 主キー"},
      {"C#", "23_csharp_class.txt", std::regex("public class (\\S+)"),
       std::regex("    public (\\S+) (\\S+) \\{ get; set; \\}"), 2, 1, "    // 主キー"},
  }};
  return languages;
}

struct Field {
  std::string Name;
  bool Nullable;
  bool Key;
};

// A table and the type name its models get.
struct Case {
  std::string Table;
  std::string TypeName;
  std::vector<Field> Fields;
};

// The member each language gives the awkward names ("" where the language's
// keyword list may go either way): a reserved word gets "_" after it, the
// other names become camelCase (Java, Kotlin, TypeScript), PascalCase (Go, C#)
// or the parameter name, the field name with "_" for other characters (Rust,
// Python).
using Members = std::array<const char*, LangCount>;
const std::map<std::string, Members> kMembers = {
    // Java, Kotlin, TypeScript, Go, Rust, Python, C#
    {"id", {"id", "id", "id", "Id", "id", "id", "Id"}},
    {"class", {"class_", "class_", "class_", "Class", "class", "class_", "Class"}},
    {"type", {"type", "type", "", "Type", "type_", "type", "Type"}},
    {"func", {"func", "func", "func", "Func", "func", "func", "Func"}},
    {"fun", {"fun", "fun_", "fun", "Fun", "fun", "fun", "Fun"}},
    {"let", {"let", "let", "", "Let", "let_", "let", "Let"}},
    {"match", {"match", "match", "match", "Match", "match_", "match", "Match"}},
    {"interface",
     {"interface_", "interface_", "", "Interface", "interface", "interface", "Interface"}},
    {"package", {"package_", "package_", "", "Package", "package", "package", "Package"}},
    {"Version", {"version", "version", "version", "Version", "Version", "Version", "Version"}},
    {"UPPER_NAME",
     {"upperName", "upperName", "upperName", "UpperName", "UPPER_NAME", "UPPER_NAME", "UpperName"}},
    {"my col", {"myCol", "myCol", "myCol", "MyCol", "my_col", "my_col", "MyCol"}},
    {"reply-to", {"replyTo", "replyTo", "replyTo", "ReplyTo", "reply_to", "reply_to", "ReplyTo"}},
    {"顧客名", {"顧客名", "顧客名", "顧客名", "顧客名", "顧客名", "顧客名", "顧客名"}},
    {"1st", {"_1st", "_1st", "_1st", "_1st", "_1st", "_1st", "_1st"}},
    {"a\"quote", {"aQuote", "aQuote", "aQuote", "AQuote", "a_quote", "a_quote", "AQuote"}},
    {"back\\slash",
     {"backSlash", "backSlash", "backSlash", "BackSlash", "back_slash", "back_slash", "BackSlash"}},
    {"ref", {"ref", "ref", "ref", "Ref", "ref_", "ref", "Ref"}},
    {"line_no", {"lineNo", "lineNo", "lineNo", "LineNo", "line_no", "line_no", "LineNo"}},
};

// Whether Type is what language L writes for a field that takes NULL
// (Nullable) or one that does not.
bool TypeFits(Lang L, const std::string& Type, bool Nullable) {
  const auto endsWith = [&Type](const std::string& End) {
    return Type.size() >= End.size() &&
           Type.compare(Type.size() - End.size(), End.size(), End) == 0;
  };
  switch (L) {
    case Java:
      // Primitives take no null; the others are references.
      return !Nullable || (Type != "long" && Type != "double" && Type != "boolean");
    case Kotlin:
      return endsWith("?") == Nullable;
    case TypeScript:
      return endsWith(" | null") == Nullable;
    case Go:
      // nil of a slice and of an interface is NULL as it stands.
      return Type == "[]byte" || Type == "any" || (Type.front() == '*') == Nullable;
    case Rust:
      return (Type.rfind("Option<", 0) == 0) == Nullable;
    case Python:
      return endsWith(" | None") == Nullable;
    default:
      // Reference types take null as they are.
      return Type == "string" || Type == "byte[]" || Type == "object" || endsWith("?") == Nullable;
  }
}

// A Go struct tag's string, unescaped.
std::string Unescaped(const std::string& Text) {
  std::string out;
  for (std::size_t i = 0; i < Text.size(); ++i) {
    if (Text[i] == '\\' && i + 1 < Text.size()) ++i;
    out += Text[i];
  }
  return out;
}

// Debian's own rustc: a rustup one earlier on the PATH may be another version.
std::string RustCompiler() {
  return std::filesystem::exists("/usr/bin/rustc") ? "/usr/bin/rustc" : "rustc";
}

struct Tool {
  std::string Command;  // a shell test that holds when the tool is there
  const char* Package;  // the Debian package that brings it
};

std::vector<Tool> ToolsOf(Lang L) {
  switch (L) {
    case Java:
      return {{"command -v javac", "openjdk-17-jdk-headless"}};
    case Kotlin:
      return {{"command -v kotlinc", "kotlin"}};
    case TypeScript:
      return {{"command -v tsc", "node-typescript"}};
    case Go:
      return {{"command -v go", "golang-go"}};
    case Rust:
      return {{"command -v " + RustCompiler(), "rustc"}};
    case Python:
      return {{"command -v python3", "python3"}, {"command -v mypy", "mypy"}};
    default:
      return {{"command -v mcs", "mono-mcs"}};
  }
}

// The files of one engine's models, per language, and their compilation.
class TModelFiles {
public:
  // Text is the output of language L for the Index-th table; TypeName its type.
  void Add(Lang L, std::size_t Index, const std::string& TypeName, const std::string& Text) {
    const std::string n = std::to_string(Index + 1);
    switch (L) {
      case Java:
        // A public type stands in the file of its name.
        Write(L, TypeName + ".java", Text);
        break;
      case Kotlin:
        Write(L, "model" + n + ".kt", Text);
        break;
      case TypeScript:
        Write(L, "model" + n + ".ts", Text);
        break;
      case Go:
        // The outputs stand in one package, each file with its own imports.
        Write(L, "model" + n + ".go", "package models\r\n\r\n" + Text);
        break;
      case Rust:
        FRust += "pub mod model" + n + " {\r\n" + Text + "}\r\n";
        Write(L, "lib.rs", FRust);
        break;
      case Python:
        Write(L, "model" + n + ".py", Text);
        break;
      default:
        Write(L, "Model" + n + ".cs", Text);
        break;
    }
  }

  // Compiles language L's files in one run; a failure shows the compiler's
  // words and the files.
  void ExpectCompiles(Lang L) const {
    const Language& language = Languages()[L];
    for (const Tool& tool : ToolsOf(L)) {
      if (Shell(tool.Command).Status != 0) {
        ADD_FAILURE() << language.Name << ": \"" << tool.Command
                      << "\" fails: install the Debian package " << tool.Package
                      << " (script/install-deps does)";
        return;
      }
    }
    const std::string dir = Folder(L);
    const Result r = Shell("cd " + Quoted(dir) + " && " + Command(L));
    std::string files;
    for (const auto& [name, text] : FFiles[L]) files += "\n--- " + name + "\n" + text;
    EXPECT_EQ(r.Status, 0) << language.Name << " does not take the models:\n" << r.Out << files;
  }

private:
  std::string Folder(Lang L) const { return FFolder / Languages()[L].Name; }

  void Write(Lang L, const std::string& Name, const std::string& Text) {
    std::filesystem::create_directories(Folder(L));
    WriteBytes(Folder(L) + "/" + Name, Text);
    FFiles[L][Name] = Text;
  }

  std::string Sources(Lang L) const {
    std::string out;
    for (const auto& file : FFiles[L]) out += " " + Quoted(file.first);
    return out;
  }

  std::string Command(Lang L) const {
    const std::string tmp = FFolder / "tmp";
    std::filesystem::create_directories(tmp);
    switch (L) {
      case Java:
        return "javac -encoding UTF-8 -Xlint:all -Werror -d classes" + Sources(L);
      case Kotlin:
        return "kotlinc -Werror -d classes" + Sources(L);
      case TypeScript:
        return "tsc --strict --noEmit" + Sources(L);
      case Go:
        // A module of its own; the go command's caches in the test's folder.
        WriteBytes(Folder(L) + "/go.mod", "module sorvane.test/models\n\ngo 1.19\n");
        return "HOME=" + Quoted(tmp) + " GOPATH=" + Quoted(tmp + "/go") +
               " GOCACHE=" + Quoted(tmp + "/go-cache") +
               " GOFLAGS=-mod=mod GOPROXY=off GO111MODULE=on GOTOOLCHAIN=local go vet ./...";
      case Rust:
        return RustCompiler() + " --edition 2021 --crate-type lib -D warnings --out-dir out lib.rs";
      case Python:
        return "python3 -m py_compile" + Sources(L) + " && mypy --strict --no-incremental " +
               "--cache-dir=/dev/null" + Sources(L);
      default:
        return "mcs -target:library -warnaserror+ -codepage:utf8 -out:Models.dll" + Sources(L);
    }
  }

  TempFolder FFolder;
  std::array<std::map<std::string, std::string>, LangCount> FFiles;
  std::string FRust;
};

const std::string kDashes = std::string(58, '-') + "\r\n";

// Generates the seven models of C with the connection options Connect,
// checks their members and adds them to Files as the Index-th table.
void CheckModels(const Case& C, std::size_t Index, std::vector<std::string> Connect,
                 TModelFiles& Files) {
  SCOPED_TRACE(C.Table);
  std::vector<std::string> args = std::move(Connect);
  args.insert(args.end(), {"--formats-dir", gen_test::Formats()});
  for (const Language& language : Languages())
    args.insert(args.end(), {"--format", language.Format});
  args.insert(args.end(), {"generate", C.Table});
  const Result gen = RunGen(args);
  ASSERT_EQ(gen.Status, 0) << gen.Err;

  std::vector<std::string> texts;
  for (std::size_t start = 0, end; start < gen.Out.size(); start = end + kDashes.size()) {
    end = gen.Out.find(kDashes, start);
    ASSERT_NE(end, std::string::npos) << "a text without its dashes:\n" << gen.Out;
    texts.push_back(gen.Out.substr(start, end - start));
  }
  ASSERT_EQ(texts.size(), std::size_t{LangCount}) << gen.Out;

  for (int l = 0; l < LangCount; ++l) {
    const Lang L = static_cast<Lang>(l);
    const Language& language = Languages()[L];
    const std::string& text = texts[l];
    SCOPED_TRACE(language.Name);
    std::string typeName;
    std::vector<std::pair<std::string, std::string>> members;  // name, type
    std::vector<std::size_t> marked;                           // the members after a key mark
    std::vector<std::string> tags;
    for (const std::string& line : CrLfLines(text)) {
      std::smatch m;
      if (std::regex_match(line, m, language.TypeLine)) typeName = m[1];
      if (line == language.KeyMark) marked.push_back(members.size());
      if (std::regex_match(line, m, language.MemberLine)) {
        members.emplace_back(m[language.NameGroup], m[language.TypeGroup]);
        if (L == Go) tags.push_back(Unescaped(m[3]));
      }
    }
    EXPECT_EQ(typeName, C.TypeName) << text;
    ASSERT_EQ(members.size(), C.Fields.size()) << "one member per field:\n" << text;
    std::vector<std::size_t> keys;
    for (std::size_t i = 0; i < C.Fields.size(); ++i) {
      const Field& f = C.Fields[i];
      if (f.Key) keys.push_back(i);
      EXPECT_TRUE(TypeFits(L, members[i].second, f.Nullable))
          << f.Name << (f.Nullable ? " takes NULL" : " is NOT NULL") << " but its type is "
          << members[i].second;
      const auto expected = kMembers.find(f.Name);
      if (expected != kMembers.end() && *expected->second[L] != '\0') {
        EXPECT_EQ(members[i].first, expected->second[L]) << "the member of " << f.Name;
      }
      // Go's tag holds the column's own name.
      if (L == Go) {
        EXPECT_EQ(tags[i], f.Name);
      }
    }
    EXPECT_EQ(marked, keys) << "the key marks:\n" << text;
    Files.Add(L, Index, typeName, text);
  }
}

void CheckEngine(const std::vector<Case>& Cases, const std::vector<std::string>& Connect) {
  TModelFiles files;
  for (std::size_t i = 0; i < Cases.size(); ++i) CheckModels(Cases[i], i, Connect, files);
  for (int l = 0; l < LangCount; ++l) files.ExpectCompiles(static_cast<Lang>(l));
}

std::string SupportFile(const std::string& Name) {
  return Env("SORVANE_SOURCE_DIR") + "/tests/support/" + Name;
}

// The composite-key table of every engine.
Case LineItems() {
  return {"line items",
          "LineItems",
          {{"order_no", false, true},
           {"line_no", false, true},
           {"note", true, false},
           {"qty", false, false}}};
}

TEST(ModelsCompile, SqliteTables) {
  TempFolder folder;
  const std::string db = folder / "models.db";
  const Result made =
      Shell("sqlite3 " + Quoted(db) + " <" + Quoted(SupportFile("models_sqlite.sql")));
  ASSERT_EQ(made.Status, 0) << made.Out;
  const Case order = {"order",
                      "Order",
                      {{"id", false, true},
                       {"class", false, false},
                       {"type", true, false},
                       {"func", true, false},
                       {"fun", false, false},
                       {"let", true, false},
                       {"match", true, false},
                       {"interface", true, false},
                       {"package", false, false},
                       {"Version", true, false},
                       {"UPPER_NAME", false, false},
                       {"my col", true, false},
                       {"reply-to", true, false},
                       {"顧客名", true, false},
                       {"1st", true, false},
                       {"a\"quote", false, false},
                       {"back\\slash", false, false},
                       {"doc", true, false},
                       {"untyped", true, false}}};
  CheckEngine({order, LineItems()}, {"--connect", gen_test::SqliteString(db)});
}

TEST(ModelsCompile, PostgresTables) {
  SORVANE_REQUIRE_POSTGRES();
  gen_test::TPgScratch scratch("sorvane_models_", "models_pg.sql");
  const Case order = {
      "order",
      "Order",
      {{"id", false, true},       {"class", false, false},       {"type", true, false},
       {"func", true, false},     {"fun", false, false},         {"let", true, false},
       {"match", true, false},    {"interface", false, false},   {"package", false, false},
       {"Version", true, false},  {"UPPER_NAME", false, false},  {"my col", true, false},
       {"reply-to", true, false}, {"顧客名", true, false},       {"1st", true, false},
       {"a\"quote", true, false}, {"back\\slash", false, false}, {"feeling", false, false},
       {"ref", false, false},     {"addr", true, false},         {"tags", true, false},
       {"numbers", false, false}, {"doc", true, false},          {"span", true, false},
       {"flags", true, false}}};
  CheckEngine({order, LineItems()}, {"--connect", scratch.AdoString, "--user", scratch.User,
                                     "--password-env", "SORVANE_PG_PASSWORD"});
}

// Names that give one camelCase or PascalCase name ("Code" and "code",
// "Reply-To" and "reply_to"): each language gets two members all the same.
TEST(ModelsCompile, PostgresNamesOfOneNameCase) {
  SORVANE_REQUIRE_POSTGRES();
  gen_test::TPgScratch scratch("sorvane_models_", "models_pg.sql");
  const Case pairs = {"pairs",
                      "Pairs",
                      {{"Code", true, false},
                       {"code", false, false},
                       {"Reply-To", true, false},
                       {"reply_to", true, false}}};
  CheckEngine({pairs}, {"--connect", scratch.AdoString, "--user", scratch.User, "--password-env",
                        "SORVANE_PG_PASSWORD"});
}

// A MariaDB database of the test's own, made and dropped with the mariadb
// client over loopback.
class TMariaDbScratchOfClient {
public:
  TMariaDbScratchOfClient()
      : FClient("mariadb --no-defaults --protocol=TCP -h 127.0.0.1 -P " +
                Env("SORVANE_MARIADB_PORT") + " -u " + Quoted(Env("SORVANE_MARIADB_USER")) + " -p" +
                Quoted(Env("SORVANE_MARIADB_PASSWORD"))),
        // The test user may make databases of this prefix only.
        Name("sorvane_scratch_models_" + std::to_string(::getpid())) {
    Shell(FClient + " -e " + Quoted("DROP DATABASE IF EXISTS " + Name));
    const Result created = Shell(FClient + " -e " + Quoted("CREATE DATABASE " + Name));
    if (created.Status != 0) throw std::runtime_error("CREATE DATABASE failed: " + created.Out);
  }
  ~TMariaDbScratchOfClient() {
    Shell(FClient + " -e " + Quoted("DROP DATABASE IF EXISTS " + Name));
  }
  TMariaDbScratchOfClient(const TMariaDbScratchOfClient&) = delete;
  TMariaDbScratchOfClient& operator=(const TMariaDbScratchOfClient&) = delete;

  Result Load(const std::string& Script) const {
    return Shell(FClient + " " + Name + " <" + Quoted(Script));
  }

private:
  const std::string FClient;

public:
  const std::string Name;
};

TEST(ModelsCompile, MariaDbTables) {
  SORVANE_REQUIRE_MARIADB();
  TMariaDbScratchOfClient scratch;
  const Result loaded = scratch.Load(SupportFile("models_mariadb.sql"));
  ASSERT_EQ(loaded.Status, 0) << loaded.Out;
  const Case order = {"order",
                      "Order",
                      {{"id", false, true},
                       {"class", false, false},
                       {"type", true, false},
                       {"func", true, false},
                       {"fun", false, false},
                       {"let", true, false},
                       {"match", true, false},
                       {"interface", true, false},
                       {"package", false, false},
                       {"Version", true, false},
                       {"UPPER_NAME", false, false},
                       {"my col", true, false},
                       {"reply-to", true, false},
                       {"顧客名", true, false},
                       {"1st", true, false},
                       {"a\"quote", true, false},
                       {"back\\slash", false, false},
                       {"feeling", false, false},
                       {"doc", true, false},
                       {"ref", true, false},
                       {"addr", true, false},
                       {"flags", true, false},
                       {"yr", true, false}}};
  const std::string connection =
      "Provider=MSDASQL.1;Extended Properties=\"DRIVER=MariaDB Unicode;Server=127.0.0.1;Port=" +
      Env("SORVANE_MARIADB_PORT") + ";Database=" + scratch.Name + "\"";
  CheckEngine({order, LineItems()}, {"--connect", connection, "--user", Env("SORVANE_MARIADB_USER"),
                                     "--password-env", "SORVANE_MARIADB_PASSWORD"});
}

}  // namespace
