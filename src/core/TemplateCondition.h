// SPDX-License-Identifier: Apache-2.0
// Conditions and blocks of repeated lines: "##F[KEY]", "##W[!AUTO TEXT|DATE]",
// "##F[!KEY]{" ... "##}", and "##[NULL]" lines inside a block. The expansion,
// the editor's colours and its checks read them alike.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "FieldFacts.h"

// The words of a condition. Facts: KEY, AUTO, NULL, SIZE and the class names;
// ALL holds for every field; FIRST and LAST pick the first and last of the
// fields that meet the condition's other terms.
enum class TConditionWord : int {
  Key = 0,
  Auto,
  Null,
  Size,
  All,
  First,
  Last,
  Text,
  Integer,
  Decimal,
  Float,
  Boolean,
  Date,
  Time,
  Timestamp,
  Binary,
  Native,
  Other,
  Count
};

// The word's text in a template ("KEY", "TIMESTAMP", ...).
std::string_view ConditionWordText(TConditionWord Word);

// The fact words that hold for a field, a bit per TConditionWord; ALL among
// them.
uint32_t ConditionWordsOf(const TFieldFacts& Facts);

// A condition: every term must hold. A term holds when one of its words
// holds for the field ("TEXT|DATE"), or, negated ("!KEY"), when none does.
// A term of FIRST and LAST is positional: it goes by the field's place among
// those that meet the other terms.
class TLineCondition {
public:
  struct TTerm {
    uint32_t Words = 0;  // bit per TConditionWord
    bool Negated = false;
    bool Positional = false;
  };

  // Whether the field meets the terms that are not positional.
  bool Matches(const TFieldFacts& Facts) const;
  // The same for a field whose words (ConditionWordsOf) are Words.
  bool MatchesWords(uint32_t Words) const;
  // Whether the field, first and/or last of those that meet the other terms,
  // meets the positional terms.
  bool MatchesPlace(bool First, bool Last) const;
  bool HasPlaceTerms() const { return FPlaceTerms; }
  bool Always() const { return FTerms.empty(); }

  void Add(const TTerm& Term);
  const std::vector<TTerm>& Terms() const { return FTerms; }

private:
  std::vector<TTerm> FTerms;
  bool FPlaceTerms = false;
};

// What stands at the start of a repeated line's text (after "##F" or "##W",
// or after "##" inside a block).
struct TConditionText {
  enum TKind { None, Good, Faulty } Is = None;
  // None: no condition; the line's text starts here as it always has.
  // Good: Length bytes ("[...]") hold Condition.
  // Faulty: "[" and "]" around capital letters, "!", "|", "," and blanks
  // that make no condition; the line is text as it stands, and Problem says
  // what is wrong ("FOO" or "KEY|FIRST").
  std::size_t Length = 0;
  TLineCondition Condition;
  std::string Problem;
};

// Reads the condition at the start of Text. Only "[" followed by capital
// ASCII letters, "!", "|", ",", blanks and tabs up to "]", with a letter
// among them, is one; anything else ("[###FIELD#]", "[i]") is None.
TConditionText ReadCondition(std::string_view Text);

// Whether a repeated line's text after its condition opens a block: "{",
// blanks around it allowed.
bool OpensBlock(std::string_view Text);
// Whether a body line closes a block: "##}", blanks after it allowed.
bool ClosesBlock(std::string_view Line);
// Whether a body line inside a block is a line of its own condition: "##[".
inline bool IsBlockConditionLine(std::string_view Line) {
  return Line.size() >= 3 && Line[0] == '#' && Line[1] == '#' && Line[2] == '[';
}
