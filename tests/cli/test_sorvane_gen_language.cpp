// SPDX-License-Identifier: Apache-2.0
// sorvane-gen in the user's language: outside a Japanese locale every line it
// prints on its usage, error and warning paths is English, in a Japanese one
// Japanese; the text it generates, on standard output and in its files, is
// the same bytes in every language.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "GenProcess.h"
#include "JapaneseText.h"

namespace {

using db_test::Env;
using gen_test::Quoted;
using gen_test::Result;
using gen_test::RunGen;
using gen_test::SqliteString;
using test_support::FirstJapanese;
using test_support::ReadBytes;
using test_support::TempFolder;
using test_support::WriteBytes;

// The locales of the runs, as shell text before the program.
const struct {
  const char* Name;
  const std::string& Prefix;
  bool Japanese;
} kLocales[] = {
    {"ja_JP.UTF-8", gen_test::kJapanese, true},
    {"en_US.UTF-8", gen_test::kEnglish, false},
    {"C.UTF-8", gen_test::kCLocale, false},
    {"POSIX", "LANGUAGE= LC_MESSAGES= LC_ALL=POSIX LANG= ", false},
    {"de_DE.UTF-8", "LANGUAGE= LC_MESSAGES= LC_ALL= LANG=de_DE.UTF-8 ", false},
};

class LanguageTest : public ::testing::Test {
protected:
  void SetUp() override {
    // A table with a key, one without, and a view whose table is gone: it is
    // listed, but its structure cannot be read.
    const std::string sql =
        "CREATE TABLE items (id INTEGER PRIMARY KEY, name TEXT NOT NULL, price REAL, made DATE);"
        "CREATE TABLE notes (body TEXT);"
        "CREATE TABLE gone (a INTEGER); CREATE VIEW broken AS SELECT a FROM gone;"
        "DROP TABLE gone;";
    ASSERT_EQ(std::system(("sqlite3 " + Quoted(Db) + " " + Quoted(sql)).c_str()), 0);
    // Templates with problems for check.
    std::filesystem::create_directories(BadFormats);
    WriteBytes(BadFormats + "/01_bad.txt",
               "#TITLE=bad\r\n#AUTOQUO=maybe\r\n#WHAT=1\r\n##W###C####FIELD# = [KYE]\r\n"
               "###NOPE#\r\n##}\r\n");
    WriteBytes(Settings, "[setting]\nFormat=0\n");
  }

  std::vector<std::string> Connected(std::vector<std::string> Args) const {
    Args.insert(Args.begin(), {"--connect", SqliteString(Db), "--formats-dir", Formats()});
    return Args;
  }
  static std::string Formats() { return gen_test::Formats(); }

  TempFolder Folder;
  const std::string Db = Folder / "shop.db";
  const std::string BadFormats = Folder / "bad";
  const std::string Settings = Folder / "settings.ini";
  const std::string Missing = Folder / "missing";
};

// Every line of the usage, error and warning paths follows the language:
// no Japanese character outside a Japanese locale, Japanese in one.
TEST_F(LanguageTest, EveryMessageIsInTheUsersLanguage) {
  const struct {
    const char* What;
    std::vector<std::string> Args;
    int Status;
    bool OutSays = false;  // standard output is a text of the program (--help, check)
  } cases[] = {
      {"bad option", {"--bogus", "tables"}, 1},
      {"option without its value", {"--format"}, 1},
      {"unknown command", {"frobnicate"}, 1},
      {"no command", {}, 1},
      {"kind without its input", {"--kind", "4", "tables"}, 1},
      {"password as an argument", {"--password", "x", "tables"}, 1},
      {"--help", {"--help"}, 0, true},
      {"missing settings file",
       {"--settings", Missing, "--connect", SqliteString(Db), "tables"},
       3},
      {"settings file is a folder",
       {"--settings", Folder.Path().string(), "--connect", SqliteString(Db), "tables"},
       3},
      {"missing format folder", {"--formats-dir", Missing, "formats"}, 3},
      {"missing DSN file", {"--kind", "4", "--dsn", Missing, "tables"}, 3},
      {"missing database file", {"--kind", "2", "--file", Missing, "tables"}, 3},
      {"bad connection string", {"--connect", "Provider=Nope.1", "tables"}, 2},
      {"table not in the list", Connected({"--format=1", "generate", "nosuch"}), 1},
      {"field not in the table", Connected({"--format=1", "--where", "x", "generate", "items"}), 1},
      {"format not in the list", Connected({"--format", "nope", "generate", "items"}), 1},
      {"no format chosen", Connected({"--settings", Settings, "generate", "items"}), 1},
      {"no password line", Connected({"--password-stdin", "tables"}), 1},
      {"unset password variable", Connected({"--password-env", "NO_SUCH_VARIABLE", "tables"}), 1},
      {"unreadable table",
       Connected({"--format=1", "--output", Folder / "out", "generate", "--all"}), 2},
      {"table without a primary key",
       Connected({"--format=1", "--where-keys", "generate", "notes"}), 0},
      {"problems of a template", {"--formats-dir", BadFormats, "check"}, 1, true},
  };
  for (const auto& locale : kLocales) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(locale.Name) + ": " + c.What);
      const Result r = RunGen(c.Args, locale.Prefix + "unset NO_SUCH_VARIABLE; ");
      EXPECT_EQ(r.Status, c.Status) << r.Err;
      // What the program says: standard error, and the text of --help and check.
      const std::string said = r.Err + (c.OutSays ? r.Out : std::string());
      ASSERT_FALSE(said.empty());
      if (locale.Japanese) {
        EXPECT_NE(FirstJapanese(said), "") << said;
      } else {
        EXPECT_EQ(FirstJapanese(said), "") << said;
      }
    }
  }
}

// The English of the usage errors and --help is what it always was.
TEST_F(LanguageTest, TheEnglishOfUsageErrorsAndHelpStays) {
  const Result bad = RunGen({"--bogus"}, gen_test::kEnglish);
  EXPECT_EQ(bad.Err,
            "sorvane-gen: unknown option --bogus\n"
            "sorvane-gen: see 'sorvane-gen --help' for the commands and options\n");
  const Result ja = RunGen({"--bogus"}, gen_test::kJapanese);
  EXPECT_EQ(ja.Err,
            "sorvane-gen: オプション --bogus はありません\n"
            "sorvane-gen: コマンドとオプションは 'sorvane-gen --help' で確かめてください\n");
  const Result help = RunGen({"--help"}, gen_test::kCLocale);
  EXPECT_EQ(help.Out.rfind("Usage: sorvane-gen [OPTIONS] formats\n", 0), 0u) << help.Out;
  EXPECT_NE(help.Out.find("\nExit status:\n  0  done\n"), std::string::npos) << help.Out;
  const Result japaneseHelp = RunGen({"--help"}, gen_test::kJapanese);
  EXPECT_EQ(japaneseHelp.Out.rfind("使い方: sorvane-gen [OPTIONS] formats\n", 0), 0u)
      << japaneseHelp.Out;
}

// The generated text and the files written are the same bytes in every
// language; so is the list of formats.
TEST_F(LanguageTest, OutputBytesDoNotDependOnTheLanguage) {
  std::map<std::string, std::string> first;  // what the first locale gave, by name
  for (const auto& locale : kLocales) {
    SCOPED_TRACE(locale.Name);
    std::map<std::string, std::string> got;
    const std::vector<std::string> generate = {"--format=1", "--format=2", "--format=3",
                                               "--format=4", "--format=6", "--where-keys",
                                               "generate",   "items",      "notes"};
    const Result shown = RunGen(Connected(generate), locale.Prefix);
    ASSERT_EQ(shown.Status, 0) << shown.Err;
    got["stdout"] = shown.Out;
    const std::string out = Folder / (std::string("out-") + locale.Name);
    std::vector<std::string> toFiles = generate;
    toFiles.insert(toFiles.begin(), {"--lf", "--output", out});
    const Result files = RunGen(Connected(toFiles), locale.Prefix);
    ASSERT_EQ(files.Status, 0) << files.Err;
    EXPECT_EQ(files.Out, "");
    for (const auto& entry : std::filesystem::directory_iterator(out)) {
      got[entry.path().filename().string()] = ReadBytes(entry.path());
    }
    const Result formats = RunGen({"--formats-dir", Formats(), "formats"}, locale.Prefix);
    ASSERT_EQ(formats.Status, 0) << formats.Err;
    got["formats"] = formats.Out;
    EXPECT_EQ(got.size(), 4u);
    EXPECT_NE(got["stdout"].find("INSERT INTO items ("), std::string::npos) << got["stdout"];
    EXPECT_NE(got["items.txt"].find("WHERE"), std::string::npos) << got["items.txt"];
    if (first.empty()) {
      first = got;
    } else {
      EXPECT_EQ(got, first);
    }
  }
}

}  // namespace
