// SPDX-License-Identifier: Apache-2.0
// SQL colouring of the source viewer: the tokens of a line and the state it
// leaves, from UTF-16 lines; the state of the same lines walked as UTF-8.
//
// A case is written as the line with its tokens marked: «K:...» keyword,
// «S:...» string, «N:...» number, «C:...» comment; the rest is plain.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DatabaseError.h"
#include "OdbcText.h"
#include "SqlTokenizer.h"

namespace {

using db::Utf16ToUtf8;
using db::Utf8ToUtf16;
using sqltokens::LineState;
using sqltokens::StateAfter;
using sqltokens::Token;
using sqltokens::TokenizeLine;
using sqltokens::TokenKind;

// The marks are strings, not characters, because each takes two bytes in UTF-8; code that steps
// over one has to use its size().
const std::string kOpen = "«";
const std::string kClose = "»";

// The letters must match those written in the cases, since Marked builds its output with them and
// CheckText compares the two as text.
char KindLetter(TokenKind Kind) {
  switch (Kind) {
    case TokenKind::Keyword:
      return 'K';
    case TokenKind::String:
      return 'S';
    case TokenKind::Number:
      return 'N';
    case TokenKind::Comment:
      return 'C';
  }
  // Reached only for a value outside the four kinds; no case uses the letter '?', so such a token
  // makes the comparison fail.
  return '?';
}

// States are compared by these names, so a failed check prints a word instead of a bare enum
// value.
const char* StateName(LineState State) {
  switch (State) {
    case LineState::Normal:
      return "Normal";
    case LineState::BlockComment:
      return "BlockComment";
    case LineState::SingleQuoted:
      return "SingleQuoted";
  }
  return "?";
}

// The line without its marks.
std::string Plain(const std::string& Marked) {
  std::string plain;
  // Works byte by byte. This cannot cut into a Japanese character, because in UTF-8 the first byte
  // of a mark never occurs inside another character. A mark itself can therefore not be part of a
  // case's text.
  for (std::size_t i = 0; i < Marked.size();) {
    if (Marked.compare(i, kOpen.size(), kOpen) == 0) {
      // For «K:AND» this skips the two bytes of the mark and then "K:", so copying resumes at the
      // A. An opening mark without exactly one letter and a colon after it would lose text of the
      // line.
      i += kOpen.size() + 2;  // the kind letter and ":"
    } else if (Marked.compare(i, kClose.size(), kClose) == 0) {
      i += kClose.size();
    } else {
      plain += Marked[i++];
    }
  }
  return plain;
}

// The line with Tokens marked, the way the cases are written; tokens out of
// order, empty or outside the line are shown by their numbers.
std::string Marked(const std::u16string& Line, const std::vector<Token>& Tokens) {
  std::string out;
  std::string odd;
  // End of the last accepted token, in UTF-16 code units; the text from here to the next token is
  // plain and is copied without marks.
  std::size_t at = 0;
  try {
    for (const Token& t : Tokens) {
      const auto start = static_cast<std::size_t>(t.Start);
      // The sign is tested on t.Start itself, as the cast turns a negative value into a huge one.
      // A start equal to at is accepted, so tokens may touch, as in «K:IN»«S:'x'»; a smaller one
      // means overlap or wrong order.
      if (t.Start < 0 || t.Length <= 0 || start < at || start + t.Length > Line.size()) {
        odd += " ?" + std::to_string(t.Start) + "+" + std::to_string(t.Length);
        // A rejected token leaves at unchanged, so its text still comes out as plain and later
        // tokens are judged against the last good one.
        continue;
      }
      // With the line "a = 1" and a number at 4 of length 1, this adds "a = " and then «N:1».
      out += Utf16ToUtf8(Line.substr(at, start - at)) + kOpen + KindLetter(t.Kind) + ":" +
             Utf16ToUtf8(Line.substr(start, t.Length)) + kClose;
      at = start + t.Length;
    }
    // The plain rest after the last token; for a line without tokens this is the whole line.
    out += Utf16ToUtf8(Line.substr(at));
  } catch (const EEncodingError&) {
    // A character such as 𠮷 is two code units, and a cut between them leaves halves that cannot be
    // converted. The piece that failed is not added, so out ends before it.
    odd += " (a token splits a character)";
  }
  // Notes go at the end of the text. No case contains one, so a single odd token is enough to fail
  // the comparison and show its numbers.
  return out + odd;
}

// Tokenizes each line with the state the one before left; checks the marks,
// the state after each line, that tokens are appended to what Out holds, and
// that the UTF-8 walk ends each line in the same state.
void CheckText(LineState Start, const std::vector<std::string>& Lines,
               const std::vector<LineState>& Ends) {
  // Ends is indexed along with Lines below. A failed ASSERT leaves only this function, so the
  // calling test goes on with its next row.
  ASSERT_EQ(Lines.size(), Ends.size());
  LineState state = Start;
  for (std::size_t i = 0; i < Lines.size(); ++i) {
    SCOPED_TRACE("line " + std::to_string(i + 1) + ": " + Lines[i]);
    const std::string plain = Plain(Lines[i]);
    const std::u16string line = Utf8ToUtf16(plain);
    // The values have nothing to do with the line under test; they only have to be recognisable
    // afterwards.
    const Token earlier{7, 3, TokenKind::Number};
    std::vector<Token> out = {earlier};
    const LineState end = TokenizeLine(line, state, out);
    // Reading out[0] and erasing the first element below both need a token to be there.
    ASSERT_FALSE(out.empty());
    EXPECT_TRUE(out[0].Start == earlier.Start && out[0].Length == earlier.Length &&
                out[0].Kind == earlier.Kind)
        << "the tokens already in Out stay";
    // Marked must see only the tokens of this line; the earlier one would be marked at 7 or
    // reported as odd.
    out.erase(out.begin());
    // Compares positions, kinds and plain text at once: a missing, extra or shifted token changes
    // the marked line.
    EXPECT_EQ(Marked(line, out), Lines[i]);
    EXPECT_STREQ(StateName(end), StateName(Ends[i]));
    // Starts from the same state as TokenizeLine did, so state must not be advanced before this
    // check.
    EXPECT_STREQ(StateName(StateAfter(plain, state)), StateName(end)) << "UTF-8 walk";
    // Goes on from the expected state, not the returned one, so a wrong end state fails at its own
    // line without upsetting those after it.
    state = Ends[i];
  }
}

TEST(SqlTokenizer, Lines) {
  using S = LineState;
  // Start is given per row, so a line in the middle of a string or comment can be tested without
  // the lines that led there.
  struct Row {
    const char* Name;
    LineState Start;
    std::string Line;
    LineState End;
  };
  const std::vector<Row> rows = {
      {"empty", S::Normal, "", S::Normal},
      {"a statement", S::Normal, "«K:SELECT» a, b «K:FROM» t «K:WHERE» a = «N:1»", S::Normal},
      {"any letter case", S::Normal, "«K:select» «K:Select» «K:sElEcT» «K:NvarChar»", S::Normal},
      {"keywords need the whole word", S::Normal,
       "SELECTED selec xselect select_1 @select #from $top from1 SELECTSELECTSELECT", S::Normal},
      {"the longest keywords", S::Normal, "«K:TRANSACTION» «K:REFERENCES» TRANSACTIONS", S::Normal},
      {"keywords of two letters", S::Normal,
       "«K:as» «K:by» «K:if» «K:in» «K:is» «K:on» «K:or» AT TO", S::Normal},
      {"no keyword after a qualifier", S::Normal, "t.date, dbo.[order], s.count, «K:COUNT»(*)",
       S::Normal},
      {"keywords next to punctuation", S::Normal, "(«K:IN»),«K:AND»;«K:OR»=«K:NOT»", S::Normal},

      {"a string", S::Normal, "x = «S:'a b'» «K:AND»", S::Normal},
      {"a doubled quote in a string", S::Normal, "«S:'it''s'», «S:''», «S:''''»", S::Normal},
      {"two strings", S::Normal, "«S:'a'» «S:'b'»«K:OR»«S:'c'»", S::Normal},
      {"N before a string", S::Normal, "«S:N'日本'», «S:n'x'», «K:IN»«S:'x'» wN«S:'y'»", S::Normal},
      {"N alone is plain", S::Normal, "N n «S:'x'»", S::Normal},
      {"comment marks in a string", S::Normal, "«K:WHERE» «S:'-- no /* no'» «K:END»", S::Normal},
      {"an unclosed string", S::Normal, "x = «S:'abc -- /*»", S::SingleQuoted},
      {"a string that ends in a doubled quote", S::Normal, "«S:'it''»", S::SingleQuoted},
      {"a lone quote", S::Normal, "«S:'»", S::SingleQuoted},
      {"a string going on", S::SingleQuoted, "«S:still text'» «K:OR»", S::Normal},
      {"a string going on, closed at once", S::SingleQuoted, "«S:'»«K:AND»", S::Normal},
      {"a doubled quote first in a string going on", S::SingleQuoted, "«S:'' and more»",
       S::SingleQuoted},
      {"a string going on past an empty line", S::SingleQuoted, "", S::SingleQuoted},

      {"a line comment", S::Normal, "«K:SELECT» «N:1» «C:-- a 'comment' /* here»", S::Normal},
      {"a dash is plain", S::Normal, "a - b - -«N:1» «C:---»", S::Normal},
      {"a block comment", S::Normal, "«C:/* x */» «K:AND» «C:/**/»«C:/*y*/»", S::Normal},
      {"a block comment does not close on its own star", S::Normal, "«C:/*/ still open»",
       S::BlockComment},
      {"block comments do not nest", S::Normal, "«C:/* a /* b */» c */", S::Normal},
      {"a slash is plain", S::Normal, "a / b /«C:/* c */»", S::Normal},
      {"a block comment going on", S::BlockComment, "«C: still */» «K:END»", S::Normal},
      {"a block comment closed at once", S::BlockComment, "«C:*/»«K:IF»", S::Normal},
      {"a block comment over the whole line", S::BlockComment, "«C:no end -- 'x /»",
       S::BlockComment},
      {"a block comment past an empty line", S::BlockComment, "", S::BlockComment},

      {"numbers", S::Normal,
       "«N:0» «N:42» «N:1.5» «N:.5» «N:1.» «N:1e10» «N:2.5E-3» «N:1e+5» «N:1.e5» «N:0x1F» «N:0XaB»",
       S::Normal},
      {"numbers next to operators", S::Normal, "-«N:5»+«N:.5»*(«N:3»)/«N:2»,«N:1»", S::Normal},
      {"names with digits", S::Normal, "col1 x2y T_1 @p1 #t2 $3 a.b1", S::Normal},
      {"digits running into a name", S::Normal, "12abc 1e 1ex 1e+ 0x 0xZZ 0x1G 1.5x .5x 1日",
       S::Normal},
      {"a point after a name", S::Normal, "x.y «N:.5»", S::Normal},
      {"an exponent before a comment", S::Normal, "«N:1e-5»«C:--c»", S::Normal},
      {"an exponent that is not one", S::Normal, "1e«C:--c»", S::Normal},

      {"quoted names", S::Normal, "«K:SELECT» \"select\", [from], `where` «K:FROM» t", S::Normal},
      {"doubled closing marks in quoted names", S::Normal,
       "[a]]select] \"a\"\"or\" `a``and` «K:OR»", S::Normal},
      {"comment and string marks in quoted names", S::Normal, "\"/* x\" [-- y] `'z` «K:AND»",
       S::Normal},
      {"an unclosed quoted name", S::Normal, "[select 'x -- y /* z", S::Normal},
      {"a quoted name in the middle of a word", S::Normal, "a[b]c «K:OR»", S::Normal},

      {"Japanese names", S::Normal,
       "«K:SELECT» 社員番号, 氏名 «K:FROM» 社員 «K:WHERE» 部署コード «K:IN» («S:'営業'», "
       "«S:N'開発'»)",
       S::Normal},
      {"Japanese letters join a word", S::Normal, "SELECT社員 FROM社員 社員FROM 社員1", S::Normal},
      {"Japanese in a comment", S::Normal, "«C:/* 日本語 */» «C:-- コメント»", S::Normal},
      {"a character of two code units", S::Normal, "«K:AND» 𠮷FROM «S:'𠮷'» «K:OR» 𠮷", S::Normal},
      {"Japanese in a string going on", S::SingleQuoted, "«S:の続き'»«K:AS» 別名", S::Normal},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    CheckText(row.Start, {row.Line}, {row.End});
  }
}

TEST(SqlTokenizer, StatesCarryOverLines) {
  using S = LineState;
  // Ends holds one state for each entry of Lines, the state after that line; CheckText stops on a
  // row where the counts differ.
  struct Row {
    const char* Name;
    std::vector<std::string> Lines;
    std::vector<LineState> Ends;
  };
  // In the third row the quote ending no string on line one and the lone quote on line two must
  // not be read together as a doubled quote: line two closes the string, and 'b' on line three is
  // a new one.
  const std::vector<Row> rows = {
      {"a block comment",
       {"«K:SELECT» «C:/* first»", "«C:still»", "", "«C:end */» «K:FROM» t"},
       {S::BlockComment, S::BlockComment, S::BlockComment, S::Normal}},
      {"a string",
       {"«K:INSERT» «K:INTO» t «K:VALUES» («S:'line one»", "«S:it''s line two»",
        "«S:三行目'», «N:1»)"},
       {S::SingleQuoted, S::SingleQuoted, S::Normal}},
      {"quotes at a line end and a line start are no doubled quote",
       {"«S:'a»", "«S:'»", "«S:'b'»"},
       {S::SingleQuoted, S::Normal, S::Normal}},
      {"a comment then a string",
       {"«C:/* it's»", "«C:*/»«S:'/* x»", "«S:*/'» «K:END»"},
       {S::BlockComment, S::SingleQuoted, S::Normal}},
      {"a quoted name ends with its line", {"[select", "«K:SELECT»"}, {S::Normal, S::Normal}},
      {"a line comment ends with its line", {"«C:-- /* '»", "«K:END»"}, {S::Normal, S::Normal}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    // Each row begins outside any string or comment; nothing carries over from the row before.
    CheckText(LineState::Normal, row.Lines, row.Ends);
  }
}

TEST(SqlTokenizer, EveryCommonWordIsAKeyword) {
  // Upper case letters A to Z only, because the loop below lowers them by arithmetic.
  const std::vector<std::string> words = {
      "SELECT",    "FROM",     "WHERE",   "INSERT",   "INTO",       "VALUES",      "UPDATE",
      "SET",       "DELETE",   "AND",     "OR",       "NOT",        "NULL",        "IS",
      "IN",        "LIKE",     "BETWEEN", "ORDER",    "BY",         "GROUP",       "HAVING",
      "JOIN",      "LEFT",     "RIGHT",   "INNER",    "OUTER",      "FULL",        "CROSS",
      "ON",        "AS",       "CREATE",  "TABLE",    "VIEW",       "ALTER",       "DROP",
      "INDEX",     "PRIMARY",  "FOREIGN", "KEY",      "REFERENCES", "DISTINCT",    "UNION",
      "ALL",       "CASE",     "WHEN",    "THEN",     "ELSE",       "END",         "EXISTS",
      "ASC",       "DESC",     "LIMIT",   "OFFSET",   "TOP",        "DEFAULT",     "CONSTRAINT",
      "UNIQUE",    "CHECK",    "BEGIN",   "COMMIT",   "ROLLBACK",   "TRANSACTION", "DECLARE",
      "PROCEDURE", "FUNCTION", "RETURNS", "RETURN",   "EXEC",       "EXECUTE",     "TRUNCATE",
      "WITH",      "ANY",      "SOME",    "CAST",     "CONVERT",    "COUNT",       "SUM",
      "MIN",       "MAX",      "AVG",     "INT",      "INTEGER",    "SMALLINT",    "BIGINT",
      "CHAR",      "VARCHAR",  "NCHAR",   "NVARCHAR", "TEXT",       "DATE",        "TIME",
      "TIMESTAMP", "DATETIME", "DECIMAL", "NUMERIC",  "FLOAT",      "REAL",        "DOUBLE",
      "BIT",       "BOOLEAN",
  };
  for (const std::string& word : words) {
    std::string lower = word;
    // Shifts by the distance between the cases, so 'S' becomes 's'; a digit or underscore would
    // turn into some other character.
    for (char& c : lower) c = static_cast<char>(c - 'A' + 'a');
    for (const std::string& form : {word, lower}) {
      SCOPED_TRACE(form);
      // TokenizeLine appends, so each form needs its own empty list.
      std::vector<Token> out;
      TokenizeLine(Utf8ToUtf16(form), LineState::Normal, out);
      // The one keyword token has to cover the whole word: for INTEGER, marking only INT would
      // give a different text.
      EXPECT_EQ(Marked(Utf8ToUtf16(form), out), "«K:" + form + "»");
    }
  }
}

}  // namespace
