// SPDX-License-Identifier: Apache-2.0
#include "TemplateCondition.h"

#include "TemplateSyntax.h"

namespace {

// Indexed by the value of TConditionWord, and ReadTerm turns a matching index straight into a bit.
// The order must therefore follow the enum: the assertion below catches a missing text but not two
// swapped ones.
constexpr std::string_view kWordTexts[] = {
    "KEY",     "AUTO",  "NULL",    "SIZE", "ALL",  "FIRST",     "LAST",   "TEXT",   "INTEGER",
    "DECIMAL", "FLOAT", "BOOLEAN", "DATE", "TIME", "TIMESTAMP", "BINARY", "NATIVE", "OTHER"};
static_assert(sizeof kWordTexts / sizeof kWordTexts[0] ==
                  static_cast<std::size_t>(TConditionWord::Count),
              "one text for each word");

// One bit for each word, so a set of words fits a uint32_t as long as the enum has at most 32 of
// them.
constexpr uint32_t Bit(TConditionWord Word) {
  return uint32_t{1} << static_cast<int>(Word);
}
constexpr uint32_t kPlaceWords = Bit(TConditionWord::First) | Bit(TConditionWord::Last);

// The class word of each field class, in the order of TFieldClass.
constexpr TConditionWord kClassWords[] = {
    TConditionWord::Other,   TConditionWord::Text,  TConditionWord::Integer,
    TConditionWord::Decimal, TConditionWord::Float, TConditionWord::Boolean,
    TConditionWord::Date,    TConditionWord::Time,  TConditionWord::Timestamp,
    TConditionWord::Binary,  TConditionWord::Native};
static_assert(sizeof kClassWords / sizeof kClassWords[0] ==
                  static_cast<std::size_t>(TFieldClass::Native) + 1,
              "one word for each class");

}  // namespace

// Collects the words that are true of a field by its facts alone: a nullable text field without a
// size gives ALL, NULL and TEXT. FIRST and LAST are not set here, since they depend on place and
// are left to MatchesPlace.
uint32_t ConditionWordsOf(const TFieldFacts& Facts) {
  uint32_t words = Bit(TConditionWord::All);
  if (Facts.Key) words |= Bit(TConditionWord::Key);
  if (Facts.AutoIncrement) words |= Bit(TConditionWord::Auto);
  if (Facts.Nullable) words |= Bit(TConditionWord::Null);
  if (!Facts.SizeText.empty()) words |= Bit(TConditionWord::Size);
  const auto k = static_cast<std::size_t>(Facts.Class);
  // A class value past the table adds no class word instead of reading beyond its end.
  if (k < sizeof kClassWords / sizeof kClassWords[0]) words |= Bit(kClassWords[k]);
  return words;
}

namespace {

// The words of a term are alternatives and "!" negates them together: "!TEXT|DATE" holds for a
// field that is neither TEXT nor DATE.
bool Holds(const TLineCondition::TTerm& Term, uint32_t Words) {
  return ((Term.Words & Words) != 0) != Term.Negated;
}

bool IsConditionByte(char c) {
  return (c >= 'A' && c <= 'Z') || c == '!' || c == '|' || c == ',' || c == ' ' || c == '\t';
}

// One term's text ("!TEXT|DATE") into Term; false with Problem set when it
// is none.
bool ReadTerm(std::string_view Text, TLineCondition::TTerm& Term, std::string& Problem) {
  Term = {};
  std::string_view rest = Text;
  if (!rest.empty() && rest.front() == '!') {
    Term.Negated = true;
    rest.remove_prefix(1);
  }
  while (true) {
    const std::size_t bar = rest.find('|');
    const std::string_view word = rest.substr(0, bar);
    int found = -1;
    for (int k = 0; k < static_cast<int>(TConditionWord::Count); ++k) {
      if (word == kWordTexts[k]) found = k;
    }
    if (found < 0) {
      // An empty word, as in "KEY|" or a lone "!", has no text to show, so the whole term is
      // reported instead.
      Problem = word.empty() ? std::string(Text) : std::string(word);
      return false;
    }
    Term.Words |= uint32_t{1} << found;
    if (bar == std::string_view::npos) break;
    rest.remove_prefix(bar + 1);
  }
  const bool place = (Term.Words & kPlaceWords) != 0;
  // A term is tested either by MatchesWords or by MatchesPlace, and neither sees the other's
  // words, so "KEY|FIRST" could not be decided in one test.
  if (place && (Term.Words & ~kPlaceWords) != 0) {
    Problem = std::string(Text);  // FIRST and LAST go by place, the others by facts
    return false;
  }
  Term.Positional = place;
  return true;
}

}  // namespace

std::string_view ConditionWordText(TConditionWord Word) {
  return kWordTexts[static_cast<int>(Word)];
}

bool TLineCondition::Matches(const TFieldFacts& Facts) const {
  return MatchesWords(ConditionWordsOf(Facts));
}

// All terms must hold, but positional ones are passed over, so true is final only when
// MatchesPlace agrees. Without terms the result is true.
bool TLineCondition::MatchesWords(uint32_t Words) const {
  for (const TTerm& term : FTerms) {
    if (!term.Positional && !Holds(term, Words)) return false;
  }
  return true;
}

// A single line can be both first and last; then "[FIRST LAST]" holds and "[!LAST]" does not.
bool TLineCondition::MatchesPlace(bool First, bool Last) const {
  uint32_t words = 0;
  if (First) words |= Bit(TConditionWord::First);
  if (Last) words |= Bit(TConditionWord::Last);
  for (const TTerm& term : FTerms) {
    if (term.Positional && !Holds(term, words)) return false;
  }
  return true;
}

void TLineCondition::Add(const TTerm& Term) {
  FTerms.push_back(Term);
  FPlaceTerms = FPlaceTerms || Term.Positional;
}

// Text that lacks the form of a condition, such as "[key]", "[]" or one without "]", returns the
// default result and no Problem. Text with the form but a bad term is Faulty: "[KYE]" gives Length
// 5 and Problem "KYE". Blanks and commas separate terms, so "[KEY, !TEXT|DATE]" yields two.
TConditionText ReadCondition(std::string_view Text) {
  TConditionText out;
  if (Text.empty() || Text.front() != '[') return out;
  std::size_t end = 1;
  bool letter = false;
  while (end < Text.size() && Text[end] != ']') {
    if (!IsConditionByte(Text[end])) return out;
    letter = letter || (Text[end] >= 'A' && Text[end] <= 'Z');
    ++end;
  }
  if (end >= Text.size() || !letter) return out;
  const std::string_view inside = Text.substr(1, end - 1);
  out.Length = end + 1;
  out.Is = TConditionText::Good;
  std::size_t at = 0;
  while (at < inside.size()) {
    const char c = inside[at];
    if (c == ' ' || c == '\t' || c == ',') {
      ++at;
      continue;
    }
    std::size_t to = at;
    while (to < inside.size() && inside[to] != ' ' && inside[to] != '\t' && inside[to] != ',') {
      ++to;
    }
    TLineCondition::TTerm term;
    if (!ReadTerm(inside.substr(at, to - at), term, out.Problem)) {
      out.Is = TConditionText::Faulty;
      // Drops the terms read before the bad one, so no half-read condition is returned; Length
      // stays set to cover the brackets.
      out.Condition = {};
      return out;
    }
    out.Condition.Add(term);
    at = to;
  }
  return out;
}

bool OpensBlock(std::string_view Text) {
  return TrimTemplateEnd(TrimTemplateStart(Text)) == "{";
}

bool ClosesBlock(std::string_view Line) {
  return Line.size() >= 3 && Line.compare(0, 3, "##}") == 0 &&
         TrimTemplateStart(Line.substr(3)).empty();
}
