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

// Writes spans as "{start,length,kind}" one after another for failure messages, with the kind as
// its enum number. An empty list prints as nothing.
std::string Printed(const std::vector<TTemplateSpan>& Spans) {
  std::string out;
  for (const TTemplateSpan& s : Spans) {
    out += "{" + std::to_string(s.Start) + "," + std::to_string(s.Length) + "," +
           std::to_string(static_cast<int>(s.Kind)) + "}";
  }
  return out;
}

// Checks single lines that stand outside a block. Start and Length count UTF-8 bytes, not
// characters: in "#TITLE=INSERT文" the value starts at 7, after the 6 bytes of the name and the
// "=", and is 6 + 3 = 9 bytes long.
TEST(TemplateLines, KindAndPieces) {
  struct Row {
    std::string Line;
    K Kind;
    // The whole list is compared, so a row names its spans in the order they stand in the line,
    // and a stretch of plain text has no span.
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
      // Conditions, and text that is none.
      {"##F[KEY]    @Id", K::FieldLine, {{0, 3, S::Prefix}, {3, 5, S::Condition}}},
      {"##F##W[KEY]WHERE ###FIELD#",
       K::WhereLine,
       {{0, 6, S::Prefix}, {6, 5, S::Condition}, {17, 9, S::Placeholder}}},
      {"##F[KYE]###FIELD#",
       K::FieldLine,
       {{0, 3, S::Prefix}, {3, 5, S::FaultyCondition}, {8, 9, S::Placeholder}}},
      {"##F[###FIELD#]", K::FieldLine, {{0, 3, S::Prefix}, {4, 9, S::Placeholder}}},
      {"##F[i]", K::FieldLine, {{0, 3, S::Prefix}}},
      // Blocks: the opening line, and block lines outside a block.
      {"##F{", K::FieldLine, {{0, 3, S::Prefix}, {3, 1, S::BlockOpen}}},
      {"##W[!KEY] { ",
       K::WhereLine,
       {{0, 3, S::Prefix}, {3, 6, S::Condition}, {10, 1, S::BlockOpen}}},
      {"##F[KYE]{", K::FieldLine, {{0, 3, S::Prefix}, {3, 5, S::FaultyCondition}}},
      {"##}", K::Body, {{0, 3, S::Misplaced}}},
      {"##[NULL] ###FIELD#", K::Body, {{0, 8, S::Misplaced}, {9, 9, S::UnknownPlaceholder}}},
      {"##[i]", K::Body, {}},
      {"class ###TABLEPASCAL# : ###TABLECAMEL#",
       K::Body,
       {{6, 15, S::Placeholder}, {24, 14, S::Placeholder}}},
      {"#NULLWRAP=Optional[%]", K::Setting, {{0, 9, S::SettingName}, {10, 11, S::SettingValue}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Line);
    // No block is passed, so "##}" and "##[NULL]" are expected here as body lines with a Misplaced
    // piece, where the next test, passing a block, expects BlockEnd for "##}".
    EXPECT_EQ(KindOfTemplateLine(row.Line), row.Kind);
    // Kept in a variable so that the failure message can print the spans found next to those
    // expected.
    const std::vector<TTemplateSpan> spans = SpansOfTemplateLine(row.Line);
    EXPECT_EQ(spans, row.Spans) << Printed(spans);
  }
}

// Inside a block its lines are repeated as its opening line is; "##}" closes
// it and a "##F" or "##W" line ends it.
TEST(TemplateLines, KindPiecesAndBlockOfLinesInABlock) {
  using B = TTemplateBlock;
  // The block is an input as well as a result: the functions keep no state between lines, so
  // whoever walks a template has to carry it from one line to the next.
  struct Row {
    std::string Line;
    B Block;  // the block it stands in
    K Kind;
    std::vector<TTemplateSpan> Spans;
    B After;  // the block of the line after it
  };
  // In a block "##" is a prefix only before a condition that holds good: "##[KEY]@Id" has the
  // pieces {0,2} and {2,5}, while "##[KYE]@Id" has only the faulty condition at {2,5} and its "##"
  // stays text. Likewise "##F[KYE]{" opens no block, so the block after it is None. Comments and
  // settings keep their own kind and leave the block open, and "##}" closes it only when nothing
  // but blanks follow.
  const std::vector<Row> rows = {
      {"x ###FIELD#", B::None, K::Body, {{2, 9, S::UnknownPlaceholder}}, B::None},
      {"##F{", B::None, K::FieldLine, {{0, 3, S::Prefix}, {3, 1, S::BlockOpen}}, B::Field},
      {"##F##W[KEY]{",
       B::None,
       K::WhereLine,
       {{0, 6, S::Prefix}, {6, 5, S::Condition}, {11, 1, S::BlockOpen}},
       B::Where},
      {"##F[KYE]{",
       B::None,
       K::FieldLine,
       {{0, 3, S::Prefix}, {3, 5, S::FaultyCondition}},
       B::None},
      {"    ###FIELD#,", B::Field, K::FieldLine, {{4, 9, S::Placeholder}}, B::Field},
      {"AND ###FIELD# = ###DUMMY#",
       B::Where,
       K::WhereLine,
       {{4, 9, S::Placeholder}, {16, 9, S::Placeholder}},
       B::Where},
      {"", B::Field, K::FieldLine, {}, B::Field},
      {"##[KEY]@Id", B::Field, K::FieldLine, {{0, 2, S::Prefix}, {2, 5, S::Condition}}, B::Field},
      {"##[!FIRST] AND ###FIELD#",
       B::Where,
       K::WhereLine,
       {{0, 2, S::Prefix}, {2, 8, S::Condition}, {15, 9, S::Placeholder}},
       B::Where},
      {"##[KYE]@Id", B::Field, K::FieldLine, {{2, 5, S::FaultyCondition}}, B::Field},
      {"##[i] ###INDEX#", B::Field, K::FieldLine, {{6, 9, S::Placeholder}}, B::Field},
      {"## x", B::Field, K::FieldLine, {}, B::Field},
      {"# a comment", B::Field, K::Comment, {}, B::Field},
      {"#AUTOQUO=OFF",
       B::Where,
       K::Setting,
       {{0, 8, S::SettingName}, {9, 3, S::SettingValue}},
       B::Where},
      {"##}", B::Field, K::BlockEnd, {{0, 3, S::BlockClose}}, B::None},
      {"##} \t", B::Where, K::BlockEnd, {{0, 3, S::BlockClose}}, B::None},
      {"##}x", B::Field, K::FieldLine, {}, B::Field},
      // A repeated line ends the block, and may open the next.
      {"##F###FIELD#",
       B::Where,
       K::FieldLine,
       {{0, 3, S::Prefix}, {3, 9, S::Placeholder}},
       B::None},
      {"##W {", B::Field, K::WhereLine, {{0, 3, S::Prefix}, {4, 1, S::BlockOpen}}, B::Where},
  };
  // The rows are independent of each other: each starts from its own Block, not from the After of
  // the row before.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Line);
    EXPECT_EQ(KindOfTemplateLine(row.Line, row.Block), row.Kind);
    const std::vector<TTemplateSpan> spans = SpansOfTemplateLine(row.Line, row.Block);
    EXPECT_EQ(spans, row.Spans) << Printed(spans);
    // The same Block is given to all three calls, as kind, pieces and following block are all
    // judged from the state before the line.
    EXPECT_EQ(BlockAfterTemplateLine(row.Line, row.Block), row.After);
  }
}

// What the expansion does with each "###NAME#" of a line: one the pieces call
// a placeholder is gone from the output, one they call unknown stands in it
// once per repetition.
TEST(TemplateLines, PlaceholdersAreWhatTheExpansionReplaces) {
  // Templates of a line each, and some of a block's lines.
  const std::vector<std::vector<std::string>> templates = {
      {"INSERT INTO ###TABLE# (###FIELD#) -- ###DATABASE#"},
      {"##F    ###FIELD# ###TYPE#(###SIZE#) ###NULL# ###KEY####C#"},
      {"##F###Q####FEILD####Q#"},
      {"##F###C###FIELD#"},
      {"##F####FIELD####INDEX###"},
      {"##W##F###FIELD# = ###PARAM# ###CAMEL# ###PASCAL# ###SAMPLE#"},
      {"##F###MAPTYPE####TABLE####DATABASE####field#"},
      {"-- ###C# ###DUMMY# ###SAMPLE#"},
      {"class ###TABLEPASCAL# ###TABLECAMEL####TABLE# ###FIELD#"},
      {"##F[ALL]###FIELD# ###FEILD# ###TABLECAMEL#"},
      {"##F[KYE]###FIELD####TABLEPASCAL####TABLE#"},
      {"##[ALL] ###FIELD#"},
      {"##F{", "x ###FIELD# ###FEILD#", "##[ALL]###INDEX# ###TABLECAMEL#", "##[KYE]###Q#", "##}",
       "y ###FIELD#", "##W[!NULL]{", "###DUMMY#", "##F###FIELD#"},
  };
  // The format table is global, so it is emptied before this test fills it by hand and again at
  // the end.
  FormatCatalogue.Clear();
  // The one record is filled directly, without the loader, and reused for each template in turn.
  // Only its lines change; the settings below stay the same throughout.
  TFormatRec& r = FormatTable[0];
  r.ListIndex = 0;
  // None of the values set here, nor the field, database and table names passed below, holds a
  // "#". A "###NAME#" found in the output is therefore text of the template that was left as it
  // stood.
  r.TextQ = "'";
  r.Dummy = "0";
  r.AutoQuo = true;
  r.FieldSep = ", ";
  r.WhereSep = "AND ";
  FormatCount = 1;
  for (const std::vector<std::string>& lines : templates) {
    SCOPED_TRACE(lines.front());
    // Set anew for each template, because the lines of an earlier one are overwritten but not
    // cleared; the count is what tells where this template ends.
    r.LineCount = static_cast<int32_t>(lines.size());
    for (std::size_t k = 0; k < lines.size(); ++k) r.Lines[k] = lines[k];
    std::string output;
    // Two entries in each list make a field line and a where line repeat twice, which is the 2
    // used for the repetitions below.
    MakeSource({"*aa", " bb"}, {"*cc", " dd"}, "db", "tb", 0, output);
    // How often each token should stand in the output: once per repetition
    // of each line that writes it as it stands.
    std::vector<std::pair<std::string, std::size_t>> tokens;
    // Starts outside a block for each template, as a block left open by one template must not
    // reach into the next.
    TTemplateBlock block = TTemplateBlock::None;
    for (const std::string& line : lines) {
      const K kind = KindOfTemplateLine(line, block);
      // Anything but a body line counts twice. This holds as the conditions in these templates,
      // [ALL] and [!NULL], let both fields through; a template with an unknown placeholder under a
      // condition that drops a field, such as [FIRST], would need another count.
      const std::size_t repetitions = kind == K::Body ? 1 : 2;
      for (const TTemplateSpan& s : SpansOfTemplateLine(line, block)) {
        // Prefixes, conditions and block marks are pieces too, but they are not "###NAME#" tokens
        // and have no count to compare.
        if (s.Kind != S::Placeholder && s.Kind != S::UnknownPlaceholder) continue;
        const std::string token = line.substr(s.Start, s.Length);
        auto have = std::find_if(tokens.begin(), tokens.end(),
                                 [&](const auto& T) { return T.first == token; });
        // A token is entered with 0 even when it is a placeholder that gets replaced, so that its
        // absence from the output is checked as well.
        if (have == tokens.end()) have = tokens.insert(tokens.end(), {token, 0});
        // Counts add up over the lines, since one token can be replaced in one line and not in
        // another. In the last template "###FIELD#" is replaced inside the first block and on the
        // final "##F" line, but stands in the body line "y ###FIELD#", so 1 is expected;
        // "###FEILD#" stands in a block line and is expected twice.
        if (s.Kind == S::UnknownPlaceholder) have->second += repetitions;
      }
      // Moves on only after the line's kind and pieces were taken: the "##}" line has to be judged
      // inside the block it closes.
      block = BlockAfterTemplateLine(line, block);
    }
    for (const auto& [token, expected] : tokens) {
      std::size_t count = 0;
      // The search goes on one byte after the last find, not after the whole token, so occurrences
      // that overlap would be counted too.
      for (std::size_t at = output.find(token); at != std::string::npos;
           at = output.find(token, at + 1)) {
        ++count;
      }
      EXPECT_EQ(count, expected) << token << " in " << output;
    }
  }
  // The checks above are EXPECTs, which do not leave the function, so this line is reached after a
  // failed comparison too. An ASSERT in the loop would return early and leave the record to later
  // tests.
  FormatCatalogue.Clear();
}

// A problem expected on a line, by a word its message holds.
struct Expected {
  // Counted from 1 over all lines of the text, comments and settings included.
  int Line;
  // Looked for as a part of the message, so a case need not repeat the full wording. An empty word
  // would match whatever the message says.
  std::string Word;
};

// Problems are Expected, in order, each on its line and naming its word.
void ExpectProblemsFound(const std::vector<TTemplateProblem>& Problems,
                         const std::vector<Expected>& Wanted) {
  // The full list of problems goes with each failure, since a wrong count or order can hardly be
  // understood from one entry.
  std::string all;
  for (const TTemplateProblem& p : Problems) all += std::to_string(p.Line) + ": " + p.Text + "\n";
  // The loop below uses one index for both lists, so a different count must stop here. The ASSERT
  // returns from this helper only; the caller goes on with its next case.
  ASSERT_EQ(Problems.size(), Wanted.size()) << all;
  for (std::size_t k = 0; k < Problems.size(); ++k) {
    EXPECT_EQ(Problems[k].Line, Wanted[k].Line) << all;
    EXPECT_NE(Problems[k].Text.find(Wanted[k].Word), std::string::npos) << all;
  }
}

// Cases are written by position, so a new field belongs at the end with a default. To set a late
// field a case has to write out those before it, which is why the cases with a Tail hold "{}, {}"
// and "a.txt".
struct TemplateCase {
  const char* Name;
  std::string Text;
  std::vector<Expected> Problems;
  std::vector<std::string> OtherTitles = {};
  std::vector<int> LoneLineFeeds = {};
  // Serves as the title when the text sets none or an empty one, so it can clash with OtherTitles
  // too.
  std::string FileName = "a.txt";
  // The bytes from the first byte 26 on, that byte included. They are not part of Text.
  std::string Tail = "";
  // Decides which characters the file can hold. UTF-8 is the default so that the Japanese text in
  // other cases brings no problem of its own.
  platform::TTemplateEncoding Encoding = platform::TTemplateEncoding::Utf8;
};

// Runs each case through CheckTemplate and compares the whole result, so a case with an empty list
// demands that no problem at all is reported.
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

// Every line gets a line end, the last one too, so text appended after the result starts on a line
// of its own. A count of 0 gives an empty text.
std::string Repeated(const std::string& Line, int Count) {
  std::string text;
  for (int k = 0; k < Count; ++k) text += Line + "\n";
  return text;
}

TEST(TemplateCheck, FindsTheProblemsOfATemplate) {
  const std::vector<TemplateCase> cases = {
      {"settings the loader does not take",
       "#TITEL=x\n#AUTOQUO=YES\n#NAMEQUOTE=MAYBE\n#LANGUAGE=PERL\n#TYPE.=x\n#autoquo=on\n"
       "#TRIMEND=\n#TITLE 2=b\n#TYPENULL. INTEGER=x\n#NAMEESCAPE=Double\n#AUTOQUO\n##F###FIELD#",
       {{1, "#TITEL"},
        {2, "「YES」"},
        {3, "「MAYBE」"},
        {4, "「PERL」"},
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
      {"every language",
       "#LANGUAGE=GO\n#LANGUAGE=TYPESCRIPT\n#LANGUAGE=KOTLIN\n#LANGUAGE= RUST \n#LANGUAGE=rust\n"
       "#LANGUAGE=JAVASCRIPT\n##F###FIELD#",
       {{5, "大文字で RUST"}, {6, "GO、TYPESCRIPT、KOTLIN か RUST"}}},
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
  // A quote is a problem only where the separator would land between it and the name. In
  // "##F'###FIELD#'" the separator goes in before the closing quote; in "##F'###FIELD#' =
  // ###DUMMY#" it goes after the dummy, so the same quotes are fine. The settings must be known
  // before any line is judged, because an #AUTOQUO or #TEXTQ further down counts for the lines
  // above it. "###Q#" is a quote only when #TEXTQ gives it something to write.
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
  // A setting that is present but empty still counts as given, so "#FIELDSEP=" brings no problem.
  // A "##F##W" line is a where line and asks for #WHERESEP even when #FIELDSEP is there. Two
  // "###C#" on one line are reported once.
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

// Conditions that are none, blocks without their end and block lines
// outside a block; the lines of a block are repeated lines, and the rule of
// a repetition placeholder holds for the block as a whole.
TEST(TemplateCheck, ConditionsAndBlocks) {
  const std::vector<TemplateCase> cases = {
      {"conditions and blocks as they are meant",
       "#AUTOQUO=OFF\n#FIELDSEP=,\n#WHERESEP=AND\n##F[KEY]    ###FIELD#\n"
       "##F[DATE|TIME|TIMESTAMP FIRST]import datetime\n##F[!KEY]{\n# a comment\n"
       "    ###FIELD# = excluded.###FIELD####C#\n##[NULL]  -- may be NULL\n\n##}\n"
       "##W[KEY] {\n##[FIRST]WHERE ###FIELD# = ?\n##[!FIRST]  ###C####FIELD# = ?\n##}  \n"
       "##F[KEY FIRST]{\n@Id\n##}",
       {}},
      {"conditions that are none",
       "##F[KYE]###FIELD#\n##W[KEY|FIRST]###FIELD#\n##F[KEY !]###FIELD#\n"
       "##F[TEXT||DATE]###FIELD#\n##F{\n##[NUL]###FIELD#\n##}\n##F[key]###FIELD#",
       {{1,
         "条件の言葉「KYE」はありません（KEY、AUTO、NULL、SIZE、ALL、FIRST、LAST か、TEXT など"
         "の分類）。「[KYE]」は条件にならず、そのまま出力されます。"},
        {2, "「KEY|FIRST」：FIRST と LAST"},
        {3, "「!」は、「!」か「|」の隣に"},
        {4, "「TEXT||DATE」"},
        {6, "「NUL」"}}},
      {"blocks not closed",
       "##F{\n###FIELD#\n##W###FIELD#\n##W[!KEY]{\n# c\nAND ###FIELD#\n",
       {{1, "この ##F のブロックを閉じる ##} がありません。ブロックは3行目の ##W の行の前"},
        {4, "この ##W のブロックを閉じる ##} がありません。ブロックはテンプレートの終わりまで"}}},
      {"a block that the body limit ends",
       "##F{\n" + Repeated("###FIELD#", 1023) + "##}\n##}",
       {{1, "読み込まれる本文の終わり（1024行目）"}, {1025, "後の2行は"}}},
      {"block lines outside a block",
       "x\n##}\n##[KEY] y\n##[i] z\n##F###FIELD#\n##}\n##F{\n###FIELD#\n##}\n##}",
       {{2, "##} の前に、閉じるブロック"},
        {3, "「##[KEY]」の条件はブロック"},
        {6, "##} の前に"},
        {10, "##} の前に"}}},
      {"repetition placeholders of a block, of a conditional line",
       "##F{\n----\n##[KEY]x\n##}\n##W[KEY]{\nx\n##}\n##F[KEY FIRST]{\n@Id\n##}\n##F{\n##}\n"
       "##F{\n----\n##[KEY]###KEY#\n##}\n##F[KEY]@Id\n##F[DATE FIRST]import datetime\n"
       "##W[!FIRST]x\n##F[LAST|FIRST]x",
       {{1, "##F のブロックの行に ###FIELD# などの置き換え文字がありません。出力フィールドの数"},
        {5, "条件に合う WHERE のフィールドの数"},
        {11, "ブロックに行がありません"},
        {17, "##F の行に ###FIELD# などの置き換え文字がありません。条件に合う出力フィールド"},
        {19, "条件に合う WHERE"}}},
      {"the lines of a block are repeated lines",
       "##F{\n###FIELD# ###TYPE#\n##[KEY]  ###KEY# ###INDEX#\n##}\n###FIELD#",
       {{5, "##F か ##W"}}},
      {"the quotes and separators of a block's lines",
       "##F{\n'###FIELD#'\n##}\n##W{\n##[NULL]'###FIELD#'\n##}\n#WHERESEP=AND",
       {{2, "###FIELD# の後ろ"}, {5, "###FIELD# の前"}}},
      {"###C# in a block without its separator",
       "#AUTOQUO=OFF\n#FIELDSEP=,\n##W{\n##[KEY]###FIELD####C#\n##}\n##F[!KEY]###FIELD####C#",
       {{4, "#WHERESEP がない"}}},
      {"the table name cases on every line",
       "class ###TABLEPASCAL# {\n##F  ###TABLECAMEL#.###FIELD#\n}",
       {}},
  };
  ExpectProblems(cases);
}

// #NULLWRAP takes a text with "%" where the mapped type goes; beside
// #TYPENULL. lines a note says which wins.
TEST(TemplateCheck, NullWrap) {
  // The last #NULLWRAP decides. With "%?" followed by "x", the "x" is reported for its missing "%"
  // and the note about #TYPENULL. is left out, since nothing is wrapped in the end. The order of
  // #NULLWRAP and #TYPENULL. lines does not matter, and the note is put on the #NULLWRAP line.
  const std::vector<TemplateCase> cases = {
      {"values that wrap",
       "#NULLWRAP=Optional[%]\n#NULLWRAP=%?\n#nullwrap=% | None\n#NULLWRAP=*%\n##F###MAPTYPE#",
       {}},
      {"without %",
       "#NULLWRAP=Optional\n#NULLWRAP= \n##F###MAPTYPE#",
       {{1, "#NULLWRAP の値「Optional」に % がありません"}, {2, "#NULLWRAP の値がありません"}}},
      {"beside #TYPENULL., on the last #NULLWRAP",
       "#TYPENULL.INTEGER=Integer\n#NULLWRAP=%?\n#NULLWRAP=Option<%>\n##F###MAPTYPE#",
       {{3, "#TYPENULL.<型か分類> があればそれ（包まれません）"}}},
      {"the last #NULLWRAP wraps nothing: no note",
       "#TYPENULL.INTEGER=Integer\n#NULLWRAP=%?\n#NULLWRAP=x\n##F###MAPTYPE#",
       {{3,
         "「x」に % がありません（Optional[%] のように、型の入る所に % "
         "を書きます）。この値では型を包みません。"}}},
      {"#TYPENULL.* too", "#NULLWRAP=%?\n#TYPENULL.*=Object\n##F###MAPTYPE#", {{1, "#TYPENULL.*"}}},
      {"a #NULLWRAP that does not wrap gives no note",
       "#NULLWRAP=Option\n#TYPENULL.*=x\n##F###MAPTYPE#",
       {{1, "% がありません"}}},
  };
  ExpectProblems(cases);
}

// Bytes that are no text: control codes other than the tab, and bytes that
// neither UTF-8 nor Shift-JIS read (U+FFFD once decoded).
TEST(TemplateCheck, BytesThatAreNoText) {
  // Texts with a NUL are built with an explicit length, as a plain literal would end at the NUL:
  // "x\ny\0z\n" is 6 bytes. The literal after \x01 is split because the "b" would otherwise be
  // read as another hex digit. Several such bytes on one line make one problem, placed before the
  // line's other problems.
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
  // The seed is fixed and the standard defines the sequence of mt19937, so the bytes are the same
  // on every platform. At 20480 bytes each of the 256 values comes up about 80 times, which makes
  // sure that a byte 26 is among them.
  std::string noise;
  while (noise.size() < 20480) noise += static_cast<char>(random() & 0xFF);
  const std::vector<TTemplateProblem> binary = CheckTemplateFile(noise, "noise.txt", {});
  // The front of the list is read below, which needs at least one entry, so an empty list must end
  // the test here.
  ASSERT_FALSE(binary.empty());
  // Only these three messages are let through: a file that is no text must not also be flooded
  // with remarks on settings, placeholders or repeated lines that its bytes happen to resemble.
  for (const TTemplateProblem& p : binary) {
    EXPECT_TRUE(p.Text.find("文字でないバイト") != std::string::npos ||
                p.Text.find("バイト 26") != std::string::npos ||
                p.Text.find("Shift-JIS") != std::string::npos)
        << p.Line << ": " << p.Text;
  }
  // The problem of the bytes themselves has to come first, as it is the one that explains the
  // others.
  EXPECT_NE(binary.front().Text.find("文字でないバイト"), std::string::npos) << binary.front().Text;
  EXPECT_TRUE(std::any_of(binary.begin(), binary.end(), [](const TTemplateProblem& p) {
    return p.Text.find("バイト 26") != std::string::npos;
  }));

  // These cases start from raw bytes, so line ends and encoding are worked out from the file
  // rather than given. A lone LF is a problem only beside CR LF lines: the same template with LF
  // throughout has none.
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
    // Every case is checked against the title "same", but only the last one bears it.
    const std::vector<TTemplateProblem> problems = CheckTemplateFile(c.Bytes, "a.txt", {"same"});
    ExpectProblemsFound(problems, c.Problems);
  }
}

using template_test::SourceDir;

TEST(TemplateCheck, ShippedFormatsHaveNoProblem) {
  const std::string folder = SourceDir() + "/format/";
  std::vector<std::string> names;
  ListFiles(folder + "*.txt", &names);
  // Sorted so that failures come in the same order whatever order the folder is listed in.
  platform::SortNames(names);
  // Without this a wrong folder would give an empty list and the loop below would pass without
  // checking anything. The number has to be changed whenever a template is added to or removed
  // from the folder.
  ASSERT_EQ(names.size(), 30u);
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const std::string raw = platform::ReadTemplateText(folder + name);
    platform::TemplateLineReader reader(raw);
    std::string text;
    std::string_view line;
    while (reader.Next(line)) {
      // Puts the text together from the reader's lines with a plain LF after each, whatever line
      // ends the file has.
      text.append(line.data(), line.size());
      text += '\n';
    }
    // Only the text and the file name are filled in, so lone line feeds, bytes after the text and
    // clashes with other titles play no part in this test.
    TTemplateCheckInput input;
    input.Text = text;
    input.FileName = name;
    for (const TTemplateProblem& p : CheckTemplate(input)) {
      // Records a failure and goes on, so one run lists the problems of all the templates.
      ADD_FAILURE() << p.Line << ": " << p.Text;
    }
  }
}

}  // namespace
