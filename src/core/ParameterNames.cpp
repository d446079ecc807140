#include "ParameterNames.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <set>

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

template <std::size_t N>
bool Holds(const std::string_view (&Words)[N], std::string_view Name) {
  return std::binary_search(std::begin(Words), std::end(Words), Name);
}

bool IsWordCharacter(UChar32 C) {
  if (C < 0x80) {
    return C >= 0 && ((C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') || (C >= '0' && C <= '9'));
  }
  const int8_t type = u_charType(C);
  return u_isalpha(C) || u_isdigit(C) || type == U_NON_SPACING_MARK ||
         type == U_COMBINING_SPACING_MARK || type == U_MODIFIER_LETTER;
}

std::string Sanitized(const std::string& Name, TCodeLanguage Language) {
  std::string out;
  const auto* bytes = reinterpret_cast<const uint8_t*>(Name.data());
  const int32_t length = static_cast<int32_t>(Name.size());
  bool first = true;
  for (int32_t at = 0; at < length;) {
    const int32_t start = at;
    UChar32 code = 0;
    U8_NEXT(bytes, at, length, code);
    if (IsWordCharacter(code)) {
      if (first && (u_isdigit(code) || u_charType(code) == U_NON_SPACING_MARK)) out += '_';
      out.append(Name, static_cast<std::size_t>(start), static_cast<std::size_t>(at - start));
    } else {
      out += '_';
    }
    first = false;
  }
  if (out.empty()) out = "_";
  if (IsLanguageKeyword(Language, out)) out += '_';
  return out;
}

}  // namespace

TCodeLanguage CodeLanguageOf(std::string_view Value) {
  const std::string v = platform::Trim(Value, std::string_view(" \t\v\f\r\n", 6));
  if (v == "CPP") return TCodeLanguage::Cpp;
  if (v == "JAVA") return TCodeLanguage::Java;
  if (v == "PYTHON") return TCodeLanguage::Python;
  if (v == "CSHARP") return TCodeLanguage::CSharp;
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
    case TCodeLanguage::None:
      break;
  }
  return false;
}

std::vector<std::string> ParameterNames(const std::vector<std::string>& Names,
                                        TCodeLanguage Language) {
  std::vector<std::string> result(Names.size());
  std::set<std::string> taken;  // upper-cased
  std::vector<bool> settled(Names.size(), false);
  for (std::size_t i = 0; i < Names.size(); ++i) {
    std::string name = Sanitized(Names[i], Language);
    if (name != Names[i]) continue;
    if (taken.insert(platform::AsciiUppercase(name)).second) {
      result[i] = std::move(name);
      settled[i] = true;
    }
  }
  for (std::size_t i = 0; i < Names.size(); ++i) {
    if (settled[i]) continue;
    const std::string base = Sanitized(Names[i], Language);
    std::string name = base;
    for (int n = 2; !taken.insert(platform::AsciiUppercase(name)).second; ++n) {
      name = base + "_" + std::to_string(n);
    }
    result[i] = std::move(name);
  }
  return result;
}
