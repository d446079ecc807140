// SPDX-License-Identifier: Apache-2.0
#include "ParameterNames.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <utility>

#include "NameCharacters.h"
#include "StringRules.h"

namespace {

// Keywords and reserved literals of each language, sorted. C++ takes Qt's
// macros that stand where a name would (signals, slots, emit, foreach,
// forever) as well, since its snippets use Qt.
constexpr std::string_view kCppKeywords[] = {
    "alignas",   "alignof",   "and",           "and_eq",       "asm",       "auto",
    "bitand",    "bitor",     "bool",          "break",        "case",      "catch",
    "char",      "char16_t",  "char32_t",      "char8_t",      "class",     "co_await",
    "co_return", "co_yield",  "compl",         "concept",      "const",     "const_cast",
    "consteval", "constexpr", "constinit",     "continue",     "decltype",  "default",
    "delete",    "do",        "double",        "dynamic_cast", "else",      "emit",
    "enum",      "explicit",  "export",        "extern",       "false",     "float",
    "for",       "foreach",   "forever",       "friend",       "goto",      "if",
    "inline",    "int",       "long",          "mutable",      "namespace", "new",
    "noexcept",  "not",       "not_eq",        "nullptr",      "operator",  "or",
    "or_eq",     "private",   "protected",     "public",       "register",  "reinterpret_cast",
    "requires",  "return",    "short",         "signals",      "signed",    "sizeof",
    "slots",     "static",    "static_assert", "static_cast",  "struct",    "switch",
    "template",  "this",      "thread_local",  "throw",        "true",      "try",
    "typedef",   "typeid",    "typename",      "union",        "unsigned",  "using",
    "virtual",   "void",      "volatile",      "wchar_t",      "while",     "xor",
    "xor_eq",
};
constexpr std::string_view kJavaKeywords[] = {
    "_",       "abstract",  "assert",       "boolean",  "break",      "byte",    "case",
    "catch",   "char",      "class",        "const",    "continue",   "default", "do",
    "double",  "else",      "enum",         "extends",  "false",      "final",   "finally",
    "float",   "for",       "goto",         "if",       "implements", "import",  "instanceof",
    "int",     "interface", "long",         "native",   "new",        "null",    "package",
    "private", "protected", "public",       "return",   "short",      "static",  "strictfp",
    "super",   "switch",    "synchronized", "this",     "throw",      "throws",  "transient",
    "true",    "try",       "void",         "volatile", "while",
};
constexpr std::string_view kPythonKeywords[] = {
    "False", "None",     "True",  "and",    "as",   "assert", "async",  "await",    "break",
    "class", "continue", "def",   "del",    "elif", "else",   "except", "finally",  "for",
    "from",  "global",   "if",    "import", "in",   "is",     "lambda", "nonlocal", "not",
    "or",    "pass",     "raise", "return", "try",  "while",  "with",   "yield",
};
constexpr std::string_view kCSharpKeywords[] = {
    "abstract", "as",         "base",    "bool",     "break",     "byte",     "case",
    "catch",    "char",       "checked", "class",    "const",     "continue", "decimal",
    "default",  "delegate",   "do",      "double",   "else",      "enum",     "event",
    "explicit", "extern",     "false",   "finally",  "fixed",     "float",    "for",
    "foreach",  "goto",       "if",      "implicit", "in",        "int",      "interface",
    "internal", "is",         "lock",    "long",     "namespace", "new",      "null",
    "object",   "operator",   "out",     "override", "params",    "private",  "protected",
    "public",   "readonly",   "ref",     "return",   "sbyte",     "sealed",   "short",
    "sizeof",   "stackalloc", "static",  "string",   "struct",    "switch",   "this",
    "throw",    "true",       "try",     "typeof",   "uint",      "ulong",    "unchecked",
    "unsafe",   "ushort",     "using",   "virtual",  "void",      "volatile", "while",
};

// Go's 25 keywords.
constexpr std::string_view kGoKeywords[] = {
    "break",  "case",        "chan", "const",   "continue", "default", "defer",
    "else",   "fallthrough", "for",  "func",    "go",       "goto",    "if",
    "import", "interface",   "map",  "package", "range",    "return",  "select",
    "struct", "switch",      "type", "var",
};
// The reserved words of JavaScript, which TypeScript keeps, with those of
// strict code (a module or a class is strict), and "arguments" and "eval",
// which strict code cannot declare.
constexpr std::string_view kTypeScriptKeywords[] = {
    "arguments", "await",      "break",   "case",    "catch",      "class",     "const",
    "continue",  "debugger",   "default", "delete",  "do",         "else",      "enum",
    "eval",      "export",     "extends", "false",   "finally",    "for",       "function",
    "if",        "implements", "import",  "in",      "instanceof", "interface", "let",
    "new",       "null",       "package", "private", "protected",  "public",    "return",
    "static",    "super",      "switch",  "this",    "throw",      "true",      "try",
    "typeof",    "var",        "void",    "while",   "with",       "yield",
};
// Kotlin's hard keywords, the ones no name can be.
constexpr std::string_view kKotlinKeywords[] = {
    "as",     "break",     "class",  "continue", "do",        "else",  "false",
    "for",    "fun",       "if",     "in",       "interface", "is",    "null",
    "object", "package",   "return", "super",    "this",      "throw", "true",
    "try",    "typealias", "typeof", "val",      "var",       "when",  "while",
};
// Rust's strict and reserved keywords of every edition (2018: async, await,
// dyn, try; 2024: gen), and "_", which is no name either.
constexpr std::string_view kRustKeywords[] = {
    "Self",   "_",        "abstract", "as",     "async",   "await",    "become", "box",    "break",
    "const",  "continue", "crate",    "do",     "dyn",     "else",     "enum",   "extern", "false",
    "final",  "fn",       "for",      "gen",    "if",      "impl",     "in",     "let",    "loop",
    "macro",  "match",    "mod",      "move",   "mut",     "override", "priv",   "pub",    "ref",
    "return", "self",     "static",   "struct", "super",   "trait",    "true",   "try",    "type",
    "typeof", "unsafe",   "unsized",  "use",    "virtual", "where",    "while",  "yield",
};

// Whether Words is sorted, as the binary search needs.
template <std::size_t N>
constexpr bool Sorted(const std::string_view (&Words)[N]) {
  for (std::size_t i = 1; i < N; ++i) {
    if (!(Words[i - 1] < Words[i])) return false;
  }
  return true;
}
static_assert(Sorted(kCppKeywords) && Sorted(kJavaKeywords) && Sorted(kPythonKeywords) &&
                  Sorted(kCSharpKeywords) && Sorted(kGoKeywords) && Sorted(kTypeScriptKeywords) &&
                  Sorted(kKotlinKeywords) && Sorted(kRustKeywords),
              "each list sorted");

template <std::size_t N>
bool Holds(const std::string_view (&Words)[N], std::string_view Name) {
  return std::binary_search(std::begin(Words), std::end(Words), Name);
}

bool IsAsciiWordCharacter(char C) {
  return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') || (C >= '0' && C <= '9') || C == '_';
}

// Name as a parameter name, before names are told apart.
std::string Sanitized(std::string_view Name, TCodeLanguage Language) {
  std::string out;
  out.reserve(Name.size() + 1);
  const auto* bytes = reinterpret_cast<const uint8_t*>(Name.data());
  const int32_t length = static_cast<int32_t>(Name.size());
  bool first = true;
  for (int32_t at = 0; at < length;) {
    const int32_t start = at;
    UChar32 code = 0;
    U8_NEXT(bytes, at, length, code);
    if (IsNameCharacter(code)) {
      if (first && CannotBeginAName(code)) out += '_';
      out.append(Name.data() + start, static_cast<std::size_t>(at - start));
    } else {
      out += '_';
    }
    first = false;
  }
  if (out.empty()) out = "_";
  if (IsLanguageKeyword(Language, out)) out += '_';
  return out;
}

// Whether Name is a parameter name as it stands: the common case of ASCII
// letters, digits and "_" is decided without building anything.
bool KeepsItsName(std::string_view Name, TCodeLanguage Language) {
  if (Name.empty() || (Name.front() >= '0' && Name.front() <= '9')) return false;
  bool ascii = true;
  for (char c : Name) {
    if (static_cast<unsigned char>(c) >= 0x80) {
      ascii = false;
    } else if (!IsAsciiWordCharacter(c)) {
      return false;
    }
  }
  if (!ascii) return Sanitized(Name, Language) == Name;
  return !IsLanguageKeyword(Language, Name);
}

// The code point at At in Text, case folded as Unicode folds it (simple
// folding, one code point for one), and At moved past it. ASCII needs no
// table; a malformed byte stands for itself.
int32_t NextFolded(std::string_view Text, int32_t& At) {
  const auto c = static_cast<unsigned char>(Text[static_cast<std::size_t>(At)]);
  if (c < 0x80) {
    ++At;
    return platform::AsciiLower(static_cast<char>(c));
  }
  const auto* bytes = reinterpret_cast<const uint8_t*>(Text.data());
  const int32_t start = At;
  UChar32 code = 0;
  U8_NEXT(bytes, At, static_cast<int32_t>(Text.size()), code);
  if (code < 0) return -1 - static_cast<int32_t>(bytes[start]);
  return static_cast<int32_t>(u_foldCase(code, U_FOLD_CASE_DEFAULT));
}

std::size_t FoldedHash(std::string_view Text) {
  std::size_t hash = 1469598103934665603ull;
  for (int32_t at = 0; at < static_cast<int32_t>(Text.size());) {
    hash = (hash ^ static_cast<uint32_t>(NextFolded(Text, at))) * 1099511628211ull;
  }
  return hash;
}

// Whether A and B are one name once letter case is folded.
bool SameFoldedText(std::string_view A, std::string_view B) {
  int32_t a = 0;
  int32_t b = 0;
  const auto aSize = static_cast<int32_t>(A.size());
  const auto bSize = static_cast<int32_t>(B.size());
  while (a < aSize && b < bSize) {
    if (NextFolded(A, a) != NextFolded(B, b)) return false;
  }
  return a == aSize && b == bSize;
}

// The parameter names given so far, found with letter case ignored: an
// open-addressing table of views, sized once, so that naming a wide table
// allocates nothing per name.
class TakenNames {
public:
  explicit TakenNames(std::size_t Count) {
    std::size_t size = 16;
    while (size < Count * 2 + 2) size *= 2;
    FSlots.assign(size, std::string_view());
    FUsed.assign(size, false);
  }
  // The name already taken that is Name but for case, if any.
  const std::string_view* Find(std::string_view Name) const {
    for (std::size_t i = Slot(Name);; i = (i + 1) & (FSlots.size() - 1)) {
      if (!FUsed[i]) return nullptr;
      if (SameFoldedText(FSlots[i], Name)) return &FSlots[i];
    }
  }
  // Takes Name, which must be free; it must outlive the table.
  void Take(std::string_view Name) {
    std::size_t i = Slot(Name);
    while (FUsed[i]) i = (i + 1) & (FSlots.size() - 1);
    FSlots[i] = Name;
    FUsed[i] = true;
  }

private:
  std::size_t Slot(std::string_view Name) const { return FoldedHash(Name) & (FSlots.size() - 1); }

  std::vector<std::string_view> FSlots;
  std::vector<bool> FUsed;
};

}  // namespace

TCodeLanguage CodeLanguageOf(std::string_view Value) {
  const std::string v = platform::Trim(Value, std::string_view(" \t\v\f\r\n", 6));
  if (v == "CPP") return TCodeLanguage::Cpp;
  if (v == "JAVA") return TCodeLanguage::Java;
  if (v == "PYTHON") return TCodeLanguage::Python;
  if (v == "CSHARP") return TCodeLanguage::CSharp;
  if (v == "GO") return TCodeLanguage::Go;
  if (v == "TYPESCRIPT") return TCodeLanguage::TypeScript;
  if (v == "KOTLIN") return TCodeLanguage::Kotlin;
  if (v == "RUST") return TCodeLanguage::Rust;
  return TCodeLanguage::None;
}

bool IsLanguageKeyword(TCodeLanguage Language, std::string_view Name) {
  switch (Language) {
    case TCodeLanguage::Cpp:
      return Holds(kCppKeywords, Name);
    case TCodeLanguage::Java:
      return Holds(kJavaKeywords, Name);
    case TCodeLanguage::Python:
      return Holds(kPythonKeywords, Name);
    case TCodeLanguage::CSharp:
      return Holds(kCSharpKeywords, Name);
    case TCodeLanguage::Go:
      return Holds(kGoKeywords, Name);
    case TCodeLanguage::TypeScript:
      return Holds(kTypeScriptKeywords, Name);
    case TCodeLanguage::Kotlin:
      return Holds(kKotlinKeywords, Name);
    case TCodeLanguage::Rust:
      return Holds(kRustKeywords, Name);
    case TCodeLanguage::None:
      break;
  }
  return false;
}

void ParameterNames(const std::vector<std::string_view>& Names, TCodeLanguage Language,
                    std::vector<std::string_view>& Result, std::vector<std::string>& Storage) {
  Result.assign(Names.size(), std::string_view());
  Storage.clear();
  bool reserved = false;
  TakenNames taken(Names.size());
  std::vector<bool> settled(Names.size(), false);
  for (std::size_t i = 0; i < Names.size(); ++i) {
    if (!KeepsItsName(Names[i], Language)) continue;
    const std::string_view* have = taken.Find(Names[i]);
    if (have == nullptr) {
      taken.Take(Names[i]);
    } else if (*have != Names[i]) {
      continue;  // the same but for case: told apart below
    }
    Result[i] = Names[i];  // a name that stands twice keeps its one result
    settled[i] = true;
  }
  std::vector<std::pair<std::string_view, std::string_view>> given;  // name, result
  for (std::size_t i = 0; i < Names.size(); ++i) {
    if (settled[i]) continue;
    const auto same = std::find_if(given.begin(), given.end(),
                                   [&](const auto& Pair) { return Pair.first == Names[i]; });
    if (same != given.end()) {
      Result[i] = same->second;
      continue;
    }
    const std::string base = Sanitized(Names[i], Language);
    std::string name = base;
    for (int n = 2; taken.Find(name) != nullptr; ++n) name = base + "_" + std::to_string(n);
    if (!reserved) {
      Storage.reserve(Names.size());  // the views stay where they are
      reserved = true;
    }
    Storage.push_back(std::move(name));
    Result[i] = Storage.back();
    taken.Take(Result[i]);
    given.emplace_back(Names[i], Result[i]);
  }
}

std::vector<std::string> ParameterNames(const std::vector<std::string>& Names,
                                        TCodeLanguage Language) {
  const std::vector<std::string_view> views(Names.begin(), Names.end());
  std::vector<std::string_view> result;
  std::vector<std::string> storage;
  ParameterNames(views, Language, result, storage);
  return std::vector<std::string>(result.begin(), result.end());
}
