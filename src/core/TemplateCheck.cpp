// SPDX-License-Identifier: Apache-2.0
#include "TemplateCheck.h"

#include <algorithm>
#include <cstddef>
#include <string>

#include "Localized.h"
#include "StringRules.h"
#include "TemplateCondition.h"
#include "TemplateSyntax.h"

namespace {

bool StartsWith(std::string_view Text, std::string_view Prefix) {
  return Text.substr(0, Prefix.size()) == Prefix;
}

bool EndsWith(std::string_view Text, std::string_view Suffix) {
  return Text.size() >= Suffix.size() && Text.substr(Text.size() - Suffix.size()) == Suffix;
}

// ---- lines ----

// A line the loader reads as a comment or a setting: "#", and not "##".
bool IsHashLine(std::string_view Line) {
  return !Line.empty() && Line[0] == '#' && !(Line.size() >= 2 && Line[1] == '#');
}

enum class Setting {
  Unknown,
  Title,
  TextQ,
  AutoQuo,
  Dummy,
  FieldSep,
  WhereSep,
  NameQuote,
  NameEscape,
  TrimEnd,
  Language,
  NullWrap,
  Type,
  TypeNull
};

struct NamedSetting {
  std::string_view Name;
  Setting Which;
};
constexpr NamedSetting kSettings[] = {
    {"#TITLE", Setting::Title},         {"#TEXTQ", Setting::TextQ},
    {"#AUTOQUO", Setting::AutoQuo},     {"#DUMMY", Setting::Dummy},
    {"#FIELDSEP", Setting::FieldSep},   {"#WHERESEP", Setting::WhereSep},
    {"#NAMEQUOTE", Setting::NameQuote}, {"#NAMEESCAPE", Setting::NameEscape},
    {"#TRIMEND", Setting::TrimEnd},     {"#LANGUAGE", Setting::Language},
    {"#NULLWRAP", Setting::NullWrap}};
constexpr std::string_view kTypePrefix = "#TYPE.";
constexpr std::string_view kTypeNullPrefix = "#TYPENULL.";

// The setting a name names; the loader compares names in upper case.
Setting SettingNamed(std::string_view Name) {
  for (const NamedSetting& s : kSettings) {
    if (platform::SameAsciiText(Name, s.Name)) return s.Which;
  }
  if (platform::SameAsciiText(Name.substr(0, kTypePrefix.size()), kTypePrefix)) {
    return Setting::Type;
  }
  if (platform::SameAsciiText(Name.substr(0, kTypeNullPrefix.size()), kTypeNullPrefix)) {
    return Setting::TypeNull;
  }
  return Setting::Unknown;
}

// A name that was meant as a setting's: "#" and then ASCII text without
// blanks. A "#" line with "=" and any other name, such as "# a = b", is a
// comment that happens to hold "="; the loader ignores it as it ignores a
// comment, so it is shown and checked as one.
bool LooksLikeSettingName(std::string_view Name) {
  if (Name.size() < 2) return false;
  for (char c : Name.substr(1)) {
    if (IsTemplateBlank(c) || static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// The pieces of a "#" line as ParseFormatLine cuts them. The name starts at
// the "#" (never a blank), so it is Line[0, NameEnd).
struct SettingPieces {
  bool IsSetting = false;  // it has "=", and a known name or one meant as a setting's
  Setting Which = Setting::Unknown;
  std::size_t NameEnd = 0;
  std::size_t ValueStart = 0;  // the value runs to the line's end
};

SettingPieces SettingPiecesOf(std::string_view Line) {
  SettingPieces pieces;
  const std::size_t equals = Line.find('=');
  if (equals == std::string_view::npos) return pieces;
  pieces.NameEnd = TrimTemplateEnd(Line.substr(0, equals)).size();
  pieces.ValueStart = Line.size() - TrimTemplateStart(Line.substr(equals + 1)).size();
  const std::string_view name = Line.substr(0, pieces.NameEnd);
  pieces.Which = SettingNamed(name);
  pieces.IsSetting = pieces.Which != Setting::Unknown || LooksLikeSettingName(name);
  return pieces;
}

// What a body line is, as the expansion reads it, standing inside a block
// or not.
struct BodyLine {
  bool Repeated = false;   // written per field: its field placeholders are replaced
  bool Where = false;      // per where field
  std::size_t Prefix = 0;  // "##F", "##W", "##F##W", or the "##" of a block's "##[...]"
  std::size_t ConditionAt = 0;
  TConditionText Condition;   // at ConditionAt
  std::size_t TextStart = 0;  // the text, whose placeholders are replaced, from here
  bool Opens = false;         // it opens a block
  bool Closes = false;        // "##}" closing the block it stands in
  bool EndsBlock = false;     // a "##F" or "##W" line inside a block
  std::size_t Misplaced = 0;  // the length of a "##}" or "##[...]" outside a block
};

BodyLine ReadBodyLine(std::string_view Line, TTemplateBlock Block) {
  BodyLine b;
  bool where = false;
  const std::size_t prefix = RepeatedLinePrefix(Line, where);
  if (Block != TTemplateBlock::None) {
    if (ClosesBlock(Line)) {
      b.Closes = true;
      return b;
    }
    if (prefix == 0) {
      b.Repeated = true;
      b.Where = Block == TTemplateBlock::Where;
      if (IsBlockConditionLine(Line)) {
        b.ConditionAt = 2;
        b.Condition = ReadCondition(Line.substr(2));
        if (b.Condition.Is == TConditionText::Good) {
          b.Prefix = 2;
          b.TextStart = 2 + b.Condition.Length;
        }
      }
      return b;
    }
    b.EndsBlock = true;  // and it is read as a line outside a block
  }
  if (prefix == 0) {
    if (ClosesBlock(Line)) {
      b.Misplaced = 3;
    } else if (IsBlockConditionLine(Line)) {
      const TConditionText condition = ReadCondition(Line.substr(2));
      if (condition.Is != TConditionText::None) b.Misplaced = 2 + condition.Length;
    }
    return b;
  }
  b.Repeated = true;
  b.Where = where;
  b.Prefix = prefix;
  b.ConditionAt = prefix;
  b.Condition = ReadCondition(Line.substr(prefix));
  b.TextStart = prefix;
  if (b.Condition.Is == TConditionText::Good) b.TextStart += b.Condition.Length;
  b.Opens = b.Condition.Is != TConditionText::Faulty && OpensBlock(Line.substr(b.TextStart));
  return b;
}

// Whether a condition writes its line (or block) once or twice at most, not
// once per field: it has FIRST or LAST, not negated.
bool WrittenOnce(const TConditionText& Condition) {
  if (Condition.Is != TConditionText::Good) return false;
  const auto& terms = Condition.Condition.Terms();
  return std::any_of(terms.begin(), terms.end(), [](const TLineCondition::TTerm& Term) {
    return Term.Positional && !Term.Negated;
  });
}

// ---- placeholders ----

// The placeholders of field and where lines, in the order the expansion
// replaces them, then the six of every body line, replaced after them.
// kNames[0, kRepeatedCount) are replaced in repeated lines only.
constexpr int kRepeatedCount = kRepeatedPlaceholderCount;
constexpr std::string_view kNames[] = {
    kRepeatedPlaceholders[0],  kRepeatedPlaceholders[1],  kRepeatedPlaceholders[2],
    kRepeatedPlaceholders[3],  kRepeatedPlaceholders[4],  kRepeatedPlaceholders[5],
    kRepeatedPlaceholders[6],  kRepeatedPlaceholders[7],  kRepeatedPlaceholders[8],
    kRepeatedPlaceholders[9],  kRepeatedPlaceholders[10], kRepeatedPlaceholders[11],
    kRepeatedPlaceholders[12], kRepeatedPlaceholders[13], kRepeatedPlaceholders[14],
    kTableCamelPlaceholder,    kTablePascalPlaceholder,   kSchemaPlaceholder,
    kTableNamePlaceholder,     kTablePlaceholder,         kDatabasePlaceholder};
constexpr int kNameCount = kRepeatedCount + 6;
static_assert(sizeof kNames / sizeof kNames[0] == kNameCount, "every placeholder once");
constexpr int kFieldId = 0;
constexpr int kDummyId = 1;
constexpr int kQuoteId = 3;
constexpr int kNoId = -1;

int IdOfName(std::string_view Text) {
  for (int k = 0; k < kNameCount; ++k) {
    if (kNames[k] == Text) return k;
  }
  return kNoId;
}

bool IsNameByte(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// One "###NAME#" of a line: a placeholder the line replaces, or text that it
// writes as it stands (Id tells which placeholder's name it has, if any).
struct Token {
  std::size_t Start = 0;  // in the whole line
  std::size_t Length = 0;
  int Id = kNoId;
  bool Replaced = false;
};

// Finds the tokens of one body line. The expansion replaces each placeholder
// in turn, all its occurrences from left to right; an occurrence that
// overlaps one replaced before is gone by then. Scanning for each name in
// that order over the bytes not yet taken gives the same occurrences, for
// values without "#" (the loader's fast way). What is left of the form
// "###NAME#" is written as it stands. Keeps its buffers between lines.
class LineScanner {
public:
  // Rest is the line after its prefix of Offset bytes.
  const std::vector<Token>& Scan(std::string_view Rest, std::size_t Offset, bool Repeated) {
    tokens_.clear();
    if (Rest.find("###") == std::string_view::npos) return tokens_;
    taken_.assign(Rest.size(), 0);
    for (int k = Repeated ? 0 : kRepeatedCount; k < kNameCount; ++k) Take(Rest, Offset, k);
    for (std::size_t at = Rest.find("###"); at != std::string_view::npos;
         at = Rest.find("###", at)) {
      if (taken_[at] != 0 || taken_[at + 1] != 0 || taken_[at + 2] != 0) {
        ++at;
        continue;
      }
      std::size_t end = at + 3;
      while (end < Rest.size() && IsNameByte(Rest[end]) && taken_[end] == 0) ++end;
      if (end == at + 3) {
        ++at;
        continue;
      }
      if (end < Rest.size() && Rest[end] == '#' && taken_[end] == 0) {
        const std::string_view text = Rest.substr(at, end + 1 - at);
        tokens_.push_back({Offset + at, text.size(), IdOfName(text), false});
        ++end;
      }
      at = end;  // no "###" starts inside the name
    }
    std::sort(tokens_.begin(), tokens_.end(),
              [](const Token& A, const Token& B) { return A.Start < B.Start; });
    return tokens_;
  }

private:
  void Take(std::string_view Rest, std::size_t Offset, int Id) {
    const std::string_view name = kNames[Id];
    std::size_t at = Rest.find(name);
    while (at != std::string_view::npos) {
      const auto from = taken_.begin() + static_cast<std::ptrdiff_t>(at);
      const auto to = from + static_cast<std::ptrdiff_t>(name.size());
      if (std::find(from, to, 1) != to) {
        at = Rest.find(name, at + 1);
        continue;
      }
      std::fill(from, to, 1);
      tokens_.push_back({Offset + at, name.size(), Id, true});
      at = Rest.find(name, at + name.size());
    }
  }

  std::vector<unsigned char> taken_;  // bytes of Rest inside a replaced placeholder
  std::vector<Token> tokens_;
};

// ---- messages ----
// Each message is one whole text of Localized(), its variable parts as %1,
// %2 ..., so that each language orders them as its sentences need.

std::string UnknownSettingText(std::string_view Name) {
  return Localized("設定「%1」はありません。この行は無視されます。", {Name});
}

// A setting that takes one of a few words.
struct ChoiceSetting {
  Setting Which;
  std::string_view Name;
  std::string_view Values[8];
};
constexpr ChoiceSetting kChoices[] = {
    {Setting::AutoQuo, "#AUTOQUO", {"ON", "OFF"}},
    {Setting::TrimEnd, "#TRIMEND", {"ON", "OFF"}},
    {Setting::NameQuote, "#NAMEQUOTE", {"ON", "ALWAYS", "OFF"}},
    {Setting::NameEscape, "#NAMEESCAPE", {"BACKSLASH", "DOUBLE", "OFF"}},
    {Setting::Language,
     "#LANGUAGE",
     {"CPP", "JAVA", "PYTHON", "CSHARP", "GO", "TYPESCRIPT", "KOTLIN", "RUST"}},
};

// The values a choice setting takes, as a message lists them.
const char* ListedValues(Setting Which) {
  switch (Which) {
    case Setting::NameQuote:
      return Localized("ON、ALWAYS か OFF");
    case Setting::NameEscape:
      return Localized("BACKSLASH、DOUBLE か OFF");
    case Setting::Language:
      return Localized("CPP、JAVA、PYTHON、CSHARP、GO、TYPESCRIPT、KOTLIN か RUST");
    default:
      return Localized("ON か OFF");
  }
}

// What a value that a choice setting does not take gives.
const char* OtherwiseText(Setting Which) {
  if (Which == Setting::Language) return Localized("言語の指定がないのと同じになります。");
  return Localized("OFF と同じになります。");
}

bool Takes(const ChoiceSetting& C, std::string_view Value) {
  for (std::string_view v : C.Values) {
    if (!v.empty() && v == Value) return true;
  }
  return false;
}

// The problem of a choice setting's value, or "" when it takes it. The
// loader compares the value without blanks at its ends, in upper case only.
std::string ChoiceProblem(Setting Which, std::string_view RawValue) {
  const ChoiceSetting* choice = nullptr;
  for (const ChoiceSetting& c : kChoices) {
    if (c.Which == Which) choice = &c;
  }
  if (choice == nullptr) return std::string();
  const std::string_view value = TrimTemplateEnd(TrimTemplateStart(RawValue));
  if (Takes(*choice, value)) return std::string();
  const std::string_view listed = ListedValues(Which);
  const std::string_view otherwise = OtherwiseText(Which);
  if (value.empty()) {
    return Localized("%1 の値がありません（%2）。%3", {choice->Name, listed, otherwise});
  }
  const std::string upper = platform::AsciiUppercase(std::string(value));
  if (Takes(*choice, upper)) {
    return Localized("%1 の値「%2」は使えません。大文字で %3 と書いてください。%4",
                     {choice->Name, value, upper, otherwise});
  }
  return Localized("%1 の値「%2」は使えません（%3）。%4", {choice->Name, value, listed, otherwise});
}

// The problem of a type mapping key, or "". Prefix is "#TYPE." or
// "#TYPENULL." as the line spells it in upper case.
std::string TypeKeyProblem(std::string_view Prefix, std::string_view Key) {
  if (Key.empty()) {
    return Localized("%1 の後に分類か型の名前がありません。", {Prefix});
  }
  if (IsTemplateBlank(Key.front())) {
    return Localized("%1 の後の名前「%2」が空白で始まっています。どの分類や型とも合いません。",
                     {Prefix, Key});
  }
  return std::string();
}

// The problem of a #NULLWRAP value, or "" when it has the "%" where the
// mapped type goes.
std::string NullWrapProblem(std::string_view RawValue) {
  if (RawValue.find(kNullWrapMarker) != std::string_view::npos) return std::string();
  const std::string_view value = TrimTemplateEnd(TrimTemplateStart(RawValue));
  if (value.empty()) {
    return Localized(
        "#NULLWRAP の値がありません（Optional[%] のように、型の入る所に % を書きます）。"
        "この値では型を包みません。");
  }
  return Localized(
      "#NULLWRAP の値「%1」に % がありません（Optional[%] のように、型の入る所に % を書きます）。"
      "この値では型を包みません。",
      {value});
}

std::string NullWrapOrderText() {
  return Localized(
      "#TYPENULL. の行もあります。NULL を取るフィールドの型は、#TYPENULL.<型か分類> があれば"
      "それ（包まれません）、なければ #TYPE.<型か分類> を #NULLWRAP で包んだもの、"
      "どちらもなければ #TYPENULL.*、その次が #TYPE.* を包んだものです。");
}

// The problem of a condition that is none, Text being "[...]" as the line
// has it. Its Problem is the unknown word ("KYE"), or the term that is wrong:
// a place word joined with another by "|" ("KEY|FIRST"), or one that lacks a
// word beside "!" or "|" ("!", "KEY||AUTO").
std::string ConditionProblemText(std::string_view Text, const std::string& Problem) {
  const std::string_view term =
      std::string_view(Problem).substr(!Problem.empty() && Problem[0] == '!' ? 1 : 0);
  const bool lacksWord = term.empty() || term.front() == '|' || term.back() == '|' ||
                         term.find("||") != std::string_view::npos;
  if (lacksWord) {
    return Localized(
        "条件の「%1」は、「!」か「|」の隣に言葉がありません。"
        "「%2」は条件にならず、そのまま出力されます。",
        {Problem, Text});
  }
  if (Problem.find('|') != std::string::npos) {
    return Localized(
        "条件の「%1」：FIRST と LAST は、ほかの言葉と | でつなげません。"
        "「%2」は条件にならず、そのまま出力されます。",
        {Problem, Text});
  }
  return Localized(
      "条件の言葉「%1」はありません（KEY、AUTO、NULL、SIZE、ALL、FIRST、LAST か、TEXT "
      "などの分類）。"
      "「%2」は条件にならず、そのまま出力されます。",
      {Problem, Text});
}

const char* RepeatedName(bool Where) {
  return Where ? "##W" : "##F";
}

// A block without its "##}": Ender is the line (1-based) of the "##F" or
// "##W" line that ends it, 0 at the end of the template, -1 at the end of the
// body lines the loader reads.
std::string NotClosedText(bool Where, int Ender, bool EnderWhere) {
  if (Ender > 0) {
    return Localized(
        "この %1 のブロックを閉じる ##} がありません。ブロックは%2行目の %3 の行の前で終わります。",
        {RepeatedName(Where), std::to_string(Ender), RepeatedName(EnderWhere)});
  }
  if (Ender == 0) {
    return Localized(
        "この %1 のブロックを閉じる ##} がありません。ブロックはテンプレートの終わりまで続きます。",
        {RepeatedName(Where)});
  }
  return Localized(
      "この %1 のブロックを閉じる ##} がありません。"
      "ブロックは読み込まれる本文の終わり（1024行目）までです。",
      {RepeatedName(Where)});
}

std::string EmptyBlockText() {
  return Localized("ブロックに行がありません。何も出力されません。");
}

std::string StrayCloseText() {
  return Localized(
      "##} の前に、閉じるブロック（##F{ か ##W{ で始まる）がありません。"
      "この行はそのまま出力されます。");
}

std::string StrayConditionText(std::string_view Text) {
  return Localized(
      "「%1」の条件はブロック（##F{ から ##} まで）の中でしか使えません。"
      "この行はそのまま出力されます。",
      {Text});
}

std::string NotReplacedText(std::string_view Token, int Id) {
  if (Id >= 0 && Id < kRepeatedCount) {
    return Localized(
        "「%1」は ##F か ##W で始まる行でしか置き換わりません。この行ではそのまま出力されます。",
        {Token});
  }
  return Localized("「%1」は置き換え文字ではありません。そのまま出力されます。", {Token});
}

// Conditional: the line has a condition; Block: the lines of a block have none.
std::string NoRepetitionText(bool Where, bool Conditional, bool Block) {
  if (!Where && !Conditional) {
    return Block ? Localized(
                       "##F のブロックの行に ###FIELD# などの置き換え文字がありません。"
                       "出力フィールドの数だけ同じ行が並びます。")
                 : Localized(
                       "##F の行に ###FIELD# などの置き換え文字がありません。"
                       "出力フィールドの数だけ同じ行が並びます。");
  }
  if (!Where) {
    return Block ? Localized(
                       "##F のブロックの行に ###FIELD# などの置き換え文字がありません。"
                       "条件に合う出力フィールドの数だけ同じ行が並びます。")
                 : Localized(
                       "##F の行に ###FIELD# などの置き換え文字がありません。"
                       "条件に合う出力フィールドの数だけ同じ行が並びます。");
  }
  if (!Conditional) {
    return Block ? Localized(
                       "##W のブロックの行に ###FIELD# などの置き換え文字がありません。"
                       "WHERE のフィールドの数だけ同じ行が並びます。")
                 : Localized(
                       "##W の行に ###FIELD# などの置き換え文字がありません。"
                       "WHERE のフィールドの数だけ同じ行が並びます。");
  }
  return Block ? Localized(
                     "##W のブロックの行に ###FIELD# などの置き換え文字がありません。"
                     "条件に合う WHERE のフィールドの数だけ同じ行が並びます。")
               : Localized(
                     "##W の行に ###FIELD# などの置き換え文字がありません。"
                     "条件に合う WHERE のフィールドの数だけ同じ行が並びます。");
}

std::string DroppedText(int Dropped) {
  return Localized("本文は1024行までです。この行から後の%1行は読み込まれません。",
                   {std::to_string(Dropped)});
}

std::string QuoteText(bool AutoQuoWritten, bool Where, std::string_view Placeholder,
                      std::string_view Quote) {
  if (AutoQuoWritten) {
    return Where
               ? Localized(
                     "#AUTOQUO が ON なので、%1 の前に付く区切りが引用符「%2」の内側に入ります。"
                     "#AUTOQUO=OFF にして、###C# を引用符の外に書いてください。",
                     {Placeholder, Quote})
               : Localized(
                     "#AUTOQUO が ON なので、%1 の後ろに付く区切りが引用符「%2」の内側に入ります。"
                     "#AUTOQUO=OFF にして、###C# を引用符の外に書いてください。",
                     {Placeholder, Quote});
  }
  return Where ? Localized(
                     "#AUTOQUO がない（ON と同じ）ので、%1 の前に付く区切りが引用符「%2」の内側に"
                     "入ります。#AUTOQUO=OFF にして、###C# を引用符の外に書いてください。",
                     {Placeholder, Quote})
               : Localized(
                     "#AUTOQUO がない（ON と同じ）ので、%1 の後ろに付く区切りが引用符「%2」の内側に"
                     "入ります。#AUTOQUO=OFF にして、###C# を引用符の外に書いてください。",
                     {Placeholder, Quote});
}

std::string SeparatorText(bool Where) {
  if (Where) {
    return Localized(
        "#WHERESEP がないので、###C# は何も出力しません（#AUTOQUO=OFF では区切りが付きません）。"
        "区切りは #WHERESEP=AND のように書いてください。");
  }
  return Localized(
      "#FIELDSEP がないので、###C# は何も出力しません（#AUTOQUO=OFF では区切りが付きません）。"
      "区切りは #FIELDSEP=, のように書いてください。");
}

std::string NotTextText() {
  return Localized(
      "この行には文字でないバイト（制御文字か、UTF-8 でも Shift-JIS でも読めないバイト）が"
      "あります。テキストのファイルではないかもしれません。");
}

std::string TailText(std::size_t Bytes) {
  return Localized(
      "テキストはこの行のバイト 26（Ctrl+Z）で終わります。その後の%1バイトは読み込まれません。",
      {std::to_string(Bytes)});
}

std::string NotEncodableText() {
  return Localized(
      "Shift-JIS で保存できない文字があります（保存のときに UTF-8 で保存するか尋ねます）");
}

std::string LoneLineFeedText() {
  return Localized(
      "この行の終わりは LF だけなので、読み込むときは次の行とつながります。"
      "保存すると、すべての行末がこのファイルの改行で書かれます。");
}

std::string SameTitleText(std::string_view Title) {
  return Localized("題名「%1」はほかのフォーマットにもあります。一覧で見分けがつきません。",
                   {Title});
}

// ---- the separator of #AUTOQUO ----

// Which placeholder #AUTOQUO puts the separator next to, as the expansion
// decides it from the stored line: on field lines after ###DUMMY# when the
// line has both, on where lines before ###FIELD#.
int SeparatedId(std::string_view Line, bool Where) {
  const bool hasField = Line.find(kNames[kFieldId]) != std::string_view::npos;
  const bool hasDummy = Line.find(kNames[kDummyId]) != std::string_view::npos;
  if (hasField && hasDummy) return Where ? kFieldId : kDummyId;
  if (hasField) return kFieldId;
  if (hasDummy) return kDummyId;
  return kNoId;
}

// The quote right after (Where false) or right before the token at Index of
// Tokens in Line, whose text after its prefix starts at RestStart; "" when
// there is none. A "]" after and a "[" before count as well: the separator
// lands inside a bracketed name just the same.
std::string_view QuoteBeside(std::string_view Line, std::size_t RestStart,
                             const std::vector<Token>& Tokens, std::size_t Index, bool Where,
                             std::string_view TextQ) {
  const Token& t = Tokens[Index];
  if (!Where) {
    const std::string_view after = Line.substr(t.Start + t.Length);
    if (!after.empty() && std::string_view("'\"`]").find(after.front()) != std::string_view::npos) {
      return after.substr(0, 1);
    }
    if (!TextQ.empty() && StartsWith(after, TextQ)) return TextQ;
    if (!TextQ.empty() && Index + 1 < Tokens.size()) {
      const Token& next = Tokens[Index + 1];
      if (next.Replaced && next.Id == kQuoteId && next.Start == t.Start + t.Length) {
        return kNames[kQuoteId];
      }
    }
    return std::string_view();
  }
  const std::string_view before = Line.substr(RestStart, t.Start - RestStart);
  if (!before.empty() && std::string_view("'\"`[").find(before.back()) != std::string_view::npos) {
    return before.substr(before.size() - 1);
  }
  if (!TextQ.empty() && EndsWith(before, TextQ)) return TextQ;
  if (!TextQ.empty() && Index > 0) {
    const Token& previous = Tokens[Index - 1];
    if (previous.Replaced && previous.Id == kQuoteId &&
        previous.Start + previous.Length == t.Start) {
      return kNames[kQuoteId];
    }
  }
  return std::string_view();
}

// The lines the loader would read from the text once saved: cut at "\n",
// where a line end at the very end opens no further line.
std::vector<std::string_view> LinesOf(std::string_view Text) {
  std::vector<std::string_view> lines;
  std::size_t from = 0;
  while (from < Text.size()) {
    const std::size_t end = std::min(Text.find('\n', from), Text.size());
    lines.push_back(Text.substr(from, end - from));
    from = end + 1;
  }
  return lines;
}

// Whether Line holds a byte that is no text: a control code other than the
// tab (a CR counts as a line end, as saving takes it), or the U+FFFD that
// stands for bytes that no encoding reads.
bool HoldsNoText(std::string_view Line) {
  for (char c : Line) {
    const auto b = static_cast<unsigned char>(c);
    if ((b < 0x20 && b != '\t' && b != '\r') || b == 0x7F) return true;
  }
  return Line.find("\xEF\xBF\xBD") != std::string_view::npos;
}

// The bytes of Tail that are more than the byte 26 that ends the text, the
// further ones and line ends after them.
bool TailHoldsText(std::string_view Tail) {
  return Tail.find_first_not_of("\x1A\r\n") != std::string_view::npos;
}

constexpr int kSeparatorId = 4;
static_assert(kRepeatedPlaceholders[kSeparatorId] == "###C#", "the separator placeholder");

// The order of the kinds of problems within a line.
enum Order {
  kTextOrder,
  kSettingOrder,
  kConditionOrder,
  kBlockOrder,
  kPlaceholderOrder,
  kRepetitionOrder,
  kLimitOrder,
  kQuoteOrder,
  kSeparatorOrder,
  kLineEndOrder,
  kTailOrder,
  kTitleOrder,
  kEncodingOrder
};

}  // namespace

TTemplateBlock BlockAfterTemplateLine(std::string_view Line, TTemplateBlock Block) {
  if (IsHashLine(Line)) return Block;
  const BodyLine b = ReadBodyLine(Line, Block);
  if (b.Opens) return b.Where ? TTemplateBlock::Where : TTemplateBlock::Field;
  if (Block != TTemplateBlock::None && !b.Closes && !b.EndsBlock) return Block;
  return TTemplateBlock::None;
}

TTemplateLineKind KindOfTemplateLine(std::string_view Line, TTemplateBlock Block) {
  if (IsHashLine(Line)) {
    const SettingPieces pieces = SettingPiecesOf(Line);
    if (!pieces.IsSetting) return TTemplateLineKind::Comment;
    return pieces.Which == Setting::Unknown ? TTemplateLineKind::UnknownSetting
                                            : TTemplateLineKind::Setting;
  }
  const BodyLine b = ReadBodyLine(Line, Block);
  if (b.Closes) return TTemplateLineKind::BlockEnd;
  if (!b.Repeated) return TTemplateLineKind::Body;
  return b.Where ? TTemplateLineKind::WhereLine : TTemplateLineKind::FieldLine;
}

std::vector<TTemplateSpan> SpansOfTemplateLine(std::string_view Line, TTemplateBlock Block) {
  std::vector<TTemplateSpan> spans;
  if (IsHashLine(Line)) {
    const SettingPieces pieces = SettingPiecesOf(Line);
    if (!pieces.IsSetting) return spans;
    spans.push_back({0, pieces.NameEnd, TTemplateSpanKind::SettingName});
    if (pieces.ValueStart < Line.size()) {
      spans.push_back(
          {pieces.ValueStart, Line.size() - pieces.ValueStart, TTemplateSpanKind::SettingValue});
    }
    return spans;
  }
  const BodyLine b = ReadBodyLine(Line, Block);
  if (b.Closes) {
    spans.push_back({0, 3, TTemplateSpanKind::BlockClose});
    return spans;
  }
  if (b.Misplaced > 0) spans.push_back({0, b.Misplaced, TTemplateSpanKind::Misplaced});
  if (b.Prefix > 0) spans.push_back({0, b.Prefix, TTemplateSpanKind::Prefix});
  if (b.Condition.Is != TConditionText::None) {
    spans.push_back({b.ConditionAt, b.Condition.Length,
                     b.Condition.Is == TConditionText::Good ? TTemplateSpanKind::Condition
                                                            : TTemplateSpanKind::FaultyCondition});
  }
  if (b.Opens) {
    spans.push_back({Line.find('{', b.TextStart), 1, TTemplateSpanKind::BlockOpen});
    return spans;
  }
  LineScanner scanner;
  for (const Token& t : scanner.Scan(Line.substr(b.TextStart), b.TextStart, b.Repeated)) {
    spans.push_back(
        {t.Start, t.Length,
         t.Replaced ? TTemplateSpanKind::Placeholder : TTemplateSpanKind::UnknownPlaceholder});
  }
  return spans;
}

std::vector<TTemplateProblem> CheckTemplate(const TTemplateCheckInput& Input) {
  struct Found {
    int Line;
    Order Kind;
    std::string Text;
  };
  std::vector<Found> found;
  const std::vector<std::string_view> lines = LinesOf(Input.Text);

  // The settings first: they hold for the whole template wherever they stand.
  bool autoQuo = true;  // a template without #AUTOQUO has it on
  bool autoQuoWritten = false;
  bool fieldSepWritten = false;
  bool whereSepWritten = false;
  std::string_view textQ;
  std::string_view title;
  int titleLine = 0;
  int bodyLines = 0;
  bool typeNullWritten = false;
  int nullWrapLine = 0;  // the last #NULLWRAP, when it wraps
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    const int number = static_cast<int>(i) + 1;
    if (HoldsNoText(line)) found.push_back({number, kTextOrder, NotTextText()});
    if (!IsHashLine(line)) {
      ++bodyLines;
      continue;
    }
    const SettingPieces pieces = SettingPiecesOf(line);
    if (!pieces.IsSetting) continue;
    const std::string_view name = line.substr(0, pieces.NameEnd);
    const std::string_view value = line.substr(pieces.ValueStart);
    const Setting which = pieces.Which;
    std::string problem;
    switch (which) {
      case Setting::Unknown:
        problem = UnknownSettingText(name);
        break;
      case Setting::Title:
        title = value;
        titleLine = number;
        break;
      case Setting::TextQ:
        textQ = value;
        break;
      case Setting::FieldSep:
        fieldSepWritten = true;
        break;
      case Setting::WhereSep:
        whereSepWritten = true;
        break;
      case Setting::AutoQuo:
        autoQuoWritten = true;
        autoQuo = TrimTemplateEnd(TrimTemplateStart(value)) == "ON";
        problem = ChoiceProblem(which, value);
        break;
      case Setting::Type:
        problem = TypeKeyProblem(kTypePrefix, name.substr(kTypePrefix.size()));
        break;
      case Setting::TypeNull:
        typeNullWritten = true;
        problem = TypeKeyProblem(kTypeNullPrefix, name.substr(kTypeNullPrefix.size()));
        break;
      case Setting::NullWrap:
        // The last line counts; one without "%" wraps nothing.
        problem = NullWrapProblem(value);
        nullWrapLine = problem.empty() ? number : 0;
        break;
      default:
        problem = ChoiceProblem(which, value);
        break;
    }
    if (!problem.empty()) found.push_back({number, kSettingOrder, std::move(problem)});
  }

  if (nullWrapLine > 0 && typeNullWritten) {
    found.push_back({nullWrapLine, kSettingOrder, NullWrapOrderText()});
  }

  // The block that the body lines stand in, and what its lines have.
  int lastLoaded = static_cast<int>(lines.size());  // the line of the last body line read
  TTemplateBlock block = TTemplateBlock::None;
  struct {
    int Line = 0;
    bool Where = false;
    bool Once = false;
    bool Conditional = false;
    int Lines = 0;
    bool HasRepetition = false;
  } open;
  // Lines past the body lines the loader reads open, end and close no block.
  const auto endBlock = [&](int Ender, bool EnderWhere, bool Closed) {
    block = TTemplateBlock::None;
    if (open.Line > lastLoaded) return;
    if (!Closed) {
      found.push_back({open.Line, kBlockOrder, NotClosedText(open.Where, Ender, EnderWhere)});
    }
    if (open.Lines == 0) {
      found.push_back({open.Line, kBlockOrder, EmptyBlockText()});
    } else if (!open.HasRepetition && !open.Once) {
      found.push_back(
          {open.Line, kRepetitionOrder, NoRepetitionText(open.Where, open.Conditional, true)});
    }
  };

  LineScanner scanner;
  int body = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    const int number = static_cast<int>(i) + 1;
    if (IsHashLine(line)) continue;
    if (++body == kFormatBodyLines + 1) {
      found.push_back({number, kLimitOrder, DroppedText(bodyLines - kFormatBodyLines)});
      lastLoaded = number - 1;
      if (block != TTemplateBlock::None) endBlock(-1, false, false);
    }
    const BodyLine b = ReadBodyLine(line, block);
    if (b.EndsBlock) endBlock(number, b.Where, false);
    if (b.Closes) {
      endBlock(number, false, true);
      continue;
    }
    if (b.Misplaced > 0 && number <= lastLoaded) {
      found.push_back(
          {number, kBlockOrder,
           ClosesBlock(line) ? StrayCloseText() : StrayConditionText(line.substr(0, b.Misplaced))});
    }
    if (b.Condition.Is == TConditionText::Faulty) {
      found.push_back({number, kConditionOrder,
                       ConditionProblemText(line.substr(b.ConditionAt, b.Condition.Length),
                                            b.Condition.Problem)});
    }
    if (b.Opens) {
      block = b.Where ? TTemplateBlock::Where : TTemplateBlock::Field;
      open = {};
      open.Line = number;
      open.Where = b.Where;
      open.Once = WrittenOnce(b.Condition);
      open.Conditional = b.Condition.Is == TConditionText::Good;
      continue;
    }
    const bool inBlock = block != TTemplateBlock::None;
    const std::size_t rest = b.TextStart;
    const std::vector<Token>& tokens = scanner.Scan(line.substr(rest), rest, b.Repeated);
    bool hasRepetition = false;
    for (const Token& t : tokens) {
      if (!t.Replaced) {
        found.push_back(
            {number, kPlaceholderOrder, NotReplacedText(line.substr(t.Start, t.Length), t.Id)});
      }
      hasRepetition = hasRepetition || (t.Replaced && t.Id < kRepeatedCount);
    }
    if (!b.Repeated) continue;
    const bool where = b.Where;
    if (inBlock) {
      ++open.Lines;
      open.HasRepetition = open.HasRepetition || hasRepetition;
    } else if (!hasRepetition && !WrittenOnce(b.Condition)) {
      found.push_back({number, kRepetitionOrder,
                       NoRepetitionText(where, b.Condition.Is == TConditionText::Good, false)});
    }
    if (!autoQuo) {
      const bool separator = std::any_of(tokens.begin(), tokens.end(), [](const Token& t) {
        return t.Replaced && t.Id == kSeparatorId;
      });
      if (separator && !(where ? whereSepWritten : fieldSepWritten)) {
        found.push_back({number, kSeparatorOrder, SeparatorText(where)});
      }
      continue;
    }
    const std::string_view text = line.substr(rest);
    const int separated = SeparatedId(text, where);
    for (std::size_t k = 0; k < tokens.size(); ++k) {
      if (!tokens[k].Replaced || tokens[k].Id != separated) continue;
      const std::string_view quote = QuoteBeside(line, rest, tokens, k, where, textQ);
      if (!quote.empty()) {
        found.push_back(
            {number, kQuoteOrder, QuoteText(autoQuoWritten, where, kNames[separated], quote)});
      }
    }
  }
  if (block != TTemplateBlock::None) endBlock(0, false, false);

  // Line ends: the editor shows every line, also an empty last one.
  const int shownLines =
      static_cast<int>(std::count(Input.Text.begin(), Input.Text.end(), '\n')) + 1;
  std::vector<int> loneLineFeeds = Input.LoneLineFeeds;
  std::sort(loneLineFeeds.begin(), loneLineFeeds.end());
  loneLineFeeds.erase(std::unique(loneLineFeeds.begin(), loneLineFeeds.end()), loneLineFeeds.end());
  for (int line : loneLineFeeds) {
    if (line >= 1 && line <= shownLines) found.push_back({line, kLineEndOrder, LoneLineFeedText()});
  }

  if (TailHoldsText(Input.Tail)) {
    found.push_back({shownLines, kTailOrder, TailText(Input.Tail.size() - 1)});
  }

  // The list shows titles without the blanks at their ends (the loader drops
  // the leading ones), so titles that differ only there look the same.
  const std::string_view shownTitle = title.empty() ? std::string_view(Input.FileName) : title;
  for (const std::string& other : Input.OtherTitles) {
    if (TrimTemplateEnd(TrimTemplateStart(other)) == TrimTemplateEnd(shownTitle)) {
      found.push_back(
          {titleLine > 0 ? titleLine : 1, kTitleOrder, SameTitleText(TrimTemplateEnd(shownTitle))});
      break;
    }
  }

  for (int line : platform::LinesNotEncodable(std::string(Input.Text), Input.Encoding)) {
    found.push_back({line, kEncodingOrder, NotEncodableText()});
  }

  std::stable_sort(found.begin(), found.end(), [](const Found& A, const Found& B) {
    return A.Line != B.Line ? A.Line < B.Line : A.Kind < B.Kind;
  });
  std::vector<TTemplateProblem> problems;
  problems.reserve(found.size());
  for (Found& f : found) problems.push_back({f.Line, std::move(f.Text)});
  return problems;
}

TTemplateCheckInput CheckInputOf(const platform::TTemplateFile& File, std::string_view Text) {
  TTemplateCheckInput input;
  input.Text = Text;
  input.LoneLineFeeds = File.LoneLineFeeds;
  input.Tail = File.Tail;
  input.Encoding = File.Encoding;
  return input;
}

std::vector<TTemplateProblem> CheckTemplateFile(const std::string& Bytes,
                                                const std::string& FileName,
                                                const std::vector<std::string>& OtherTitles) {
  const platform::TTemplateFile file = platform::DecodeTemplateFile(Bytes);
  TTemplateCheckInput input = CheckInputOf(file, file.Text);
  input.FileName = FileName;
  input.OtherTitles = OtherTitles;
  return CheckTemplate(input);
}
