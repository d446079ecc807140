// SPDX-License-Identifier: Apache-2.0
// sorvane-gen and the templates of its format folder: "check" and the
// problems it lists, a title that two formats share, the warning of a huge
// template, a template that cannot be read, and a format folder or settings
// file of the wrong kind.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "GenProcess.h"
#include "TemplateCheck.h"

namespace {

using db_test::Env;
using gen_test::ExpectEveryLineNamed;
using gen_test::Lines;
using gen_test::Quoted;
using gen_test::Result;
using gen_test::RunGen;
using gen_test::SqliteString;
using test_support::ReadBytes;
using test_support::TempFolder;
using test_support::WriteBytes;

// How often Part stands in Text.
std::size_t Count(const std::string& Text, const std::string& Part) {
  std::size_t count = 0;
  for (std::size_t at = Text.find(Part); at != std::string::npos; at = Text.find(Part, at + 1)) {
    ++count;
  }
  return count;
}

// A format folder of the test's own and a database of two tables.
class FormatFolderTest : public ::testing::Test {
protected:
  void SetUp() override {
    std::filesystem::create_directory(Formats);
    const std::string sql = "CREATE TABLE t (a int, b int); CREATE TABLE u (c int);";
    ASSERT_EQ(std::system(("sqlite3 " + Quoted(Database) + " " + Quoted(sql)).c_str()), 0);
  }
  void Write(const std::string& Name, const std::string& Bytes) const {
    WriteBytes(Formats + "/" + Name, Bytes);
  }
  // Makes Name a template that is listed but cannot be read: one without read
  // permission, or for root, whom that does not stop, a link to a file whose
  // reading fails (the reader's own memory, read from address 0).
  void WriteUnreadable(const std::string& Name) const {
    const std::string path = Formats + "/" + Name;
    if (::geteuid() == 0) {
      std::filesystem::create_symlink("/proc/self/mem", path);
    } else {
      WriteBytes(path, "#TITLE=B\r\nb\r\n");
      std::filesystem::permissions(path, std::filesystem::perms::none);
    }
  }
  // Args after the format folder's option and the database's connection.
  Result Run(std::vector<std::string> Args) const {
    Args.insert(Args.begin(), {"--formats-dir", Formats, "--connect", SqliteString(Database)});
    return RunGen(Args);
  }
  TempFolder Folder;
  const std::string Formats = Folder / "formats";
  const std::string Database = Folder / "db.sqlite";
};

TEST_F(FormatFolderTest, CheckListsTheEditorsProblemsAsFileLineText) {
  Write("01_clean.txt",
        "#TITLE=clean\r\n#FIELDSEP=,\r\nSELECT\r\n##F ###FIELD#\r\n#LANGUAGE=RUST\r\n"
        "#NULLWRAP=Option<%>\r\nstruct ###TABLEPASCAL# {\r\n##F[!KEY]{\r\n##[NULL]  // ###TYPE#\r\n"
        "  ###CAMEL#: ###MAPTYPE#,\r\n##}\r\n}\r\n");
  // A line end of LF alone among CR LF lines joins two lines in the loader.
  Write("02_mixed.txt", "#TITLE=mixed\r\nSELECT\n##F ###FIELD#\r\nFROM ###TABLE#\r\n");
  // ###C# places the separator, and there is none to place.
  Write("03_separator.txt", "#AUTOQUO=OFF\r\nSELECT\r\n##F ###FIELD####C#\r\n");
  std::mt19937 random(27);
  std::string noise;
  while (noise.size() < 20480) noise += static_cast<char>(random() & 0xFF);
  Write("04_noise.txt", noise);
  // Conditions and blocks as the editor checks them.
  Write("05_blocks.txt",
        "#TITLE=blocks\r\n#NULLWRAP=Optional\r\n##F[KYE]###FIELD#\r\n##F{\r\n  ###FIELD#\r\n"
        "##W[KEY|FIRST]###FIELD#\r\n##}\r\n");

  const Result r = Run({"check"});
  EXPECT_EQ(r.Status, 1) << r.Err;
  EXPECT_EQ(r.Err, "");
  // Each line is FILE:LINE: text, the editor's list of each file in list order.
  const std::vector<std::string> titles = {"clean", "mixed", "03_separator.txt", "04_noise.txt",
                                           "blocks"};
  const std::vector<std::string> names = {"01_clean.txt", "02_mixed.txt", "03_separator.txt",
                                          "04_noise.txt", "05_blocks.txt"};
  std::string expected;
  for (std::size_t i = 0; i < names.size(); ++i) {
    std::vector<std::string> others = titles;
    others.erase(others.begin() + static_cast<std::ptrdiff_t>(i));
    const std::string path = Formats + "/" + names[i];
    for (const TTemplateProblem& p : CheckTemplateFile(ReadBytes(path), names[i], others)) {
      expected += path + ":" + std::to_string(p.Line) + ": " + p.Text + "\n";
    }
  }
  EXPECT_EQ(r.Out, expected);
  EXPECT_EQ(Count(r.Out, "01_clean.txt:"), 0u) << r.Out;
  EXPECT_NE(r.Out.find("/02_mixed.txt:2: この行の終わりは LF だけ"), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find("/03_separator.txt:3: #FIELDSEP がない"), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find("/04_noise.txt:1: この行には文字でないバイト"), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find("/05_blocks.txt:2: #NULLWRAP の値「Optional」に % がありません"),
            std::string::npos)
      << r.Out;
  EXPECT_NE(r.Out.find("/05_blocks.txt:3: 条件の言葉「KYE」はありません"), std::string::npos)
      << r.Out;
  EXPECT_NE(
      r.Out.find("/05_blocks.txt:4: この ##F のブロックを閉じる ##} がありません。ブロックは6行目"),
      std::string::npos)
      << r.Out;
  EXPECT_NE(r.Out.find("/05_blocks.txt:6: 条件の「KEY|FIRST」"), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find("/05_blocks.txt:7: ##} の前に"), std::string::npos) << r.Out;

  // FORMAT words choose by title, file name or position, in list order.
  const struct {
    std::vector<std::string> Words;
    int Status;
    std::vector<std::string> Files;  // the files the output names
  } cases[] = {
      {{"clean"}, 0, {}},
      {{"3"}, 1, {"03_separator.txt"}},
      {{"03_separator.txt", "mixed", "1"}, 1, {"02_mixed.txt", "03_separator.txt"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Words.front());
    std::vector<std::string> args = {"check"};
    args.insert(args.end(), c.Words.begin(), c.Words.end());
    const Result chosen = Run(args);
    EXPECT_EQ(chosen.Status, c.Status) << chosen.Err;
    std::vector<std::string> files;
    for (const std::string& line : Lines(chosen.Out)) {
      const std::string file = line.substr(Formats.size() + 1, line.find(':') - Formats.size() - 1);
      if (files.empty() || files.back() != file) files.push_back(file);
    }
    EXPECT_EQ(files, c.Files) << chosen.Out;
  }
  EXPECT_EQ(Run({"check", "nope"}).Status, 1);

  // generate and formats stay quiet about the problems.
  const Result formats = Run({"formats"});
  EXPECT_EQ(formats.Status, 0);
  EXPECT_EQ(formats.Err, "");
  const Result generate = Run({"generate", "t", "--format=2", "--format=3", "--format=4"});
  EXPECT_EQ(generate.Status, 0) << generate.Err;
  EXPECT_EQ(generate.Err, "");
}

TEST(SorvaneGenCheck, TheShippedFormatsHaveNoProblem) {
  const Result r = RunGen({"--formats-dir", gen_test::Formats(), "check"});
  EXPECT_EQ(r.Status, 0) << r.Out << r.Err;
  EXPECT_EQ(r.Out, "");
  EXPECT_EQ(r.Err, "");
}

// A title that two formats share chooses neither: the message names both
// files, which a file name or position tells apart.
TEST_F(FormatFolderTest, ATitleOfTwoFormatsIsAUsageErrorNamingBoth) {
  Write("a.txt", "#TITLE=同じ\r\nfrom a\r\n");
  Write("b.txt", "#TITLE=other\r\nfrom b\r\n");
  Write("c.txt", "#TITLE=同じ\r\nfrom c\r\n");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"generate", "t", "--format", "同じ"}, {"check", "同じ"}}) {
    SCOPED_TRACE(args.front());
    const Result r = Run(args);
    EXPECT_EQ(r.Status, 1) << r.Err;
    EXPECT_EQ(r.Out, "");
    const std::vector<std::string> lines = Lines(r.Err);
    ASSERT_EQ(lines.size(), 2u) << r.Err;
    EXPECT_NE(lines[0].find("\"同じ\""), std::string::npos) << r.Err;
    EXPECT_NE(lines[0].find("a.txt"), std::string::npos) << r.Err;
    EXPECT_NE(lines[0].find("c.txt"), std::string::npos) << r.Err;
    EXPECT_EQ(lines[0].find("b.txt"), std::string::npos) << r.Err;
    EXPECT_NE(lines[1].find("sorvane-gen --help"), std::string::npos) << r.Err;
  }
  const Result byName = Run({"generate", "t", "--format", "c.txt"});
  EXPECT_EQ(byName.Status, 0) << byName.Err;
  EXPECT_EQ(byName.Out.find("from a"), std::string::npos) << byName.Out;
  EXPECT_NE(byName.Out.find("from c"), std::string::npos) << byName.Out;
  const Result byPosition = Run({"generate", "t", "--format", "1", "--format", "other"});
  EXPECT_EQ(byPosition.Status, 0) << byPosition.Err;
  EXPECT_EQ(byPosition.Out.find("from c"), std::string::npos) << byPosition.Out;
  EXPECT_NE(byPosition.Out.find("from b"), std::string::npos) << byPosition.Out;
}

// The body lines past the 1,024 of a template are said once, by the commands
// that read the body of that template: not by formats, not for a format that
// generate does not expand, and by check in its list only.
TEST_F(FormatFolderTest, TheWarningOfAHugeTemplateComesWhereItsBodyIsRead) {
  std::string huge = "#TITLE=huge\r\n";
  for (int k = 0; k < 1100; ++k) huge += "x\r\n";
  Write("huge.txt", huge);
  Write("small.txt", "#TITLE=small\r\ny\r\n");
  const char warning[] = "本文が1024行を超えた";
  const struct {
    std::vector<std::string> Args;
    std::size_t Warnings;  // on standard error
  } cases[] = {
      {{"formats"}, 0},
      {{"generate", "t", "--format", "small"}, 0},
      {{"generate", "t", "u", "--format", "huge"}, 1},
      {{"generate", "t", "--format", "small", "--format", "huge.txt"}, 1},
      {{"check"}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Args.front() + " " + c.Args.back());
    const Result r = Run(c.Args);
    EXPECT_EQ(r.Status, c.Args.front() == "check" ? 1 : 0) << r.Err;
    EXPECT_EQ(Count(r.Err, warning), c.Warnings) << r.Err;
    EXPECT_EQ(Count(r.Err, "huge.txt"), c.Warnings) << r.Err;
    ExpectEveryLineNamed(r.Err);
    if (c.Args.front() == "check") {
      EXPECT_EQ(r.Out, Formats + "/huge.txt:1026: 本文は1024行までです。この行から後の76行は" +
                           "読み込まれません。\n");
    }
  }
}

// A template that cannot be read is named on standard error; formats lists
// the others at their places in the list, and generate and check fail only
// when they choose it.
TEST_F(FormatFolderTest, AnUnreadableTemplateFailsOnlyWhereItIsChosen) {
  Write("a.txt", "#TITLE=A\r\nfrom a\r\n");
  WriteUnreadable("b.txt");
  Write("c.txt", "#TITLE=C\r\nfrom c\r\n");
  const std::string unreadable = Formats + "/b.txt";

  const Result formats = Run({"formats"});
  EXPECT_EQ(formats.Status, 3);
  EXPECT_EQ(formats.Out, "1\ta.txt\tA\n3\tc.txt\tC\n");
  EXPECT_EQ(Lines(formats.Err).size(), 1u) << formats.Err;
  EXPECT_NE(formats.Err.find(unreadable), std::string::npos) << formats.Err;
  ExpectEveryLineNamed(formats.Err);

  const std::string settings = Folder / "settings.ini";
  const struct {
    std::vector<std::string> Args;
    const char* Ticks;  // the settings file's Format value
    int Status;
    const char* Out;  // a part of standard output
  } cases[] = {
      {{"generate", "t", "--format", "3"}, "", 0, "from c"},
      {{"generate", "t", "--format", "a.txt", "--format", "C"}, "", 0, "from a"},
      {{"generate", "t"}, "101", 0, "from c"},
      {{"generate", "t", "--format", "2"}, "", 3, ""},
      {{"generate", "t", "--format", "b.txt"}, "", 3, ""},
      {{"generate", "t"}, "011", 3, ""},
      {{"check", "a.txt", "3"}, "", 0, ""},
      {{"check"}, "", 3, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Args.front() + " " + c.Args.back() + " " + c.Ticks);
    WriteBytes(settings, std::string("[setting]\nFormat=") + c.Ticks + "\n");
    std::vector<std::string> args = {"--settings", settings};
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    const Result r = Run(args);
    EXPECT_EQ(r.Status, c.Status) << r.Err;
    EXPECT_NE(r.Out.find(c.Out), std::string::npos) << r.Out;
    EXPECT_EQ(r.Err.find(unreadable) != std::string::npos, c.Status == 3) << r.Err;
    if (c.Status == 3) {
      EXPECT_EQ(r.Out.find("from"), std::string::npos) << r.Out;
    }
    ExpectEveryLineNamed(r.Err);
  }
  // A title that is not in the list may be the one that could not be read.
  const Result missing = Run({"generate", "t", "--format", "B"});
  EXPECT_EQ(missing.Status, 1);
  EXPECT_NE(Lines(missing.Err).at(0).find("b.txt"), std::string::npos) << missing.Err;
}

// A format folder that is a file, and a settings file that is a folder, are
// named for what they are.
TEST_F(FormatFolderTest, AFolderOrFileOfTheWrongKindIsNamedSo) {
  const std::string file = Folder / "plain.txt";
  WriteBytes(file, "x\r\n");
  const std::string folder = Folder / "folder.ini";
  std::filesystem::create_directory(folder);
  const struct {
    std::vector<std::string> Args;
    std::string Named;
    const char* Says;
  } cases[] = {
      {{"--formats-dir", file, "formats"}, file, "ファイルです（フォルダを指定してください）"},
      {{"--formats-dir", file, "check"}, file, "ファイルです（フォルダを指定してください）"},
      {{"--formats-dir", file, "--connect", SqliteString(Database), "generate", "t"},
       file,
       "ファイルです（フォルダを指定してください）"},
      {{"--settings", folder, "formats"}, folder, "フォルダです（ファイルを指定してください）"},
      {{"--settings", folder, "--connect", SqliteString(Database), "tables"},
       folder,
       "フォルダです（ファイルを指定してください）"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Args.back());
    const Result r = RunGen(c.Args);
    EXPECT_EQ(r.Status, 3) << r.Err;
    EXPECT_EQ(r.Out, "");
    EXPECT_NE(r.Err.find(c.Says), std::string::npos) << r.Err;
    EXPECT_NE(r.Err.find(c.Named), std::string::npos) << r.Err;
    EXPECT_EQ(r.Err.find("ありません"), std::string::npos) << r.Err;
    ExpectEveryLineNamed(r.Err);
  }
}

}  // namespace
