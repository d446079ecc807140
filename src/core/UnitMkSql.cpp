// SPDX-License-Identifier: Apache-2.0
#include "UnitMkSql.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <deque>
#include <memory>
#include <optional>
#include <ostream>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "Localized.h"
#include "NameCollation.h"
#include "StringRules.h"
#include "TemplateCondition.h"
#include "TemplateReader.h"
#include "TextEncoding.h"
#include "UnitFile.h"

namespace {

constexpr int32_t kMaxFormats = 256;
constexpr int32_t kMaxLines = kFormatBodyLines;
constexpr int32_t kWorkRecord = 256;

const char kClosingLine[] = "----------------------------------------------------------\r\n";

// ---- template lines ----

// Every field of r but its lines to their empty values, with ListIndex and
// AutoQuo as given.
void ClearRecord(TFormatRec& r, int32_t ListIndex, bool AutoQuo) {
  r.ListIndex = ListIndex;
  r.Title.clear();
  r.TextQ.clear();
  r.AutoQuo = AutoQuo;
  r.Dummy.clear();
  r.FieldSep.clear();
  r.WhereSep.clear();
  r.LineCount = 0;
  r.NameQuote = TNameQuote::Off;
  r.NameEscape = TNameEscape::Off;
  r.Language = TCodeLanguage::None;
  r.TrimEnd = false;
  r.TypeMap.clear();
  r.NullTypeMap.clear();
  r.NullWrap.clear();
}

// A record about to be read: no list position yet, AutoQuo on by default.
void ResetRecord(TFormatRec& r) {
  ClearRecord(r, -1, true);
}

void ApplyDirective(TFormatRec& r, const std::string& Key, const std::string& Value) {
  if (Key == "#TITLE") {
    r.Title = Value;
  } else if (Key == "#TEXTQ") {
    r.TextQ = Value;
  } else if (Key == "#AUTOQUO") {
    std::string_view v = TrimTemplateEnd(TrimTemplateStart(Value));
    r.AutoQuo = v == "ON";
  } else if (Key == "#DUMMY") {
    r.Dummy = Value;
  } else if (Key == "#FIELDSEP") {
    r.FieldSep = Value + " ";
  } else if (Key == "#WHERESEP") {
    r.WhereSep = Value + " ";
  } else if (Key == "#NAMEQUOTE") {
    const std::string_view v = TrimTemplateEnd(TrimTemplateStart(Value));
    r.NameQuote = v == "ON" ? TNameQuote::On : v == "ALWAYS" ? TNameQuote::Always : TNameQuote::Off;
  } else if (Key == "#NAMEESCAPE") {
    const std::string_view v = TrimTemplateEnd(TrimTemplateStart(Value));
    r.NameEscape = v == "BACKSLASH" ? TNameEscape::Backslash
                   : v == "DOUBLE"  ? TNameEscape::Double
                                    : TNameEscape::Off;
  } else if (Key.rfind("#TYPE.", 0) == 0 || Key.rfind("#TYPENULL.", 0) == 0) {
    const bool nullable = Key.rfind("#TYPENULL.", 0) == 0;
    auto& map = nullable ? r.NullTypeMap : r.TypeMap;
    const std::string name = Key.substr(nullable ? 10 : 6);
    const auto same = std::find_if(map.begin(), map.end(),
                                   [&](const auto& Entry) { return Entry.first == name; });
    if (same != map.end()) {
      same->second = Value;  // the last line for a name counts
    } else {
      map.emplace_back(name, Value);
    }
  } else if (Key == "#TRIMEND") {
    r.TrimEnd = TrimTemplateEnd(TrimTemplateStart(Value)) == "ON";
  } else if (Key == "#NULLWRAP") {
    // Without a "%" there is nowhere to put the type; the checks say so.
    r.NullWrap = Value.find(kNullWrapMarker) == std::string::npos ? std::string() : Value;
  } else if (Key == "#LANGUAGE") {
    r.Language = CodeLanguageOf(TrimTemplateEnd(TrimTemplateStart(Value)));
  }
}

// Reads a template's text into r, whose lines show Text; returns how many
// body lines did not fit. The lines past the new count are emptied, so that
// none shows a text that may be gone.
int64_t ParseTemplateText(std::string_view Text, TFormatRec& r, int32_t& ShownLines) {
  platform::TemplateLineReader reader(Text);
  std::string line;
  std::string key;
  std::string value;
  int64_t dropped = 0;
  std::string_view view;
  const int32_t before = ShownLines;
  while (reader.Next(view)) {
    if (!view.empty() && view.front() == '#' && !(view.size() >= 2 && view[1] == '#')) {
      line.assign(view.data(), view.size());
      if (ParseFormatLine(line, key, value) == 1) ApplyDirective(r, key, value);
      continue;
    }
    if (r.LineCount < kMaxLines) {
      r.Lines[r.LineCount].Show(view);
      ++r.LineCount;
      ShownLines = std::max(ShownLines, r.LineCount);
    } else {
      ++dropped;
    }
  }
  for (int32_t k = r.LineCount; k < before; ++k) r.Lines[k].clear();
  return dropped;
}

}  // namespace

// ---- the catalogue ----

TFormatRec FormatTable[257];
int32_t FormatCount = 0;
TFormatCatalogue FormatCatalogue;

TFormatCatalogue::TFormatCatalogue() = default;

TFormatCatalogue::~TFormatCatalogue() = default;

// Drops the text of the template at Position; the lines of its record that
// still show it become empty first.
void TFormatCatalogue::ReleaseText(int32_t Position) {
  TKeptText& kept = FTexts[Position];
  TFormatRec& r = FormatTable[Position];
  for (int32_t k = 0; k < kept.ShownLines; ++k) {
    if (r.Lines[k].Shows()) r.Lines[k].clear();
  }
  kept.ShownLines = 0;
  std::string().swap(kept.Text);
}

// Back to the state of program start, for records a load no longer uses.
void TFormatCatalogue::EmptyRecord(int32_t Position) {
  ReleaseText(Position);
  TFormatRec& r = FormatTable[Position];
  for (int32_t k = 0; k < r.LineCount; ++k) r.Lines[k].clear();
  ClearRecord(r, 0, false);
}

void TFormatCatalogue::Clear() {
  for (int32_t k = 0; k < kMaxFormats; ++k) EmptyRecord(k);
  TFormatRec& work = FormatTable[kWorkRecord];
  for (int32_t k = 0; k < work.LineCount; ++k) work.Lines[k].clear();
  ClearRecord(work, 0, false);
  FormatCount = 0;
  FFiles.clear();
  FPendingFolder.clear();
  FPending.clear();
}

// Keeps Text, a template's whole text, for Position and reads it into the
// record there, whose lines show it; returns how many body lines did not fit.
int64_t TFormatCatalogue::Keep(std::string Text, int32_t Position) {
  TKeptText& kept = FTexts[Position];
  kept.Text = std::move(Text);
  return ParseTemplateText(kept.Text, FormatTable[Position], kept.ShownLines);
}

// Reads the template at Path into the record at Position, as Keep.
int64_t TFormatCatalogue::Read(const std::string& Path, int32_t Position) {
  return Keep(platform::ReadTemplateText(Path), Position);
}

namespace {

// ---- expansion ----

// Replaces every occurrence of From in Text by To, scanning left to right and
// never rescanning what was put in. Scratch keeps its capacity between calls.
void ReplaceAll(std::string& Text, std::string_view From, std::string_view To,
                std::string& Scratch) {
  std::string::size_type hit = Text.find(From.data(), 0, From.size());
  if (hit == std::string::npos) return;
  Scratch.clear();
  std::string::size_type from = 0;
  do {
    Scratch.append(Text, from, hit - from);
    Scratch.append(To.data(), To.size());
    from = hit + From.size();
    hit = Text.find(From.data(), from, From.size());
  } while (hit != std::string::npos);
  Scratch.append(Text, from, std::string::npos);
  Text.swap(Scratch);
}

// Removes the first "WHERE", in any mix of letter case.
void RemoveFirstWhere(std::string& Text) {
  static const char kUpper[] = "WHERE";
  for (std::size_t i = 0; i + 5 <= Text.size(); ++i) {
    std::size_t k = 0;
    while (k < 5) {
      if (platform::AsciiUpper(Text[i + k]) != kUpper[k]) break;
      ++k;
    }
    if (k == 5) {
      Text.erase(i, 5);
      return;
    }
  }
}

bool Contains(std::string_view Text, std::string_view Part) {
  return Text.find(Part) != std::string_view::npos;
}

// Whether Line holds a placeholder of every body line ("###TABLE#",
// "###TABLENAME#", "###SCHEMA#", "###DATABASE#"), in one pass.
bool HasLinePlaceholder(std::string_view Line) {
  for (std::size_t at = Line.find("###"); at != std::string_view::npos;
       at = Line.find("###", at + 1)) {
    const std::string_view rest = Line.substr(at);
    for (std::string_view name :
         {kTablePlaceholder, kTableNamePlaceholder, kSchemaPlaceholder, kDatabasePlaceholder,
          kTableCamelPlaceholder, kTablePascalPlaceholder}) {
      if (rest.compare(0, name.size(), name) == 0) return true;
    }
  }
  return false;
}

enum class Pass { Field, Where };

std::string_view NameOf(const std::string& Entry) {
  return std::string_view(Entry).substr(Entry.empty() ? 0 : 1);
}

// The parameter names and name cases of the last expansion's lists, kept for
// the next one: a generation run expands every ticked format for the same
// fields. Each kind is made on its first use only, so that an expansion
// without "###PARAM#" or a name case pays nothing for it.
struct ParamCache {
  bool Valid = false;  // Output, Where and Language say what the rest is for
  TCodeLanguage Language = TCodeLanguage::None;
  std::vector<std::string> Output;  // the lists they were made for
  std::vector<std::string> Where;
  bool ParamsMade = false;
  std::vector<std::string> Storage;  // the names that are not the field's own
  std::vector<std::string_view> OutputParams;
  std::vector<std::string_view> WhereParams;
  // camelCase and PascalCase of the output, then the where entries.
  bool CasesMade[2] = {false, false};
  std::vector<std::string> Cases[2];
};
// The written names of one list of the last expansion, kept for the next one.
struct WrittenCache {
  bool Valid = false;
  TNameQuote Quote = TNameQuote::Off;
  TNameEscape Escape = TNameEscape::Off;
  TNameRules Rules;
  std::vector<std::string> Entries;  // the list they were made for
  std::vector<std::string> Storage;  // the names not written as they stand
  std::vector<std::string_view> Names;
  bool AnyHash = false;  // some name of Names holds a "#"
};

}  // namespace

// The last expansion's names, kept for the next expansion of the same fields.
struct TExpansionScratch::TKept {
  ParamCache Params;
  WrittenCache OutputNames;
  WrittenCache WhereNames;
  std::string Text;  // the buffer the next expansion writes its text into
};

TExpansionScratch::TExpansionScratch() : FWork(&FormatTable[kWorkRecord]) {}

TExpansionScratch::TExpansionScratch(TFormatRec& WorkRecord) : FWork(&WorkRecord) {}

TExpansionScratch::~TExpansionScratch() = default;

TExpansionScratch::TKept& TExpansionScratch::Kept() {
  if (!FKept) FKept = std::make_unique<TKept>();
  return *FKept;
}

namespace {

// The parameter names of both lists of one expansion (one per distinct field
// name, the same for a field in both) and their name cases, looked up on the
// first use only.
class ParamSource {
public:
  ParamSource(const TFormatRec& F, const std::vector<std::string>& Output,
              const std::vector<std::string>& Where, TExpansionScratch& Scratch)
      : FFormat(F), FOutput(Output), FWhere(Where), FScratch(Scratch) {}

  std::string_view Get(bool InWhere, std::size_t Entry) {
    ParamCache& c = Cache();
    if (!c.ParamsMade) MakeParams(c);
    return (InWhere ? c.WhereParams : c.OutputParams)[Entry];
  }

  // The entry's name in camelCase (Pascal false) or PascalCase.
  std::string_view Case(bool Pascal, bool InWhere, std::size_t Entry) {
    ParamCache& c = Cache();
    const int kind = Pascal ? 1 : 0;
    if (!c.CasesMade[kind]) {
      c.Cases[kind].clear();
      c.Cases[kind].reserve(c.Output.size() + c.Where.size());
      for (const auto* list : {&c.Output, &c.Where}) {
        for (const std::string& entry : *list) {
          c.Cases[kind].push_back(Pascal ? PascalCase(NameOf(entry), c.Language)
                                         : CamelCase(NameOf(entry), c.Language));
        }
      }
      MakeDistinct(c, c.Cases[kind]);
      c.CasesMade[kind] = true;
    }
    return c.Cases[kind][(InWhere ? c.Output.size() : 0) + Entry];
  }

private:
  // Two fields never get one name case ("reply_to" and "reply-to" are both
  // "replyTo"), which code could not take as two members: a field whose name
  // is its case already keeps it, then the others in order; one that finds
  // its case taken gets "_2", "_3" and so on after it. A field that is an
  // output and a where field has one case. Cases holds the output entries'
  // cases, then the where entries'.
  static void MakeDistinct(const ParamCache& c, std::vector<std::string>& Cases) {
    std::vector<std::string_view> names;
    names.reserve(Cases.size());
    for (const auto* list : {&c.Output, &c.Where}) {
      for (const std::string& entry : *list) names.push_back(NameOf(entry));
    }
    std::unordered_map<std::string_view, std::size_t> given;  // a field name's first entry
    std::unordered_set<std::string> taken;
    std::vector<bool> settled(Cases.size(), false);
    for (std::size_t i = 0; i < Cases.size(); ++i) {
      if (names[i] != Cases[i] || taken.count(Cases[i]) != 0) continue;
      given.emplace(names[i], i);
      taken.insert(Cases[i]);
      settled[i] = true;
    }
    for (std::size_t i = 0; i < Cases.size(); ++i) {
      if (settled[i]) continue;
      const auto same = given.find(names[i]);
      if (same != given.end()) {
        Cases[i] = Cases[same->second];
        continue;
      }
      if (taken.count(Cases[i]) != 0) {
        const std::string base = Cases[i];
        for (int n = 2; taken.count(Cases[i]) != 0; ++n) Cases[i] = base + "_" + std::to_string(n);
      }
      given.emplace(names[i], i);
      taken.insert(Cases[i]);
    }
  }

  // The cache, emptied first when it was made for other lists.
  ParamCache& Cache() {
    if (FCache != nullptr) return *FCache;
    ParamCache& c = FScratch.Kept().Params;
    FCache = &c;
    if (c.Valid && c.Language == FFormat.Language && c.Output == FOutput && c.Where == FWhere) {
      return c;
    }
    c.Valid = false;
    c.Language = FFormat.Language;
    c.Output = FOutput;
    c.Where = FWhere;
    c.ParamsMade = c.CasesMade[0] = c.CasesMade[1] = false;
    c.Valid = true;
    return c;
  }

  void MakeParams(ParamCache& c) {
    std::vector<std::string_view> names;
    names.reserve(c.Output.size() + c.Where.size());
    for (const std::string& entry : c.Output) names.push_back(NameOf(entry));
    for (const std::string& entry : c.Where) names.push_back(NameOf(entry));
    std::vector<std::string_view> params;
    ParameterNames(names, c.Language, params, c.Storage);
    const auto split = params.begin() + static_cast<std::ptrdiff_t>(c.Output.size());
    c.OutputParams.assign(params.begin(), split);
    c.WhereParams.assign(split, params.end());
    c.ParamsMade = true;
  }

  const TFormatRec& FFormat;
  const std::vector<std::string>& FOutput;
  const std::vector<std::string>& FWhere;
  TExpansionScratch& FScratch;
  ParamCache* FCache = nullptr;  // the scratch's, once checked
};

// The repetition placeholders, in the order of their steps.
constexpr const std::string_view (&kNames)[kRepeatedPlaceholderCount] = kRepeatedPlaceholders;
constexpr int kSteps = 15;
static_assert(sizeof kNames / sizeof kNames[0] == kSteps, "one name for each step");

// Where the automatic separator goes, decided once per body line.
enum class SeparatorOn { Nothing, FieldName, DummyText };

class LazyTypeMapping;

// The values of one repetition, as views; the field name and the dummy text
// carry the automatic separator by the flags.
struct Repetition {
  std::string_view Name;
  std::string_view Quote;
  std::string_view Dummy;              // the format's Dummy, without the quotes
  std::size_t Number = 0;              // "###INDEX#"
  std::string_view Separator;          // the pass's separator
  ParamSource* Params = nullptr;       // the names as parameters, made when first asked for
  std::size_t Entry = 0;               // the entry's position in its list
  bool InWhere = false;                // of the where fields
  const TFieldFacts* Facts = nullptr;  // nullptr: the caller gave none
  TCodeLanguage Language = TCodeLanguage::None;
  LazyTypeMapping* Mapping = nullptr;  // the format's, for "###MAPTYPE#"
  std::string_view TextQ;              // the format's quote, for the samples of text
  bool SeparatorBeforeName = false;
  bool SeparatorAfterName = false;
  bool SeparatorBeforeDummy = false;
  bool SeparatorAfterDummy = false;
  bool Separated = false;  // "###C#" gives the separator, else nothing

  // Number as text, made when first asked for.
  std::string_view IndexText() const {
    if (FIndexOf != Number) {
      const auto end = std::to_chars(FIndex, FIndex + sizeof FIndex, Number);
      FIndexSize = static_cast<std::size_t>(end.ptr - FIndex);
      FIndexOf = Number;
    }
    return std::string_view(FIndex, FIndexSize);
  }

private:
  mutable char FIndex[24];
  mutable std::size_t FIndexSize = 0;
  mutable std::size_t FIndexOf = 0;  // the Number that FIndex holds; 0 for none
};

// The markers of a compiled line stand between the control bytes that
// templates hold (tab, LF, CR) and byte 26, which ends a template's text.
enum Placeholder : char {
  kField = 14,
  kDummy,
  kIndex,
  kQuote,
  kComma,
  kParam,
  kType,
  kSize,
  kNull,
  kKey,
  kCamel,
  kPascal,
  kMapType,
  kSample,
  kAuto,
  kPlaceholderCount
};
// Lines that hold such bytes themselves (rare control codes) go step by step.
static_assert(kPlaceholderCount <= 32, "markers stay control bytes");
static_assert(kField + kSteps == kPlaceholderCount, "one marker for each step");

// The entry MappedType takes, or nullptr; Wrapped tells that its text goes
// into the format's NullWrap. The keys are stored in upper case, so the names
// are compared without making copies of them.
const std::string* MappedTypeOf(const TFormatRec& F, const TFieldFacts& Facts, bool& Wrapped) {
  const std::string_view klass = ClassName(Facts.Class);
  auto find = [](const std::vector<std::pair<std::string, std::string>>& Map,
                 std::string_view Name) -> const std::string* {
    for (const auto& entry : Map) {
      if (platform::SameAsciiText(entry.first, Name)) return &entry.second;
    }
    return nullptr;
  };
  const bool wrap = Facts.Nullable && !F.NullWrap.empty();
  Wrapped = false;
  const std::string* found = nullptr;
  if (Facts.Nullable) found = find(F.NullTypeMap, Facts.TypeName);
  if (found == nullptr && Facts.Nullable) found = find(F.NullTypeMap, klass);
  if (found == nullptr && !Facts.TypeName.empty()) {
    found = find(F.TypeMap, Facts.TypeName);
    Wrapped = found != nullptr && wrap;
  }
  if (found == nullptr) {
    found = find(F.TypeMap, klass);
    Wrapped = found != nullptr && wrap;
  }
  if (found == nullptr && Facts.Nullable) found = find(F.NullTypeMap, "*");
  if (found == nullptr) {
    found = find(F.TypeMap, "*");
    Wrapped = found != nullptr && wrap;
  }
  Wrapped = Wrapped && !found->empty();
  return found;
}

// Text put where every "%" of Wrap stands.
std::string WrappedType(const std::string& Wrap, const std::string& Text) {
  std::string out;
  out.reserve(Wrap.size() + Text.size());
  for (char c : Wrap) {
    if (c == kNullWrapMarker) {
      out += Text;
    } else {
      out += c;
    }
  }
  return out;
}

// MappedTypeOf for the repetitions of one line. A field whose type name no key
// of the mapping can be (no key of its length and first letter) takes the
// text of its class and nullability, looked up once; the others are looked up
// once for each type name and nullability.
class TypeMapping {
public:
  explicit TypeMapping(const TFormatRec& F) : FFormat(F) {
    for (const auto* map : {&F.TypeMap, &F.NullTypeMap}) {
      for (const auto& entry : *map) FKeyShapes[ShapeOf(entry.first)] |= LetterBit(entry.first);
    }
    for (int nullable = 0; nullable < 2; ++nullable) {
      for (int k = 0; k < kClasses; ++k) {
        TFieldFacts facts;
        facts.Class = static_cast<TFieldClass>(k);
        facts.Nullable = nullable == 1;
        FByClass[nullable][k] = Lookup(facts);
      }
    }
  }

  const std::string* Of(const TFieldFacts& Facts) {
    const int k = static_cast<int>(Facts.Class);
    if ((FKeyShapes[ShapeOf(Facts.TypeName)] & LetterBit(Facts.TypeName)) == 0 && k >= 0 &&
        k < kClasses) {
      return FByClass[Facts.Nullable ? 1 : 0][k];
    }
    for (const Known& known : FKnown) {
      if (known.Nullable == Facts.Nullable && known.Class == Facts.Class &&
          known.TypeName == Facts.TypeName) {
        return known.Text;
      }
    }
    const std::string* text = Lookup(Facts);
    FKnown.push_back({Facts.TypeName, Facts.Class, Facts.Nullable, text});
    return text;
  }

private:
  // MappedTypeOf's text, wrapped where it says so; the wrapped texts are kept
  // here, where they do not move.
  const std::string* Lookup(const TFieldFacts& Facts) {
    bool wrapped = false;
    const std::string* text = MappedTypeOf(FFormat, Facts, wrapped);
    if (!wrapped) return text;
    FWrapped.push_back(WrappedType(FFormat.NullWrap, *text));
    return &FWrapped.back();
  }

  static constexpr int kClasses = static_cast<int>(TFieldClass::Native) + 1;
  static constexpr std::size_t kShapes = 64;  // lengths; 63 for 63 bytes or more
  struct Known {
    std::string TypeName;
    TFieldClass Class;
    bool Nullable;
    const std::string* Text;
  };
  static std::size_t ShapeOf(std::string_view Name) { return std::min(Name.size(), kShapes - 1); }
  // Bit 0..25 for a first letter A..Z in either case, bit 26 for the rest.
  static uint32_t LetterBit(std::string_view Name) {
    const char c = Name.empty() ? '\0' : platform::AsciiUpper(Name.front());
    return c >= 'A' && c <= 'Z' ? uint32_t{1} << (c - 'A') : uint32_t{1} << 26;
  }
  const TFormatRec& FFormat;
  uint32_t FKeyShapes[kShapes] = {};  // the first letters of the keys of each length
  const std::string* FByClass[2][kClasses] = {};
  std::vector<Known> FKnown;
  std::deque<std::string> FWrapped;
};

// The mapping of a format, made when a repetition first needs it.
class LazyTypeMapping {
public:
  explicit LazyTypeMapping(const TFormatRec& F) : FFormat(F) {}
  const std::string* Of(const TFieldFacts& Facts) {
    if (!FMapping) FMapping.emplace(FFormat);
    return FMapping->Of(Facts);
  }

private:
  const TFormatRec& FFormat;
  std::optional<TypeMapping> FMapping;
};

// Appends to a string through a pointer of its own: the string is grown to
// its capacity (or more) up front and cut to what was written at the end, so
// that the many short pieces of an expansion are copied without the string's
// bookkeeping for each. Nothing else may touch the string meanwhile.
class TextWriter {
public:
  explicit TextWriter(std::string& Text) : FText(Text), FUsed(Text.size()) {
    FText.resize(std::max(FText.capacity(), FUsed + 256));
    FData = FText.data();
    FRoom = FText.size();
  }
  ~TextWriter() { Finish(); }
  TextWriter(const TextWriter&) = delete;
  TextWriter& operator=(const TextWriter&) = delete;

  void Put(const char* Data, std::size_t Size) {
    if (Size > FRoom - FUsed) Grow(Size);
    if (Size != 0) std::memcpy(FData + FUsed, Data, Size);
    FUsed += Size;
  }
  TextWriter& operator+=(std::string_view Text) {
    Put(Text.data(), Text.size());
    return *this;
  }
  void LineEnd() {
    if (FRoom - FUsed < 2) Grow(2);
    FData[FUsed] = '\r';
    FData[FUsed + 1] = '\n';
    FUsed += 2;
  }
  // What was written so far, and the bytes of it from Position on.
  std::size_t Size() const { return FUsed; }
  char* At(std::size_t Position) { return FData + Position; }
  // Drops what was written from Position on.
  void CutTo(std::size_t Position) { FUsed = Position; }
  // The string holds what was written.
  void Finish() { FText.resize(FUsed); }

private:
  void Grow(std::size_t Size) {
    FText.resize(std::max(FText.size() * 2, FUsed + Size + 256));
    FData = FText.data();
    FRoom = FText.size();
  }
  std::string& FText;
  char* FData;
  std::size_t FUsed;
  std::size_t FRoom;
};

template <typename Output>
void AppendValue(Output& Out, Placeholder Which, const Repetition& R) {
  switch (Which) {
    case kField:
      if (R.SeparatorBeforeName) Out += R.Separator;
      Out += R.Name;
      if (R.SeparatorAfterName) Out += R.Separator;
      break;
    case kDummy:
      if (R.SeparatorBeforeDummy) Out += R.Separator;
      Out += R.Quote;
      Out += R.Dummy;
      Out += R.Quote;
      if (R.SeparatorAfterDummy) Out += R.Separator;
      break;
    case kIndex:
      Out += R.IndexText();
      break;
    case kQuote:
      Out += R.Quote;
      break;
    case kComma:
      if (R.Separated) Out += R.Separator;
      break;
    case kParam:
      Out += R.Params->Get(R.InWhere, R.Entry);
      break;
    case kType:
      if (R.Facts != nullptr) Out += R.Facts->TypeName;
      break;
    case kSize:
      if (R.Facts != nullptr) Out += R.Facts->SizeText;
      break;
    case kNull:
      if (R.Facts != nullptr) {
        Out += R.Facts->Nullable ? std::string_view("NULL") : std::string_view("NOT NULL");
      }
      break;
    case kKey:
      if (R.Facts != nullptr && R.Facts->Key) Out += std::string_view("PRIMARY KEY");
      break;
    case kAuto:
      if (R.Facts != nullptr && R.Facts->AutoIncrement) Out += std::string_view("AUTO");
      break;
    case kCamel:
      Out += R.Params->Case(false, R.InWhere, R.Entry);
      break;
    case kPascal:
      Out += R.Params->Case(true, R.InWhere, R.Entry);
      break;
    case kMapType:
      if (R.Facts != nullptr) {
        if (const std::string* mapped = R.Mapping->Of(*R.Facts)) Out += *mapped;
      }
      break;
    case kSample:
      // A value the engine takes; text, and a field without facts, get the
      // dummy text in the quotes ###DUMMY# gives it.
      if (R.Facts != nullptr && !R.Facts->Sample.empty()) {
        Out += R.Facts->Sample;
      } else {
        const std::string_view quote =
            R.Facts != nullptr && R.Facts->Class == TFieldClass::Text ? R.TextQ : R.Quote;
        Out += quote;
        Out += R.Dummy;
        Out += quote;
      }
      break;
    default:
      break;
  }
}

// Strings one expansion reuses for its lines.
struct LineBuffers {
  std::string copy, spare, name, dummy;
};

// One repetition by the rules as they stand: each placeholder replaced in
// turn, every step working on the result of the one before.
void AppendStepByStep(TextWriter& Out, std::string_view Line, const Repetition& R, LineBuffers& S) {
  S.name.clear();
  AppendValue(S.name, kField, R);
  S.dummy.clear();
  AppendValue(S.dummy, kDummy, R);
  S.copy.assign(Line.data(), Line.size());
  ReplaceAll(S.copy, "###FIELD#", S.name, S.spare);
  ReplaceAll(S.copy, "###DUMMY#", S.dummy, S.spare);
  ReplaceAll(S.copy, "###INDEX#", R.IndexText(), S.spare);
  ReplaceAll(S.copy, "###Q#", R.Quote, S.spare);
  ReplaceAll(S.copy, "###C#", R.Separated ? R.Separator : std::string_view(), S.spare);
  if (S.copy.find("###PARAM#") != std::string::npos) {
    ReplaceAll(S.copy, "###PARAM#", R.Params->Get(R.InWhere, R.Entry), S.spare);
  }
  // The field's facts and name cases, each made only when its placeholder is there.
  for (int k = kType; k < kPlaceholderCount; ++k) {
    const std::string_view name = kNames[k - kField];
    if (S.copy.find(name.data(), 0, name.size()) == std::string::npos) continue;
    S.name.clear();
    AppendValue(S.name, static_cast<Placeholder>(k), R);
    ReplaceAll(S.copy, name, S.name, S.spare);
  }
  Out += S.copy;
}

// A line whose placeholders were found once, for the repetitions whose
// values hold no "#". It stands for the steps run one after the other when no
// step can find its placeholder across a value that an earlier step put in;
// then each step finds exactly the occurrences in the line as stored. Lines
// where that cannot be ruled out are not Usable and go step by step.
struct CompiledLine {
  bool Usable = false;
  std::string Text;  // literal bytes, and one marker byte for each placeholder
};

bool IsMarker(char c) {
  return c >= kField && c < kPlaceholderCount;
}

// The bytes a placeholder, or a value standing in one, can be made of.
bool CanBeInPlaceholder(char c) {
  return c == '#' || (c >= 'A' && c <= 'Z') || IsMarker(c);
}

// Whether step Step could find its placeholder in Text (compiled bytes)
// across a value put in by an earlier step, for any values without "#",
// empty ones too. At that step the markers of earlier steps are those values
// and the markers of its own and later steps still their placeholders. All
// starting points are followed at once: bit j of a set means that the first
// j bytes of the placeholder are matched. A value holds no "#", so it can
// stand for any part of the placeholder between two "#", or for nothing.
bool CanMatchAcrossValue(std::string_view Text, int Step) {
  const std::string_view name = kNames[Step];
  const uint32_t whole = 1u << name.size();
  uint32_t plain = 0;    // matched without a value inside
  uint32_t crossed = 0;  // matched across a value
  auto feed = [&](char c) {
    if (c != '#' && (c < 'A' || c > 'Z')) {
      plain = crossed = 0;
      return false;
    }
    uint32_t next = 0;  // bit j + 1 for each j where the placeholder holds c
    for (std::size_t j = 0; j < name.size(); ++j) {
      if (name[j] == c) next |= 2u << j;
    }
    plain = ((plain | 1u) << 1) & next & ~whole;
    crossed = (crossed << 1) & next;
    return (crossed & whole) != 0;
  };
  for (char c : Text) {
    if (!IsMarker(c)) {
      if (feed(c)) return true;
      continue;
    }
    const int kind = c - kField;
    if (kind >= Step) {
      for (char p : kNames[kind]) {
        if (feed(p)) return true;
      }
      continue;
    }
    // An earlier step's value: each partial match may go on from any
    // position up to the next "#" of the placeholder.
    uint32_t from = plain | crossed;
    crossed = 0;
    for (std::size_t j = 1; j < name.size(); ++j) {
      if ((from & (1u << j)) == 0) continue;
      for (std::size_t k = j; k < name.size(); ++k) {
        crossed |= 1u << k;
        if (name[k] == '#') break;
      }
    }
    plain = 0;
  }
  return false;
}

void Compile(std::string_view Line, CompiledLine& C) {
  C.Usable = false;
  C.Text.clear();
  for (char c : Line) {
    if (IsMarker(c)) return;  // the line holds marker bytes itself
  }
  // Every occurrence in the line as stored, at every "###"; with no two
  // overlapping, each is found by its own step.
  std::size_t copied = 0;
  for (std::size_t at = Line.find("###"); at != std::string_view::npos;
       at = Line.find("###", at + 1)) {
    for (int k = 0; k < kSteps; ++k) {
      if (Line.compare(at, kNames[k].size(), kNames[k]) != 0) continue;
      if (at < copied) return;  // overlaps the occurrence before
      C.Text.append(Line.data() + copied, at - copied);
      C.Text += static_cast<char>(kField + k);
      copied = at + kNames[k].size();
      break;
    }
  }
  C.Text.append(Line.data() + copied, Line.size() - copied);

  // A match across a value lies in one run of "#", capital letters and
  // markers; only runs with a marker and a "#" or a second marker can hold
  // one. Ordinary lines have few such runs, and short ones.
  const std::string_view t(C.Text);
  for (std::size_t from = 0; from < t.size();) {
    if (!CanBeInPlaceholder(t[from])) {
      ++from;
      continue;
    }
    std::size_t end = from;
    int markers = 0;
    int kinds = 0;  // bit k: the run holds placeholder k
    bool hash = false;
    for (; end < t.size() && CanBeInPlaceholder(t[end]); ++end) {
      if (IsMarker(t[end])) {
        ++markers;
        kinds |= 1 << (t[end] - kField);
      }
      hash = hash || t[end] == '#';
    }
    if (markers > 1 || (markers == 1 && hash)) {
      const std::string_view run = t.substr(from, end - from);
      // Each step after the first one that put a value in.
      for (int step = 1; step < kSteps; ++step) {
        if ((kinds & ((1 << step) - 1)) != 0 && CanMatchAcrossValue(run, step)) return;
      }
    }
    from = end;
  }
  C.Usable = true;
}

void AppendCompiled(TextWriter& Out, const CompiledLine& C, const Repetition& R) {
  const char* p = C.Text.data();
  const char* const end = p + C.Text.size();
  while (p < end) {
    const char* literal = p;
    while (p < end && !IsMarker(*p)) ++p;
    Out.Put(literal, static_cast<std::size_t>(p - literal));
    if (p < end) AppendValue(Out, static_cast<Placeholder>(*p++), R);
  }
}

bool HasHash(std::string_view Text) {
  return Text.find('#') != std::string_view::npos;
}

// The forms of one field or where line (without its prefix) that its
// repetitions use. Where lines lose their first "WHERE" from the second
// repetition on, so they have two forms.
struct LineForms {
  std::string LaterLine;  // set for two forms only
  CompiledLine First;
  CompiledLine Rest;
};

void PrepareForms(const TFormatRec& F, std::string_view Line, bool TwoForms, LineForms& Out) {
  if (TwoForms) {
    Out.LaterLine.assign(Line.data(), Line.size());
    RemoveFirstWhere(Out.LaterLine);
  }
  // A "#" in a value could join the text around it into a placeholder.
  if (HasHash(F.TextQ) || HasHash(F.Dummy) || HasHash(F.FieldSep) || HasHash(F.WhereSep) ||
      HasHash(F.NullWrap)) {
    return;
  }
  for (const auto* map : {&F.TypeMap, &F.NullTypeMap}) {
    for (const auto& entry : *map) {
      if (HasHash(entry.second)) return;
    }
  }
  Compile(Line, Out.First);
  if (TwoForms) Compile(Out.LaterLine, Out.Rest);
}

SeparatorOn SeparatorFor(std::string_view Text, Pass ThePass);

// One line that a field or where line, or a block, writes for each of its
// fields: the line's text without its prefix and condition.
struct PlannedLine {
  std::string_view Text;
  SeparatorOn On = SeparatorOn::Nothing;
  const TLineCondition* Condition = nullptr;  // a block line's own, if any
  bool HasWhere = false;                      // its first "WHERE" goes from the second field on
  LineForms Forms;
  // For a condition with FIRST or LAST: the first and last of the fields
  // (positions among the block's) that meet its other terms.
  std::size_t FirstMet = 0;
  std::size_t LastMet = 0;
};

// The condition words of each entry of one list, made when a condition first
// needs them.
class EntryWords {
public:
  EntryWords(const std::vector<TFieldFacts>* Facts, std::size_t Count)
      : FFacts(Facts), FCount(Count) {}
  uint32_t Of(std::size_t Entry) {
    if (FWords.empty() && FCount > 0) {
      static const TFieldFacts kNoFacts;
      FWords.reserve(FCount);
      for (std::size_t i = 0; i < FCount; ++i) {
        const bool known = FFacts != nullptr && i < FFacts->size();
        FWords.push_back(ConditionWordsOf(known ? (*FFacts)[i] : kNoFacts));
      }
    }
    return FWords[Entry];
  }

private:
  const std::vector<TFieldFacts>* FFacts;
  std::size_t FCount;
  std::vector<uint32_t> FWords;
};

// The entries that Condition lets through, in list order: those that meet
// its fact terms, then of them those whose place meets its place terms.
void ChooseEntries(const TLineCondition& Condition, std::size_t Count, EntryWords& Words,
                   std::vector<std::size_t>& Chosen) {
  Chosen.clear();
  for (std::size_t i = 0; i < Count; ++i) {
    if (Condition.MatchesWords(Words.Of(i))) Chosen.push_back(i);
  }
  if (!Condition.HasPlaceTerms()) return;
  const std::size_t met = Chosen.size();
  std::size_t kept = 0;
  for (std::size_t j = 0; j < met; ++j) {
    if (Condition.MatchesPlace(j == 0, j + 1 == met)) Chosen[kept++] = Chosen[j];
  }
  Chosen.resize(kept);
}

// The repetitions of Lines (one field or where line, or the lines of a
// block) over the entries that Condition lets through (every entry without
// one), joined by CR LF, into Out. Returns how many lines it wrote. MayHash
// false says that no written name and no type name of Facts holds a "#".
std::size_t Expand(const TFormatRec& F, std::vector<PlannedLine>& Lines,
                   const TLineCondition* Condition, Pass ThePass,
                   const std::vector<std::string>& Entries,
                   const std::vector<std::string_view>& Written, ParamSource& Params,
                   const std::vector<TFieldFacts>* Facts, bool MayHash, EntryWords& Words,
                   std::string& Out, LineBuffers& S) {
  Out.clear();
  std::vector<std::size_t> chosen;
  if (Condition != nullptr) ChooseEntries(*Condition, Entries.size(), Words, chosen);
  const std::size_t n = Condition != nullptr ? chosen.size() : Entries.size();
  if (n == 0) return 0;
  auto entryAt = [&](std::size_t j) { return Condition != nullptr ? chosen[j] : j; };
  const std::string& separator = ThePass == Pass::Field ? F.FieldSep : F.WhereSep;
  for (PlannedLine& line : Lines) {
    PrepareForms(F, line.Text, ThePass == Pass::Where && n > 1, line.Forms);
    line.HasWhere =
        ThePass == Pass::Where && n > 1 && line.Forms.LaterLine.size() != line.Text.size();
    if (line.Condition == nullptr || !line.Condition->HasPlaceTerms()) continue;
    std::size_t met = 0;
    for (std::size_t j = 0; j < n; ++j) {
      if (!line.Condition->MatchesWords(Words.Of(entryAt(j)))) continue;
      if (met++ == 0) line.FirstMet = j;
      line.LastMet = j;
    }
  }
  LazyTypeMapping mapping(F);

  // What every repetition shares.
  Repetition r;
  r.Params = &Params;
  r.InWhere = ThePass == Pass::Where;
  r.Language = F.Language;
  r.Mapping = &mapping;
  r.TextQ = F.TextQ;
  r.Dummy = F.Dummy;
  r.Separator = separator;
  const bool field = ThePass == Pass::Field;
  TextWriter out(Out);
  std::size_t written = 0;
  for (std::size_t j = 0; j < n; ++j) {
    const std::size_t i = entryAt(j);
    const std::string& entry = Entries[i];
    r.Name = Written.empty() ? NameOf(entry) : Written[i];
    r.Entry = i;
    r.Facts = Facts != nullptr && i < Facts->size() ? &(*Facts)[i] : nullptr;
    r.Quote =
        !entry.empty() && entry.front() == '*' ? std::string_view(F.TextQ) : std::string_view();
    r.Number = j + 1;
    // Field lines separate every repetition but the last one, where lines
    // every one but the first.
    r.Separated = field ? j + 1 < n : j > 0;
    // From the second where field on, the first line that holds a "WHERE"
    // loses it.
    bool dropWhere = !field && j > 0;
    // Whether the values of this repetition may hold a "#".
    const bool hashes =
        MayHash && (HasHash(r.Name) || (r.Facts != nullptr && HasHash(r.Facts->TypeName)));

    for (PlannedLine& line : Lines) {
      if (line.Condition != nullptr) {
        if (!line.Condition->MatchesWords(Words.Of(i))) continue;
        if (line.Condition->HasPlaceTerms() &&
            !line.Condition->MatchesPlace(j == line.FirstMet, j == line.LastMet)) {
          continue;
        }
      }
      const bool on = F.AutoQuo && r.Separated;
      r.SeparatorAfterName = on && field && line.On == SeparatorOn::FieldName;
      r.SeparatorBeforeName = on && !field && line.On == SeparatorOn::FieldName;
      r.SeparatorAfterDummy = on && field && line.On == SeparatorOn::DummyText;
      r.SeparatorBeforeDummy = on && !field && line.On == SeparatorOn::DummyText;

      const bool later = dropWhere && line.HasWhere;
      if (later) dropWhere = false;
      const CompiledLine& compiled = later ? line.Forms.Rest : line.Forms.First;
      if (written++ > 0) out.LineEnd();
      if (compiled.Usable && !hashes) {
        AppendCompiled(out, compiled, r);
      } else {
        AppendStepByStep(out, later ? std::string_view(line.Forms.LaterLine) : line.Text, r, S);
      }
    }
  }
  return written;
}

SeparatorOn SeparatorFor(std::string_view Text, Pass ThePass) {
  const bool hasField = Contains(Text, "###FIELD#");
  const bool hasDummy = Contains(Text, "###DUMMY#");
  if (hasField && hasDummy) {
    return ThePass == Pass::Field ? SeparatorOn::DummyText : SeparatorOn::FieldName;
  }
  if (hasField) return SeparatorOn::FieldName;
  if (hasDummy) return SeparatorOn::DummyText;
  return SeparatorOn::Nothing;
}

// Writes Line and a CR LF to Out without the blanks and tabs before each CR
// LF of them ("#TRIMEND=ON"), a part between line ends at a time. A lone CR
// stays, with what is before it.
void PutTrimmedLine(TextWriter& Out, std::string_view Line) {
  const char* const data = Line.data();
  const std::size_t size = Line.size();
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  std::size_t from = 0;
  for (;;) {
    const void* found = from < size ? std::memchr(data + from, '\r', size - from) : nullptr;
    if (found == nullptr) {
      std::size_t keep = size;
      while (keep > from && blank(data[keep - 1])) --keep;
      Out.Put(data + from, keep - from);
      Out.LineEnd();
      return;
    }
    const std::size_t end = static_cast<std::size_t>(static_cast<const char*>(found) - data);
    // A CR at the end of Line comes before the CR of its own line end.
    if (end + 1 < size && data[end + 1] == '\n') {
      std::size_t keep = end;
      while (keep > from && blank(data[keep - 1])) --keep;
      Out.Put(data + from, keep - from);
      Out.LineEnd();
      from = end + 2;
    } else {
      Out.Put(data + from, end + 1 - from);
      from = end + 1;
    }
  }
}

}  // namespace

bool UsesKeyFacts(const TFormatRec& F) {
  constexpr uint32_t kKey = uint32_t{1} << static_cast<int>(TConditionWord::Key);
  for (int32_t k = 0; k < F.LineCount; ++k) {
    const std::string_view line = F.Lines[k];
    if (Contains(line, "###KEY#")) return true;
    std::string_view rest = line;
    bool where = false;
    if (IsBlockConditionLine(rest)) {
      rest.remove_prefix(2);
    } else if (const std::size_t prefix = RepeatedLinePrefix(rest, where)) {
      rest.remove_prefix(prefix);
    } else {
      continue;
    }
    const TConditionText condition = ReadCondition(rest);
    if (condition.Is != TConditionText::Good) continue;
    for (const TLineCondition::TTerm& term : condition.Condition.Terms()) {
      if ((term.Words & kKey) != 0) return true;
    }
  }
  return false;
}

bool ExpandsStepByStep(const TFormatRec& F, const std::string& Line) {
  std::string_view rest(Line);
  bool whereLine = false;
  const std::size_t prefix = RepeatedLinePrefix(rest, whereLine);
  if (prefix == 0) return false;
  rest.remove_prefix(prefix);
  const TConditionText condition = ReadCondition(rest);
  if (condition.Is == TConditionText::Good) rest.remove_prefix(condition.Length);
  LineForms forms;
  PrepareForms(F, rest, whereLine, forms);
  return !forms.First.Usable || (whereLine && !forms.Rest.Usable);
}

int32_t ParseFormatLine(const std::string& Line, std::string& Key, std::string& Value) {
  Key.clear();
  Value.clear();
  if (Line.size() >= 2 && Line[0] == '#' && Line[1] == '#') return 2;
  if (Line.empty() || Line[0] != '#') return -1;
  const std::string::size_type equals = Line.find('=');
  if (equals == std::string::npos) return -1;
  const std::string_view whole(Line);
  const std::string_view name = TrimTemplateEnd(TrimTemplateStart(whole.substr(0, equals)));
  Key.assign(name.data(), name.size());
  Key = platform::AsciiUppercase(std::move(Key));
  const std::string_view value = TrimTemplateStart(whole.substr(equals + 1));
  Value.assign(value.data(), value.size());
  return 1;
}

namespace {

// A template larger than this has its title read from this much of its start.
constexpr std::size_t kTitleBytes = 4096;

// The message of a template whose body lines did not all fit.
std::string DroppedMessage(const std::string& ShownName, int64_t Dropped) {
  return Localized("%1: 本文が1024行を超えたため、1025行目以降の%2行は読み込みませんでした。",
                   {ShownName, std::to_string(Dropped)});
}

// The title that the #TITLE lines of the raw bytes of a template's start give
// (the last one counts), converted on its own as a whole file would be;
// empty when there is none.
std::string TitleOf(std::string_view Text) {
  platform::TemplateLineReader reader(Text);
  std::string_view view;
  std::string line;
  std::string key;
  std::string value;
  std::string title;
  while (reader.Next(view)) {
    if (view.size() < 2 || view[0] != '#' || view[1] == '#') continue;
    line.assign(view.data(), view.size());
    if (ParseFormatLine(line, key, value) == 1 && key == "#TITLE") title = value;
  }
  return platform::FileTextToUtf8(std::move(title));
}

}  // namespace

// What a caller of LoadFormatTableReporting is told of each template.
struct TFormatCatalogue::TReports {
  std::function<void(int32_t ListIndex, const std::string& Text)> Dropped;
  std::function<void(int32_t ListIndex, const platform::FileReadError& Error)> Unreadable;
};

// Loads the "*.txt" of FolderPath as LoadFormatTable does; with TitlesFirst a
// template larger than kTitleBytes gets only its title, from its start, and
// is left pending for LoadPendingBodies. With Reports, each template's
// troubles go there, as LoadFormatTableReporting tells.
void TFormatCatalogue::Load(const std::string& FolderPath,
                            const std::function<int32_t(const std::string& Title)>& AddEntry,
                            const std::function<void(const std::string& Text)>& ShowMessage,
                            bool TitlesFirst, const TReports* Reports) {
  // Records that an earlier load filled and this one does not reach are
  // emptied, also when a template error ends the load.
  struct EmptyUnused {
    TFormatCatalogue& catalogue;
    int32_t previousCount;
    ~EmptyUnused() {
      for (int32_t k = FormatCount; k < previousCount && k < kMaxFormats; ++k) {
        catalogue.EmptyRecord(k);
      }
    }
  } emptyUnused{*this, FormatCount};

  FPendingFolder.clear();
  FPending.clear();
  std::vector<std::string> names;
  // The names of the formats registered, also when a template ends the load.
  struct KeepNames {
    std::vector<std::string>& names;
    std::vector<std::string>& files;
    ~KeepNames() {
      names.resize(std::min(names.size(), static_cast<std::size_t>(FormatCount)));
      files = std::move(names);
    }
  } keepNames{names, FFiles};
  // An empty path names no folder (not the working folder).
  if (!FolderPath.empty()) ListFiles(FolderPath + "*.txt", &names);
  FormatCount = 0;
  if (names.empty()) return;
  platform::SortNames(names);

  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i >= static_cast<std::size_t>(kMaxFormats)) {
      ShowMessage(Localized("フォーマットテキストは256個までです。すんません。"));
      break;
    }
    const std::string& name = names[i];
    TFormatRec& r = FormatTable[FormatCount];
    ReleaseText(FormatCount);
    ResetRecord(r);  // the record about to be read
    // The record may be half filled when reading fails; it is not counted.
    emptyUnused.previousCount = std::max(emptyUnused.previousCount, FormatCount + 1);
    int64_t dropped = 0;
    bool pending = false;
    std::optional<platform::FileReadError> unreadable;
    if (Reports != nullptr) {
      try {
        dropped = Read(FolderPath + name, FormatCount);
      } catch (const platform::FileReadError& error) {
        unreadable = error;
        ReleaseText(FormatCount);
        ResetRecord(r);
      }
    } else if (TitlesFirst) {
      platform::TemplateStart start = platform::ReadTemplateStart(FolderPath + name, kTitleBytes);
      if (start.Whole) {
        dropped = Keep(std::move(start.Text), FormatCount);
      } else {
        r.Title = TitleOf(start.Text);
        pending = true;
      }
    } else {
      dropped = Read(FolderPath + name, FormatCount);
    }
    // File names are shown as UTF-8 even when they came from the original
    // platform in code page 932.
    const std::string shownName = platform::FileTextToUtf8(name);
    if (r.Title.empty()) r.Title = shownName;
    r.ListIndex = AddEntry(r.Title);
    ++FormatCount;
    FPending.push_back(pending);
    if (unreadable) Reports->Unreadable(r.ListIndex, *unreadable);
    if (dropped > 0 && Reports != nullptr) {
      Reports->Dropped(r.ListIndex, DroppedMessage(shownName, dropped));
    } else if (dropped > 0) {
      ShowMessage(DroppedMessage(shownName, dropped));
    }
  }
  if (std::find(FPending.begin(), FPending.end(), true) != FPending.end()) {
    FPendingFolder = FolderPath;
  } else {
    FPending.clear();
  }
}

void LoadFormatTable(const std::string& FolderPath,
                     const std::function<int32_t(const std::string& Title)>& AddEntry,
                     const std::function<void(const std::string& Text)>& ShowMessage) {
  FormatCatalogue.Load(FolderPath, AddEntry, ShowMessage, false, nullptr);
}

void LoadFormatTableReporting(
    const std::string& FolderPath, const std::function<int32_t(const std::string& Title)>& AddEntry,
    const std::function<void(const std::string& Text)>& ShowMessage,
    const std::function<void(int32_t ListIndex, const std::string& Text)>& Dropped,
    const std::function<void(int32_t ListIndex, const platform::FileReadError& Error)>&
        Unreadable) {
  const TFormatCatalogue::TReports reports{Dropped, Unreadable};
  FormatCatalogue.Load(FolderPath, AddEntry, ShowMessage, false, &reports);
}

void LoadFormatTitles(const std::string& FolderPath,
                      const std::function<int32_t(const std::string& Title)>& AddEntry,
                      const std::function<void(const std::string& Text)>& ShowMessage) {
  FormatCatalogue.Load(FolderPath, AddEntry, ShowMessage, true, nullptr);
}

bool FormatBodiesPending() {
  return FormatCatalogue.BodiesPending();
}

void LoadPendingFormatBodies(
    const std::function<void(int32_t ListIndex, const std::string& Title)>& Retitle,
    const std::function<void(int32_t Count)>& KeepEntries,
    const std::function<void(const std::string& Text)>& ShowMessage) {
  FormatCatalogue.LoadPendingBodies(Retitle, KeepEntries, ShowMessage);
}

void TFormatCatalogue::LoadPendingBodies(
    const std::function<void(int32_t ListIndex, const std::string& Title)>& Retitle,
    const std::function<void(int32_t Count)>& KeepEntries,
    const std::function<void(const std::string& Text)>& ShowMessage) {
  // Taken first: whatever happens below, nothing is pending after it.
  const std::string folder = std::move(FPendingFolder);
  const std::vector<bool> pending = std::move(FPending);
  FPendingFolder.clear();
  FPending.clear();
  const int32_t count = std::min(FormatCount, static_cast<int32_t>(pending.size()));
  for (int32_t k = 0; k < count; ++k) {
    if (!pending[static_cast<std::size_t>(k)]) continue;
    TFormatRec& r = FormatTable[k];
    const int32_t listIndex = r.ListIndex;
    const std::string shownTitle = r.Title;
    const std::string name = FFiles.at(static_cast<std::size_t>(k));
    ReleaseText(k);
    ResetRecord(r);
    int64_t dropped = 0;
    try {
      dropped = Read(folder + name, k);
    } catch (...) {
      // As a load that fails at this template: the ones before it stay.
      const int32_t loaded = FormatCount;
      FormatCount = k;
      for (int32_t e = k; e < loaded; ++e) EmptyRecord(e);
      FFiles.resize(static_cast<std::size_t>(k));
      KeepEntries(k);
      throw;
    }
    const std::string shownName = platform::FileTextToUtf8(name);
    if (r.Title.empty()) r.Title = shownName;
    r.ListIndex = listIndex;
    if (r.Title != shownTitle) Retitle(listIndex, r.Title);
    if (dropped > 0) ShowMessage(DroppedMessage(shownName, dropped));
  }
}

namespace {

// Whether WrittenName would give Name itself.
bool WrittenAsItStands(const TFormatRec& F, const TNameRules& Names, std::string_view Name) {
  if (F.NameQuote == TNameQuote::Always) return false;
  if (F.NameQuote == TNameQuote::On && Names.NeedsQuotes(Name)) return false;
  if (F.NameEscape == TNameEscape::Backslash &&
      Name.find_first_of("\\\"") != std::string_view::npos) {
    return false;
  }
  return !(F.NameEscape == TNameEscape::Double && Name.find('"') != std::string_view::npos);
}

}  // namespace

std::string MappedType(const TFormatRec& F, const TFieldFacts& Facts) {
  bool wrapped = false;
  const std::string* found = MappedTypeOf(F, Facts, wrapped);
  if (found == nullptr) return std::string();
  return wrapped ? WrappedType(F.NullWrap, *found) : *found;
}

std::string WrittenName(const TFormatRec& F, const TNameRules& Names, const std::string& Name) {
  const bool quote = F.NameQuote == TNameQuote::Always ||
                     (F.NameQuote == TNameQuote::On && Names.NeedsQuotes(Name));
  const std::string quoted = quote ? Names.Quoted(Name) : Name;
  if (F.NameEscape == TNameEscape::Off) return quoted;
  std::string out;
  out.reserve(quoted.size() + 4);
  for (char c : quoted) {
    if (F.NameEscape == TNameEscape::Backslash && (c == '\\' || c == '"')) out += '\\';
    if (F.NameEscape == TNameEscape::Double && c == '"') out += '"';
    out += c;
  }
  return out;
}

namespace {

// The written names of Entries, for a format that quotes or escapes names: a
// name written as it stands points into the cache's copy of its entry, the
// others into the cache's storage.
const std::vector<std::string_view>& WrittenNames(const TFormatRec& F, const TNameRules& Names,
                                                  const std::vector<std::string>& Entries,
                                                  WrittenCache& C) {
  if (C.Valid && C.Quote == F.NameQuote && C.Escape == F.NameEscape && C.Rules == Names &&
      C.Entries == Entries) {
    return C.Names;
  }
  C.Valid = false;
  C.Quote = F.NameQuote;
  C.Escape = F.NameEscape;
  C.Rules = Names;
  C.Entries = Entries;
  C.AnyHash = false;
  C.Storage.clear();
  C.Storage.reserve(C.Entries.size());  // never moves while the views point in
  C.Names.clear();
  C.Names.reserve(C.Entries.size());
  for (const std::string& entry : C.Entries) {
    const std::string_view name = NameOf(entry);
    if (WrittenAsItStands(F, Names, name)) {
      C.Names.push_back(name);
    } else {
      C.Storage.push_back(WrittenName(F, Names, std::string(name)));
      C.Names.push_back(C.Storage.back());
    }
    C.AnyHash = C.AnyHash || C.Names.back().find('#') != std::string_view::npos;
  }
  C.Valid = true;
  return C.Names;
}

// The inputs of one expansion, as references: those of a TRunInputs, or the
// lists of the six-argument MakeSource.
struct InputsView {
  const std::vector<std::string>& OutputFields;
  const std::vector<std::string>& WhereFields;
  const std::vector<TFieldFacts>& OutputFacts;
  const std::vector<TFieldFacts>& WhereFacts;
  const std::string& DatabaseName;
  const std::string& TableName;
  const std::string& SchemaName;     // empty: TableName is the table's own name
  const std::string& BareTableName;  // with a SchemaName
  const TNameRules& Names;
};

InputsView ViewOf(const TRunInputs& Inputs) {
  return {Inputs.OutputFields, Inputs.WhereFields,   Inputs.OutputFacts,
          Inputs.WhereFacts,   Inputs.DatabaseName,  Inputs.TableName,
          Inputs.SchemaName,   Inputs.BareTableName, Inputs.Names};
}

// The last loaded record whose ListIndex is ListIndex, or nullptr.
const TFormatRec* FormatAt(int32_t ListIndex) {
  const TFormatRec* found = nullptr;
  for (int32_t p = 0; p < FormatCount; ++p) {
    if (FormatTable[p].ListIndex == ListIndex) found = &FormatTable[p];
  }
  return found;
}

void ExpandInto(const TFormatRec& F, const InputsView& In, std::string& SourceText,
                TExpansionScratch& Scratch);

}  // namespace

void MakeSource(const std::vector<std::string>& OutputFields,
                const std::vector<std::string>& WhereFields, const std::string& DatabaseName,
                const std::string& TableName, int32_t ListIndex, std::string& SourceText) {
  const TFormatRec* found = FormatAt(ListIndex);
  if (found == nullptr) return;
  static const std::vector<TFieldFacts> kNoFacts;
  static const std::string kNoSchema;
  TExpansionScratch scratch;
  ExpandInto(*found,
             {OutputFields, WhereFields, kNoFacts, kNoFacts, DatabaseName, TableName, kNoSchema,
              TableName, StandardNameRules()},
             SourceText, scratch);
}

void MakeSource(const TRunInputs& Inputs, int32_t ListIndex, std::string& SourceText) {
  const TFormatRec* found = FormatAt(ListIndex);
  if (found == nullptr) return;
  TExpansionScratch scratch;
  ExpandInto(*found, ViewOf(Inputs), SourceText, scratch);
}

void MakeSource(const TRunInputs& Inputs, int32_t ListIndex, std::string& SourceText,
                TExpansionScratch& Scratch) {
  const TFormatRec* found = FormatAt(ListIndex);
  if (found == nullptr) return;
  ExpandInto(*found, ViewOf(Inputs), SourceText, Scratch);
}

int64_t ReadFormatText(std::string_view Text, const std::string& FileName, TFormatRec& Record) {
  // The lines past the count are empty (they were emptied by the read before,
  // or never used); the lines of the last text past the new count are emptied.
  int32_t shown = Record.LineCount;
  ResetRecord(Record);
  const int64_t dropped = ParseTemplateText(Text, Record, shown);
  if (Record.Title.empty()) Record.Title = platform::FileTextToUtf8(FileName);
  return dropped;
}

void ExpandFormat(const TFormatRec& F, const TRunInputs& Inputs, std::string& SourceText,
                  TExpansionScratch& Scratch) {
  ExpandInto(F, ViewOf(Inputs), SourceText, Scratch);
}

namespace {

void ExpandInto(const TFormatRec& F, const InputsView& In, std::string& SourceText,
                TExpansionScratch& Scratch) {
  const std::vector<std::string>& OutputFields = In.OutputFields;
  const std::vector<std::string>& WhereFields = In.WhereFields;
  const std::vector<TFieldFacts>& OutputFacts = In.OutputFacts;
  const std::vector<TFieldFacts>& WhereFacts = In.WhereFacts;
  const TNameRules& Names = In.Names;
  TFormatRec& W = Scratch.WorkRecord();

  // A format without the name settings and "###PARAM#" shows the names as
  // they stand.
  static const std::vector<std::string_view> kAsTheyStand;
  const std::vector<std::string_view>* outputNames = &kAsTheyStand;
  const std::vector<std::string_view>* whereNames = &kAsTheyStand;
  const bool writesNames = F.NameQuote != TNameQuote::Off || F.NameEscape != TNameEscape::Off;
  // Each list's names are written when a line first repeats over it.
  bool outputWritten = !writesNames;
  bool whereWritten = !writesNames;
  // Whether a name as written or a type name of each list may hold a "#",
  // found out when a line first repeats over it.
  std::optional<bool> outputHash;
  std::optional<bool> whereHash;
  const auto mayHash = [&](std::optional<bool>& Known, const WrittenCache* Cache,
                           const std::vector<std::string>& Entries,
                           const std::vector<TFieldFacts>& Facts) {
    if (!Known) {
      bool any = Cache != nullptr ? Cache->AnyHash
                                  : std::any_of(Entries.begin(), Entries.end(),
                                                [](const std::string& E) { return HasHash(E); });
      for (std::size_t i = 0; !any && i < Facts.size() && i < Entries.size(); ++i) {
        any = HasHash(Facts[i].TypeName);
      }
      Known = any;
    }
    return *Known;
  };
  ParamSource params(F, OutputFields, WhereFields, Scratch);
  // "###TABLE#": the name as listed, written as a name; where the format
  // quotes names, each part of "schema.table" is. "###SCHEMA#" is written as
  // a name too; "###TABLENAME#" never is.
  const bool qualified = !In.SchemaName.empty();
  const std::string& bareTable = qualified ? In.BareTableName : In.TableName;
  const std::string schema =
      writesNames && qualified ? WrittenName(F, Names, In.SchemaName) : In.SchemaName;
  const bool byParts = qualified && F.NameQuote != TNameQuote::Off;
  const std::string table = !writesNames ? In.TableName
                            : byParts    ? schema + "." + WrittenName(F, Names, In.BareTableName)
                                         : WrittenName(F, Names, In.TableName);

  LineBuffers scratch;
  EntryWords outputWords(OutputFacts.empty() ? nullptr : &OutputFacts, OutputFields.size());
  EntryWords whereWords(WhereFacts.empty() ? nullptr : &WhereFacts, WhereFields.size());
  std::vector<PlannedLine> planned;
  std::vector<TConditionText> innerConditions;
  // Lines that write nothing: those of a block but its first, and a
  // conditional line or block that writes no line.
  std::vector<bool> silent(static_cast<std::size_t>(F.LineCount), false);
  W.LineCount = F.LineCount;
  for (int32_t k = 0; k < F.LineCount; ++k) {
    const std::string_view stored = F.Lines[k];
    std::string_view rest(stored);
    bool whereLine = false;
    const std::size_t prefix = RepeatedLinePrefix(rest, whereLine);
    if (prefix == 0) {
      W.Lines[k] = stored;
      continue;
    }
    rest.remove_prefix(prefix);
    // A where expansion replaces a field expansion of the same line, so
    // only the where expansion is built.
    const Pass pass = whereLine ? Pass::Where : Pass::Field;
    const TConditionText condition = ReadCondition(rest);
    const bool conditional = condition.Is == TConditionText::Good;
    if (conditional) rest.remove_prefix(condition.Length);
    const bool block = OpensBlock(rest);

    planned.clear();
    const int32_t first = k;
    if (block) {
      // The block's lines up to "##}", a field or where line, or the end.
      innerConditions.clear();
      int32_t end = k + 1;
      while (end < F.LineCount) {
        const std::string_view line = F.Lines[end];
        bool where = false;
        if (ClosesBlock(line) || RepeatedLinePrefix(line, where) > 0) break;
        ++end;
      }
      innerConditions.reserve(static_cast<std::size_t>(end - k));
      for (int32_t m = k + 1; m < end; ++m) {
        std::string_view line = F.Lines[m];
        innerConditions.push_back(IsBlockConditionLine(line) ? ReadCondition(line.substr(2))
                                                             : TConditionText{});
        const TConditionText& inner = innerConditions.back();
        PlannedLine p;
        if (inner.Is == TConditionText::Good) {
          line.remove_prefix(2 + inner.Length);
          p.Condition = &inner.Condition;
        }
        p.Text = line;
        p.On = SeparatorFor(line, pass);
        planned.push_back(std::move(p));
      }
      const bool closed = end < F.LineCount && ClosesBlock(F.Lines[end]);
      k = closed ? end : end - 1;
    } else {
      PlannedLine p;
      p.Text = rest;
      p.On = SeparatorFor(rest, pass);
      planned.push_back(std::move(p));
    }

    std::size_t lines = 0;
    std::string& out = W.Lines[first].Own();
    if (whereLine) {
      if (!whereWritten) {
        whereNames = &WrittenNames(F, Names, WhereFields, Scratch.Kept().WhereNames);
        whereWritten = true;
      }
      const bool hashes = mayHash(whereHash, writesNames ? &Scratch.Kept().WhereNames : nullptr,
                                  WhereFields, WhereFacts);
      lines = Expand(F, planned, conditional ? &condition.Condition : nullptr, pass, WhereFields,
                     *whereNames, params, WhereFacts.empty() ? nullptr : &WhereFacts, hashes,
                     whereWords, out, scratch);
    } else {
      if (!outputWritten) {
        outputNames = &WrittenNames(F, Names, OutputFields, Scratch.Kept().OutputNames);
        outputWritten = true;
      }
      const bool hashes = mayHash(outputHash, writesNames ? &Scratch.Kept().OutputNames : nullptr,
                                  OutputFields, OutputFacts);
      lines = Expand(F, planned, conditional ? &condition.Condition : nullptr, pass, OutputFields,
                     *outputNames, params, OutputFacts.empty() ? nullptr : &OutputFacts, hashes,
                     outputWords, out, scratch);
    }
    // A plain field or where line over no fields still writes its empty line.
    if (lines == 0 && (conditional || block)) silent[static_cast<std::size_t>(first)] = true;
    for (int32_t m = first + 1; m <= k; ++m) {
      W.Lines[m].clear();
      silent[static_cast<std::size_t>(m)] = true;
    }
  }

  // The text is written into the scratch's buffer, which then trades places
  // with SourceText, so that a run's expansions reuse their buffers.
  std::string& text = Scratch.Kept().Text;
  text.clear();
  std::size_t size = sizeof kClosingLine;
  for (int32_t k = 0; k < W.LineCount; ++k) size += W.Lines[k].size() + 2;
  text.reserve(size + size / 8);
  {
    TextWriter writer(text);
    std::string line;
    for (int32_t k = 0; k < W.LineCount; ++k) {
      if (silent[static_cast<std::size_t>(k)]) continue;
      std::string_view expanded = W.Lines[k];
      // Without a line placeholder no replacement can bring one in.
      if (HasLinePlaceholder(expanded)) {
        line = expanded;
        if (line.find(kTableCamelPlaceholder) != std::string::npos) {
          ReplaceAll(line, kTableCamelPlaceholder, CamelCase(bareTable, F.Language), scratch.spare);
        }
        if (line.find(kTablePascalPlaceholder) != std::string::npos) {
          ReplaceAll(line, kTablePascalPlaceholder, PascalCase(bareTable, F.Language),
                     scratch.spare);
        }
        ReplaceAll(line, kSchemaPlaceholder, schema, scratch.spare);
        ReplaceAll(line, kTableNamePlaceholder, bareTable, scratch.spare);
        ReplaceAll(line, kTablePlaceholder, table, scratch.spare);
        ReplaceAll(line, kDatabasePlaceholder, In.DatabaseName, scratch.spare);
        expanded = line;
      }
      if (F.TrimEnd) {
        PutTrimmedLine(writer, expanded);
      } else {
        writer += expanded;
        writer.LineEnd();
      }
    }
    // The closing line has no blank before its line end.
    writer += kClosingLine;
  }
  SourceText.swap(text);
}

}  // namespace

const std::vector<std::string>& LoadedFormatFiles() {
  return FormatCatalogue.Files();
}

std::vector<std::string> FormatFileNames(const std::string& FolderPath) {
  std::vector<std::string> names;
  if (!FolderPath.empty()) ListFiles(FolderPath + "*.txt", &names);
  platform::SortNames(names);
  for (std::string& name : names) name = platform::FileTextToUtf8(name);
  return names;
}
