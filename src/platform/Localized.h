// SPDX-License-Identifier: Apache-2.0
// The program's own texts in the user's language. Every text is written in
// the code in Japanese, inside Localized(...); po/en.po gives its English,
// and the build turns that file into a table inside the program. A Japanese
// user gets the text as written, byte for byte; everyone else its English
// (the Japanese text itself when the table has none, which a test forbids).
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "UserLanguage.h"

// Japanese in the process's language (platform::UserLanguage()).
const char* Localized(const char* Japanese);
// The same with %1 ... %9 replaced by Arguments, after the text is chosen,
// so that each language puts them where its sentence needs them. "%%" is
// one "%".
std::string Localized(const char* Japanese, std::initializer_list<std::string_view> Arguments);

// The same in a given language, for the callers that must not follow the
// process (tests, a text written into a file whatever the language).
const char* LocalizedIn(platform::TLanguage Language, const char* Japanese);
std::string LocalizedIn(platform::TLanguage Language, const char* Japanese,
                        std::initializer_list<std::string_view> Arguments);

namespace platform {

// One entry of the English table, sorted by Japanese as bytes.
struct TTranslation {
  std::string_view Japanese;
  std::string_view English;
};

// The English table that the build makes of po/en.po.
extern const TTranslation kEnglishTexts[];
extern const std::size_t kEnglishTextCount;

}  // namespace platform
