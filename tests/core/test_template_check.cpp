// SPDX-License-Identifier: Apache-2.0
// What the template editor shows of a template: the kind and pieces of each
// line, the problems listed under the text, and that the expansion agrees
// with what the pieces say is replaced.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "NameCollation.h"
#include "TemplateCheck.h"
#include "TemplateReader.h"
#include "TemplateTestSupport.h"
#include "UnitFile.h"
#include "UnitMkSql.h"

namespace {

using K = TTemplateLineKind;
using S = TTemplateSpanKind;

std::string Printed(const std::vector<TTemplateSpan>& Spans) {
  std::string out;
  for (const TTemplateSpan& s : Spans) {
    out += "{" + std::to_string(s.Start) + "," + std::to_string(s.Length) + "," +
           std::to_string(static_cast<int>(s.Kind)) + "}";
  }
  return out;
}

TEST(TemplateLines, KindAndPieces) {
  struct Row {
    std::string Line;
    K Kind;
    std::vector<TTemplateSpan> Spans;
  };
  const std::vector<Row> rows = {
      {"# a comment", K::Comment, {}},
      {"#", K::Comment, {}},
      {"#TITLE", K::Comment, {}},
      {"#TITLE=INSERT文", K::Setting, {{0, 6, S::SettingName}, {7, 9, S::SettingValue}}},
      {"#title =  abc  ", K::Setting, {{0, 6, S::SettingName}, {10, 5, S::SettingValue}}},
      {"#TITLE=", K::Setting, {{0, 6, S::SettingName}}},
      {"#TITLE=\t ", K::Setting, {{0, 6, S::SettingName}}},
      {"#AUTOQUO=YES", K::Setting, {{0, 8, S::SettingName}, {9, 3, S::SettingValue}}},
      {"#type.integer=int", K::Setting, {{0, 13, S::SettingName}, {14, 3, S::SettingValue}}},
      {"#TYPENULL.*=Object", K::Setting, {{0, 11, S::SettingName}, {12, 6, S::SettingValue}}},
      {"#TYPE.=x", K::Setting, {{0, 6, S::SettingName}, {7, 1, S::SettingValue}}},
      {"#TYPE=x", K::UnknownSetting, {{0, 5, S::SettingName}, {6, 1, S::SettingValue}}},
      {"#TITEL=x", K::UnknownSetting, {{0, 6, S::SettingName}, {7, 1, S::SettingValue}}},
      // A comment with "=" in it: the loader ignores it as it ignores a comment.
      {"# a = b", K::Comment, {}},
      {"# 「#TYPE.分類=型」の行", K::Comment, {}},
      {"#TI　TLE=x", K::Comment, {}},
      {"#=", K::Comment, {}},
      {"#FIELD-SEP=,", K::UnknownSetting, {{0, 10, S::SettingName}, {11, 1, S::SettingValue}}},
      {"#TYPE.分類=x", K::Setting, {{0, 12, S::SettingName}, {13, 1, S::SettingValue}}},
      {"", K::Body, {}},
      {"##", K::Body, {}},
      {"##x=1", K::Body, {}},
      {"### Heading #", K::Body, {}},
      {"INSERT INTO ###TABLE# (", K::Body, {{12, 9, S::Placeholder}}},
      {"class ###TABLENAME# -- ###SCHEMA#",
       K::Body,
       {{6, 13, S::Placeholder}, {23, 10, S::Placeholder}}},
      // Field placeholders pass through lines that are not repeated.
      {"###FIELD#", K::Body, {{0, 9, S::UnknownPlaceholder}}},
      {"-- ###DATABASE# ###Q#", K::Body, {{3, 12, S::Placeholder}, {16, 5, S::UnknownPlaceholder}}},
      {"##F###FIELD#", K::FieldLine, {{0, 3, S::Prefix}, {3, 9, S::Placeholder}}},
      {"##F", K::FieldLine, {{0, 3, S::Prefix}}},
      {"##W###FIELD#", K::WhereLine, {{0, 3, S::Prefix}, {3, 9, S::Placeholder}}},
      {"##F##WWHERE ###FIELD# = ###DUMMY#",
       K::WhereLine,
       {{0, 6, S::Prefix}, {12, 9, S::Placeholder}, {24, 9, S::Placeholder}}},
      // Only "##F" then "##W" is a prefix; "##F" after "##W" is text.
      {"##W##F###FIELD#", K::WhereLine, {{0, 3, S::Prefix}, {6, 9, S::Placeholder}}},
      {"##F    \"###FIELD####C#\"",
       K::FieldLine,
       {{0, 3, S::Prefix}, {8, 9, S::Placeholder}, {17, 5, S::Placeholder}}},
      {"##F###TABLE#.###MAPTYPE#",
       K::FieldLine,
       {{0, 3, S::Prefix}, {3, 9, S::Placeholder}, {13, 11, S::Placeholder}}},
      {"##F###FEILD#", K::FieldLine, {{0, 3, S::Prefix}, {3, 9, S::UnknownPlaceholder}}},
      {"##Fa###field#b", K::FieldLine, {{0, 3, S::Prefix}, {4, 9, S::UnknownPlaceholder}}},
      {"##F####FIELD#", K::FieldLine, {{0, 3, S::Prefix}, {4, 9, S::Placeholder}}},
      // ###FIELD# is replaced first, so the "###C" before it is no placeholder.
      {"##F###C###FIELD#", K::FieldLine, {{0, 3, S::Prefix}, {7, 9, S::Placeholder}}},
      {"##F###FIELD###DUMMY#", K::FieldLine, {{0, 3, S::Prefix}, {3, 9, S::Placeholder}}},
      {"##F　###FIELD#、", K::FieldLine, {{0, 3, S::Prefix}, {6, 9, S::Placeholder}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Line);
    EXPECT_EQ(KindOfTemplateLine(row.Line), row.Kind);
    const std::vector<TTemplateSpan> spans = SpansOfTemplateLine(row.Line);
    EXPECT_EQ(spans, row.Spans) << Printed(spans);
  }
}

// What the expansion does with each "###NAME#" of a line: one the pieces call
// a placeholder is gone from the output, one they call unknown stands in it
// once per repetition.
TEST(TemplateLines, PlaceholdersAreWhatTheExpansionReplaces) {
  const std::vector<std::string> lines = {
      "INSERT INTO ###TABLE# (###FIELD#) -- ###DATABASE#",
      "##F    ###FIELD# ###TYPE#(###SIZE#) ###NULL# ###KEY####C#",
      "##F###Q####FEILD####Q#",
      "##F###C###FIELD#",
      "##F####FIELD####INDEX###",
      "##W##F###FIELD# = ###PARAM# ###CAMEL# ###PASCAL# ###SAMPLE#",
      "##F###MAPTYPE####TABLE####DATABASE####field#",
      "-- ###C# ###DUMMY# ###SAMPLE#",
  };
  FormatCatalogue.Clear();
  TFormatRec& r = FormatTable[0];
  r.ListIndex = 0;
  r.TextQ = "'";
  r.Dummy = "0";
  r.AutoQuo = true;
  r.FieldSep = ", ";
  r.WhereSep = "AND ";
  r.LineCount = 1;
  FormatCount = 1;
  for (const std::string& line : lines) {
    SCOPED_TRACE(line);
    r.Lines[0] = line;
    std::string output;
    MakeSource({"*aa", " bb"}, {"*cc", " dd"}, "db", "tb", 0, output);
    const std::size_t repetitions = KindOfTemplateLine(line) == K::Body ? 1 : 2;
    for (const TTemplateSpan& s : SpansOfTemplateLine(line)) {
      if (s.Kind != S::Placeholder && s.Kind != S::UnknownPlaceholder) continue;
      const std::string token = line.substr(s.Start, s.Length);
      std::size_t count = 0;
      for (std::size_t at = output.find(token); at != std::string::npos;
           at = output.find(token, at + 1)) {
        ++count;
      }
      std::size_t inLine = 0;
      for (const TTemplateSpan& t : SpansOfTemplateLine(line)) {
        if (t.Kind == S::UnknownPlaceholder && line.substr(t.Start, t.Length) == token) ++inLine;
      }
      EXPECT_EQ(count, inLine * repetitions) << token << " in " << output;
    }
  }
  FormatCatalogue.Clear();
}

// A problem expected on a line, by a word its message holds.
struct Expected {
  int Line;
  std::string Word;
};

// Problems are Expected, in order, each on its line and naming its word.
void ExpectProblemsFound(const std::vector<TTemplateProblem>& Problems,
                         const std::vector<Expected>& Wanted) {
  std::string all;
  for (const TTemplateProblem& p : Problems) all += std::to_string(p.Line) + ": " + p.Text + "\n";
  ASSERT_EQ(Problems.size(), Wanted.size()) << all;
  for (std::size_t k = 0; k < Problems.size(); ++k) {
    EXPECT_EQ(Problems[k].Line, Wanted[k].Line) << all;
    EXPECT_NE(Problems[k].Text.find(Wanted[k].Word), std::string::npos) << all;
  }
}

struct TemplateCase {
  const char* Name;
  std::string Text;
  std::vector<Expected> Problems;
  std::vector<std::string> OtherTitles = {};
  std::vector<int> LoneLineFeeds = {};
  std::string FileName = "a.txt";
  std::string Tail = "";
  platform::TTemplateEncoding Encoding = platform::TTemplateEncoding::Utf8;
};

void ExpectProblems(const std::vector<TemplateCase>& Cases) {
  for (const TemplateCase& c : Cases) {
    SCOPED_TRACE(c.Name);
    TTemplateCheckInput input;
    input.Text = c.Text;
    input.FileName = c.FileName;
    input.OtherTitles = c.OtherTitles;
    input.LoneLineFeeds = c.LoneLineFeeds;
    input.Tail = c.Tail;
    input.Encoding = c.Encoding;
    const std::vector<TTemplateProblem> problems = CheckTemplate(input);
    ExpectProblemsFound(problems, c.Problems);
  }
}

std::string Repeated(const std::string& Line, int Count) {
  std::string text;
  for (int k = 0; k < Count; ++k) text += Line + "\n";
  return text;
}

TEST(TemplateCheck, FindsTheProblemsOfATemplate) {
  const std::vector<TemplateCase> cases = {
      {"settings the loader does not take",
       "#TITEL=x\n#AUTOQUO=YES\n#NAMEQUOTE=MAYBE\n#LANGUAGE=RUST\n#TYPE.=x\n#autoquo=on\n"
       "#TRIMEND=\n#TITLE 2=b\n#TYPENULL. INTEGER=x\n#NAMEESCAPE=Double\n#AUTOQUO\n##F###FIELD#",
       {{1, "#TITEL"},
        {2, "「YES」"},
        {3, "「MAYBE」"},
        {4, "「RUST」"},
        {5, "#TYPE."},
        {6, "大文字で ON"},
        {7, "値がありません"},
        {9, "「 INTEGER」"},
        {10, "大文字で DOUBLE"}}},
      {"comments that hold \"=\"", "# a = b\n# TITLE=x\n#\t=\n##F###FIELD#", {}},
      {"every value the loader takes",
       "#AUTOQUO= OFF \t\n#NAMEQUOTE=ALWAYS\n#NAMEESCAPE=DOUBLE\n#TRIMEND=ON\n"
       "#LANGUAGE=CSHARP \n#Type.*=x\n#TYPENULL.character varying=y\n#TEXTQ=\n#DUMMY=\n"
       "#FIELDSEP=\n#WHERESEP=\n#TITLE=\n#NameQuote=ON\n##F###FIELD#",
       {}},
      {"text that is not replaced",
       "x ###FEILD# y\n##F###FIELD# ###INDX#\n-- ###FIELD# ###TABLE#\n###DUMMY#",
       {{1, "「###FEILD#」は置き換え文字ではありません"},
        {2, "「###INDX#」"},
        {3, "##F か ##W"},
        {4, "「###DUMMY#」は ##F か ##W"}}},
      {"repeated lines that repeat the same text",
       "##F----\n##W AND x = 1\n##F###TABLE#\n##F?###C#\n##W###C#\n##F###KEY#",
       {{1, "出力フィールドの数だけ同じ行"},
        {2, "WHERE のフィールドの数だけ同じ行"},
        {3, "同じ行"}}},
      {"the problems of one line in their order",
       "##F###FEILD#",
       {{1, "###FEILD#"}, {1, "同じ行"}, {1, "LF"}, {1, "a.txt"}},
       {"a.txt"},
       {1}},
      {"body lines past the 1024 a format holds",
       "# c\n" + Repeated("x", 1000) + "#TITLE=t\n" + Repeated("##F###FIELD#", 30),
       {{1027, "6行"}}},
      {"1024 body lines fit, and a line end at the end opens no line",
       Repeated("x", 512) + "# c\n" + Repeated("y", 512),
       {}},
      {"lone line feeds, each listed line once",
       "a\nb\nc",
       {{1, "次の行とつながります"}, {2, "保存すると"}},
       {},
       {2, 1, 2, 9, 0}},
      {"the last title counts", "#TITLE=A\n#TITLE=B \nx", {{2, "「B」"}}, {"B", "A x"}},
      {"an earlier title is gone", "#TITLE=A\n#TITLE=B\nx", {}, {"A"}},
      {"the file name is the title without one",
       "x\ny",
       {{1, "「f.txt」"}},
       {"f.txt"},
       {},
       "f.txt"},
      {"an empty title gives the file name",
       "x\n#TITLE= \ny",
       {{2, "f.txt"}},
       {"f.txt"},
       {},
       "f.txt"},
      {"an empty text", "", {}},
  };
  ExpectProblems(cases);
}

// #AUTOQUO puts the separator after ###FIELD# on field lines (after ###DUMMY#
// when the line has both) and before ###FIELD# on where lines (before
// ###FIELD# when it has both, else before ###DUMMY#).
TEST(TemplateCheck, QuotesWhereAutoQuoPutsTheSeparator) {
  const std::vector<TemplateCase> cases = {
      {"field line, quotes around the name", "##F'###FIELD#'", {{1, "###FIELD# の後ろ"}}},
      {"double quotes", "##F\"###FIELD#\"", {{1, "「\"」"}}},
      {"back quotes", "##F`###FIELD#`", {{1, "「`」"}}},
      {"brackets", "##F[###FIELD#]", {{1, "「]」"}}},
      {"the default is on", "##F'###FIELD#'", {{1, "ON と同じ"}}},
      {"written on", "#AUTOQUO=ON\n##F'###FIELD#'", {{2, "#AUTOQUO が ON"}}},
      {"a quote before the name on a field line", "##F'###FIELD#", {}},
      {"field line with a dummy: after the dummy", "##F'###FIELD#' = ###DUMMY#", {}},
      {"field line, quotes around the dummy",
       "##F###FIELD# = '###DUMMY#'",
       {{1, "###DUMMY# の後ろ"}}},
      {"field line, the dummy alone", "##F###DUMMY#'", {{1, "###DUMMY#"}}},
      {"where line, quotes around the name", "##W'###FIELD#'", {{1, "###FIELD# の前"}}},
      {"where line with a dummy: before the name", "##WWHERE ###FIELD# = '###DUMMY#'", {}},
      {"where line with a dummy, quoted name",
       "##WWHERE '###FIELD#' = ###DUMMY#",
       {{1, "###FIELD# の前"}}},
      {"where line, the dummy alone", "##W = '###DUMMY#", {{1, "###DUMMY# の前"}}},
      {"a quote after the dummy on a where line", "##W###DUMMY#'", {}},
      {"a field and where line is a where line", "##F##W'###FIELD#'", {{1, "の前"}}},
      {"the prefix is no quote", "#TEXTQ=W\n##W###FIELD#", {}},
      {"off", "#AUTOQUO=OFF\n##F'###FIELD#'\n##W'###FIELD#'", {}},
      {"a lower-case on is off", "#AUTOQUO=on\n##F'###FIELD#'", {{1, "大文字"}}},
      {"the last setting counts", "#AUTOQUO=OFF\n##F'###FIELD#'\n#AUTOQUO=ON", {{2, "「'」"}}},
      {"the template's own quote", "##F###FIELD#<<\n#TEXTQ=<<", {{1, "「<<」"}}},
      {"###Q# writes the quote",
       "#TEXTQ='\n##F###FIELD####Q#\n##W###Q####FIELD#",
       {{2, "「###Q#」"}, {3, "「###Q#」"}}},
      {"###Q# writes nothing without a quote", "##F###FIELD####Q#\n##W###Q####FIELD#", {}},
  };
  ExpectProblems(cases);
}

// ###C# writes the separator of #FIELDSEP (on where lines #WHERESEP): without
// that setting it writes nothing, and with #AUTOQUO=OFF nothing else does.
TEST(TemplateCheck, SeparatorPlaceholderWithoutItsSeparator) {
  const std::vector<TemplateCase> cases = {
      {"a field line", "#AUTOQUO=OFF\n##F###FIELD####C#", {{2, "#FIELDSEP がない"}}},
      {"once a line",
       "#AUTOQUO=OFF\n##F###FIELD####C# ###C#\n##F###C#",
       {{2, "#FIELDSEP"}, {3, "#FIELDSEP"}}},
      {"a where line takes #WHERESEP",
       "#AUTOQUO=OFF\n#FIELDSEP=,\n##W###C####FIELD#\n##F##W###C####FIELD#",
       {{3, "#WHERESEP がない"}, {4, "#WHERESEP がない"}}},
      {"the separators given",
       "#AUTOQUO=OFF\n#FIELDSEP=,\n#WHERESEP=AND\n##F###FIELD####C#\n##W###C####FIELD#",
       {}},
      {"an empty separator is one blank", "#AUTOQUO=OFF\n#FIELDSEP=\n##F###FIELD####C#", {}},
      {"a setting after the line holds too", "#AUTOQUO=OFF\n##F###FIELD####C#\n#FIELDSEP=,", {}},
      {"a value other than ON is off",
       "#AUTOQUO=no\n##F###FIELD####C#",
       {{1, "「no」"}, {2, "#FIELDSEP"}}},
      {"with #AUTOQUO on, ###C# is no way of separating", "##F###FIELD####C#", {}},
      {"a body line does not replace it", "#AUTOQUO=OFF\n###C#", {{2, "##F か ##W"}}},
  };
  ExpectProblems(cases);
}

// Bytes that are no text: control codes other than the tab, and bytes that
// neither UTF-8 nor Shift-JIS read (U+FFFD once decoded).
TEST(TemplateCheck, BytesThatAreNoText) {
  const std::vector<TemplateCase> cases = {
      {"a control code",
       "a\x01"
       "b\nc",
       {{1, "文字でないバイト"}}},
      {"a NUL", std::string("x\ny\0z\n", 6), {{2, "文字でないバイト"}}},
      {"a DEL and an escape, once a line", "\x7f\x1b[0m\nok", {{1, "文字でないバイト"}}},
      {"a byte no encoding reads", "ok\n\xEF\xBF\xBD", {{2, "文字でないバイト"}}},
      {"tabs are text", "\tSELECT\t*\n", {}},
      {"before the other problems of the line",
       std::string("##F\0", 4),
       {{1, "文字でないバイト"}, {1, "同じ行"}}},
  };
  ExpectProblems(cases);
}

// What the file holds beside the text the editor shows: bytes after the byte
// 26 that ends the text (on its last line), and characters its encoding
// cannot hold.
TEST(TemplateCheck, WhatTheFileHoldsBesideTheText) {
  using platform::TTemplateEncoding;
  const std::vector<TemplateCase> cases = {
      {"a byte 26 alone", "a\nb", {}, {}, {}, "a.txt", "\x1A"},
      {"byte 26s and line ends", "a\nb", {}, {}, {}, "a.txt", "\x1A\x1A\r\n\x1A"},
      {"bytes after the byte 26",
       "a\nb",
       {{2, "その後の5バイト"}},
       {},
       {},
       "a.txt",
       "\x1A\x89PNG\n"},
      {"after a line end, on the empty last line",
       "a\n",
       {{2, "バイト 26"}},
       {},
       {},
       "a.txt",
       std::string("\x1A\0", 2)},
      {"Shift-JIS cannot hold it",
       "a\n\xC3\xA9",
       {{2, "Shift-JIS"}},
       {},
       {},
       "a.txt",
       "",
       TTemplateEncoding::ShiftJis},
      {"UTF-8 can", "a\n\xC3\xA9", {}, {}, {}, "a.txt", "", TTemplateEncoding::Utf8},
  };
  ExpectProblems(cases);
}

// A file's bytes checked as the editor shows them once it has opened the file.
TEST(TemplateCheck, AFileAsTheEditorOpensIt) {
  // Random bytes: no text before the first byte 26, and more after it.
  std::mt19937 random(27);
  std::string noise;
  while (noise.size() < 20480) noise += static_cast<char>(random() & 0xFF);
  const std::vector<TTemplateProblem> binary = CheckTemplateFile(noise, "noise.txt", {});
  ASSERT_FALSE(binary.empty());
  for (const TTemplateProblem& p : binary) {
    EXPECT_TRUE(p.Text.find("文字でないバイト") != std::string::npos ||
                p.Text.find("バイト 26") != std::string::npos ||
                p.Text.find("Shift-JIS") != std::string::npos)
        << p.Line << ": " << p.Text;
  }
  EXPECT_NE(binary.front().Text.find("文字でないバイト"), std::string::npos) << binary.front().Text;
  EXPECT_TRUE(std::any_of(binary.begin(), binary.end(), [](const TTemplateProblem& p) {
    return p.Text.find("バイト 26") != std::string::npos;
  }));

  const struct {
    const char* Name;
    std::string Bytes;
    std::vector<Expected> Problems;
  } cases[] = {
      {"a lone LF among CR LF lines",
       "#TITLE=m\r\nSELECT\n##F ###FIELD#\r\nFROM x\r\n",
       {{2, "LF だけ"}}},
      {"LF lines only", "#TITLE=m\nSELECT\n##F ###FIELD#\n", {}},
      {"Shift-JIS bytes that are no character",
       "#TITLE=\x83\x5e\r\nx\x80\xA0y\r\n",
       {{2, "文字でないバイト"}, {2, "Shift-JIS"}}},
      {"the other titles", "#TITLE=same\r\nx\r\n", {{1, "題名「same」"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::vector<TTemplateProblem> problems = CheckTemplateFile(c.Bytes, "a.txt", {"same"});
    ExpectProblemsFound(problems, c.Problems);
  }
}

using template_test::SourceDir;

TEST(TemplateCheck, ShippedFormatsHaveNoProblem) {
  const std::string folder = SourceDir() + "/format/";
  std::vector<std::string> names;
  ListFiles(folder + "*.txt", &names);
  platform::SortNames(names);
  ASSERT_EQ(names.size(), 23u);
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const std::string raw = platform::ReadTemplateText(folder + name);
    platform::TemplateLineReader reader(raw);
    std::string text;
    std::string_view line;
    while (reader.Next(line)) {
      text.append(line.data(), line.size());
      text += '\n';
    }
    TTemplateCheckInput input;
    input.Text = text;
    input.FileName = name;
    for (const TTemplateProblem& p : CheckTemplate(input)) {
      ADD_FAILURE() << p.Line << ": " << p.Text;
    }
  }
}

}  // namespace
