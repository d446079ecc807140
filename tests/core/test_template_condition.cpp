// SPDX-License-Identifier: Apache-2.0
// The reader of a repeated line's condition and of block lines, which the
// expansion, the editor's colours and its checks share.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>

#include "FieldFacts.h"
#include "TemplateCondition.h"

namespace {

// Four fields: a key that the database numbers, a nullable text with a size,
// a date that takes no NULL, and a field whose facts are not known.
TFieldFacts Field(TFieldClass Class, bool Nullable, bool Key, bool Auto, std::string Size) {
  TFieldFacts f;
  f.Class = Class;
  f.Nullable = Nullable;
  f.Key = Key;
  f.AutoIncrement = Auto;
  f.SizeText = std::move(Size);
  return f;
}
const TFieldFacts kFields[] = {Field(TFieldClass::Integer, false, true, true, ""),
                               Field(TFieldClass::Text, true, false, false, "40"),
                               Field(TFieldClass::Date, false, false, false, ""), TFieldFacts()};

// Which of kFields meet the terms of Condition that are not positional:
// "1" or "0" for each.
std::string Meeting(const TLineCondition& Condition) {
  std::string out;
  for (const TFieldFacts& f : kFields) out += Condition.Matches(f) ? '1' : '0';
  return out;
}

// Which places meet the positional terms: "1" or "0" for the first, a middle,
// the last and the only field.
std::string Places(const TLineCondition& Condition) {
  std::string out;
  out += Condition.MatchesPlace(true, false) ? '1' : '0';
  out += Condition.MatchesPlace(false, false) ? '1' : '0';
  out += Condition.MatchesPlace(false, true) ? '1' : '0';
  out += Condition.MatchesPlace(true, true) ? '1' : '0';
  return out;
}

TEST(TemplateCondition, ReadsTheConditionAtTheStartOfALine) {
  using T = TConditionText;
  const struct {
    std::string Text;
    T::TKind Is;
    std::size_t Length;   // of a good or faulty condition
    std::string Problem;  // of a faulty one
    std::string Fields;   // the fields that a good one takes, as Meeting gives them
    std::string Places = "1111";
  } cases[] = {
      // Text as it always was: not only capitals, "!", "|", "," and blanks.
      {"[###FIELD#]", T::None, 0, "", ""},
      {"[i]", T::None, 0, "", ""},
      {"[key]", T::None, 0, "", ""},
      {"[KEY-1]", T::None, 0, "", ""},
      {"[]", T::None, 0, "", ""},
      {"[ , ]", T::None, 0, "", ""},
      {"[!]", T::None, 0, "", ""},  // no letter
      {"[KEY", T::None, 0, "", ""},
      {"[KEY AUTO", T::None, 0, "", ""},
      {" [KEY]", T::None, 0, "", ""},
      {"", T::None, 0, "", ""},
      // Conditions, and the text after them.
      {"[KEY]", T::Good, 5, "", "1000"},
      {"[KEY]    @Id", T::Good, 5, "", "1000"},
      {"[!KEY AUTO]", T::Good, 11, "", "0000"},
      {"[!KEY]{", T::Good, 6, "", "0111"},
      {"[!AUTO]", T::Good, 7, "", "0111"},
      {"[TEXT|DATE]", T::Good, 11, "", "0110"},
      {"[!TEXT|DATE]", T::Good, 12, "", "1001"},
      {"[NULL,SIZE]", T::Good, 11, "", "0100"},
      {"[ \tNULL , !SIZE\t]", T::Good, 17, "", "0001"},
      {"[ALL]", T::Good, 5, "", "1111"},
      {"[OTHER]", T::Good, 7, "", "0001"},
      {"[INTEGER|DECIMAL|FLOAT|BOOLEAN|TIME|TIMESTAMP|BINARY|NATIVE]", T::Good, 60, "", "1000"},
      // FIRST and LAST go by place among the fields of the other terms.
      {"[KEY FIRST]", T::Good, 11, "", "1000", "1001"},
      {"[!FIRST]", T::Good, 8, "", "1111", "0110"},
      {"[FIRST|LAST]", T::Good, 12, "", "1111", "1011"},
      {"[DATE|TIME|TIMESTAMP FIRST]import datetime", T::Good, 27, "", "0010", "1001"},
      // Faulty: text as it stands, and what is wrong.
      {"[KYE]", T::Faulty, 5, "KYE", ""},
      {"[KEY KYE]", T::Faulty, 9, "KYE", ""},
      {"[TEXT|DAET]", T::Faulty, 11, "DAET", ""},
      {"[KEY|FIRST]", T::Faulty, 11, "KEY|FIRST", ""},
      {"[!LAST|NULL]", T::Faulty, 12, "!LAST|NULL", ""},
      {"[KEY !]", T::Faulty, 7, "!", ""},
      {"[KEY||AUTO]", T::Faulty, 11, "KEY||AUTO", ""},
      {"[KEY|]", T::Faulty, 6, "KEY|", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    const TConditionText read = ReadCondition(c.Text);
    EXPECT_EQ(read.Is, c.Is);
    if (c.Is == T::None) continue;
    EXPECT_EQ(read.Length, c.Length);
    EXPECT_EQ(read.Problem, c.Problem);
    if (c.Is == T::Faulty) {
      EXPECT_TRUE(read.Condition.Always());  // nothing of it holds
      continue;
    }
    EXPECT_EQ(Meeting(read.Condition), c.Fields);
    EXPECT_EQ(Places(read.Condition), c.Places);
    EXPECT_EQ(read.Condition.HasPlaceTerms(), c.Places != "1111");
  }
}

TEST(TemplateCondition, BlockLines) {
  const struct {
    std::string_view Text;
    bool Opens;   // as the text of a repeated line after its condition
    bool Closes;  // as a body line
    bool Inner;   // as a body line: a condition line of a block
  } cases[] = {
      {"{", true, false, false},       {" {\t ", true, false, false},
      {"{x", false, false, false},     {"{{", false, false, false},
      {"", false, false, false},       {"x {", false, false, false},
      {"##}", false, true, false},     {"##}  \t", false, true, false},
      {"##} x", false, false, false},  {" ##}", false, false, false},
      {"##}}", false, false, false},   {"##", false, false, false},
      {"##F}", false, false, false},   {"#}", false, false, false},
      {"##[KEY]", false, false, true}, {"##[i]", false, false, true},
      {"#[KEY]", false, false, false}, {"##F[KEY]", false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Text));
    EXPECT_EQ(OpensBlock(c.Text), c.Opens);
    EXPECT_EQ(ClosesBlock(c.Text), c.Closes);
    EXPECT_EQ(IsBlockConditionLine(c.Text), c.Inner);
  }
}

}  // namespace
