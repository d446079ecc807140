// SPDX-License-Identifier: Apache-2.0
#include "UserLanguage.h"

#include <cstdlib>
#include <optional>
#include <string_view>

namespace platform {

namespace {

// The language part of a locale name: "ja" of "ja_JP.UTF-8@mod".
std::string_view LanguagePart(std::string_view Locale) {
  // Without a separator find_first_of gives npos and substr keeps the whole name, so "C" stays
  // "C".
  return Locale.substr(0, Locale.find_first_of("_.@"));
}

// Empty for any other language, which lets the LANGUAGE loop move on to its next entry.
std::optional<TLanguage> KnownLanguage(std::string_view Locale) {
  const std::string_view language = LanguagePart(Locale);
  if (language == "ja") return TLanguage::Japanese;
  if (language == "en" || language == "C" || language == "POSIX") return TLanguage::English;
  return std::nullopt;
}

}  // namespace

TLanguage LanguageOfEnvironment(const std::function<const char*(const char* Name)>& Variable) {
  std::string_view locale;
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = Variable(name);
    if (value != nullptr && *value != '\0') {
      // Only a view: the string Variable returned must stay valid through the LANGUAGE lookup
      // below.
      locale = value;
      break;
    }
  }
  // Compares the whole name, so "C" ignores LANGUAGE while "C.UTF-8" still consults it.
  if (locale.empty() || locale == "C" || locale == "POSIX") return TLanguage::English;
  if (const char* list = Variable("LANGUAGE"); list != nullptr) {
    std::string_view rest = list;
    while (!rest.empty()) {
      const std::size_t colon = rest.find(':');
      // With "de::ja", "de" and the empty entry are passed over and "ja" gives Japanese.
      if (const auto known = KnownLanguage(rest.substr(0, colon))) return *known;
      if (colon == std::string_view::npos) break;
      rest.remove_prefix(colon + 1);
    }
  }
  return LanguagePart(locale) == "ja" ? TLanguage::Japanese : TLanguage::English;
}

TLanguage UserLanguage() {
  static const TLanguage language =
      LanguageOfEnvironment([](const char* Name) { return std::getenv(Name); });
  return language;
}

}  // namespace platform
