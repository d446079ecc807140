// SPDX-License-Identifier: Apache-2.0
// The language the program speaks to its user: Japanese when the user's
// language is Japanese, English otherwise (the C and POSIX locales included).
#pragma once

#include <functional>

namespace platform {

enum class TLanguage { Japanese, English };

// The language that an environment asks for, read as gettext reads it: the
// locale of messages is the first of LC_ALL, LC_MESSAGES and LANG that is set
// and not empty; in the C or POSIX locale (or none) the language is English.
// Otherwise the first entry of the colon-separated LANGUAGE list that is
// Japanese or English decides, and without one the locale itself. Variable
// returns a variable's value or nullptr.
TLanguage LanguageOfEnvironment(const std::function<const char*(const char* Name)>& Variable);

// The running process's language, read from its environment at the first
// call and kept from then on.
TLanguage UserLanguage();

}  // namespace platform
