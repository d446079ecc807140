// SPDX-License-Identifier: Apache-2.0
#include "Localized.h"

#include <algorithm>

namespace {

const char* English(const char* Japanese) {
  const platform::TTranslation* begin = platform::kEnglishTexts;
  const platform::TTranslation* end = begin + platform::kEnglishTextCount;
  const std::string_view key = Japanese;
  const auto* found = std::lower_bound(
      begin, end, key, [](const platform::TTranslation& Entry, std::string_view Key) {
        return Entry.Japanese < Key;
      });
  // The table's texts end in a NUL of their own, so they serve as C strings.
  if (found != end && found->Japanese == key) return found->English.data();
  return Japanese;
}

std::string WithArguments(std::string_view Text,
                          std::initializer_list<std::string_view> Arguments) {
  std::string out;
  out.reserve(Text.size() + 16 * Arguments.size());
  for (std::size_t i = 0; i < Text.size(); ++i) {
    if (Text[i] == '%' && i + 1 < Text.size()) {
      const char next = Text[i + 1];
      if (next == '%') {
        out += '%';
        ++i;
        continue;
      }
      const std::size_t index = static_cast<std::size_t>(next - '1');
      if (next >= '1' && next <= '9' && index < Arguments.size()) {
        out += *(Arguments.begin() + index);
        ++i;
        continue;
      }
    }
    out += Text[i];
  }
  return out;
}

}  // namespace

const char* LocalizedIn(platform::TLanguage Language, const char* Japanese) {
  return Language == platform::TLanguage::English ? English(Japanese) : Japanese;
}

std::string LocalizedIn(platform::TLanguage Language, const char* Japanese,
                        std::initializer_list<std::string_view> Arguments) {
  return WithArguments(LocalizedIn(Language, Japanese), Arguments);
}

const char* Localized(const char* Japanese) {
  return LocalizedIn(platform::UserLanguage(), Japanese);
}

std::string Localized(const char* Japanese, std::initializer_list<std::string_view> Arguments) {
  return LocalizedIn(platform::UserLanguage(), Japanese, Arguments);
}
