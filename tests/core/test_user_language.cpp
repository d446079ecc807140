// SPDX-License-Identifier: Apache-2.0
// Which language the environment asks for, and the texts in it.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "Localized.h"
#include "UserLanguage.h"

namespace {

using platform::TLanguage;

TLanguage LanguageOf(const std::map<std::string, std::string>& Variables) {
  return platform::LanguageOfEnvironment([&Variables](const char* Name) -> const char* {
    const auto found = Variables.find(Name);
    return found == Variables.end() ? nullptr : found->second.c_str();
  });
}

TEST(UserLanguage, FollowsTheVariablesAsGettextReadsThem) {
  const struct {
    std::map<std::string, std::string> Variables;
    TLanguage Expected;
  } cases[] = {
      {{}, TLanguage::English},
      {{{"LANG", "ja_JP.UTF-8"}}, TLanguage::Japanese},
      {{{"LANG", "ja"}}, TLanguage::Japanese},
      {{{"LANG", "ja_JP.eucJP"}}, TLanguage::Japanese},
      {{{"LANG", "en_US.UTF-8"}}, TLanguage::English},
      {{{"LANG", "de_DE.UTF-8"}}, TLanguage::English},
      {{{"LANG", "C"}}, TLanguage::English},
      {{{"LANG", "C.UTF-8"}}, TLanguage::English},
      {{{"LANG", "POSIX"}}, TLanguage::English},
      {{{"LANG", "jav_ID"}}, TLanguage::English},  // Javanese is not Japanese
      // LC_ALL before LC_MESSAGES before LANG; an empty one counts as unset.
      {{{"LC_ALL", "C.UTF-8"}, {"LANG", "ja_JP.UTF-8"}}, TLanguage::English},
      {{{"LC_ALL", ""}, {"LC_MESSAGES", "ja_JP.UTF-8"}, {"LANG", "en_US.UTF-8"}},
       TLanguage::Japanese},
      {{{"LC_MESSAGES", "en_GB.UTF-8"}, {"LANG", "ja_JP.UTF-8"}}, TLanguage::English},
      // LANGUAGE comes first, unless the locale is C or POSIX.
      {{{"LANGUAGE", "ja"}, {"LANG", "en_US.UTF-8"}}, TLanguage::Japanese},
      {{{"LANGUAGE", "en"}, {"LANG", "ja_JP.UTF-8"}}, TLanguage::English},
      {{{"LANGUAGE", "ja"}, {"LANG", "C"}}, TLanguage::English},
      {{{"LANGUAGE", "ja"}}, TLanguage::English},
      {{{"LANGUAGE", "ja"}, {"LC_ALL", "C.UTF-8"}}, TLanguage::Japanese},
      // The first entry with a catalogue decides: there are Japanese and English.
      {{{"LANGUAGE", "fr:ja:en"}, {"LANG", "fr_FR.UTF-8"}}, TLanguage::Japanese},
      {{{"LANGUAGE", "fr:de"}, {"LANG", "ja_JP.UTF-8"}}, TLanguage::Japanese},
      {{{"LANGUAGE", "en_US:ja"}, {"LANG", "ja_JP.UTF-8"}}, TLanguage::English},
      {{{"LANGUAGE", ""}, {"LANG", "ja_JP.UTF-8"}}, TLanguage::Japanese},
  };
  for (const auto& c : cases) {
    std::string shown;
    for (const auto& [name, value] : c.Variables) shown += name + "=" + value + " ";
    EXPECT_EQ(LanguageOf(c.Variables), c.Expected) << shown;
  }
}

TEST(Localized, PutsTheArgumentsWhereTheTextOfTheLanguageHasThem) {
  EXPECT_EQ(LocalizedIn(TLanguage::Japanese, "%2 の %1 (%%)", {"a", "b"}), "b の a (%)");
  // Missing arguments and other characters after "%" stay as written.
  EXPECT_EQ(LocalizedIn(TLanguage::Japanese, "%1 %3 %x 100%", {"a"}), "a %3 %x 100%");
  // A text without English stays Japanese in English too.
  EXPECT_STREQ(LocalizedIn(TLanguage::English, "この文は表にない"), "この文は表にない");
}

TEST(Localized, ReadsTheEnglishTableSortedByItsJapanese) {
  for (std::size_t i = 0; i < platform::kEnglishTextCount; ++i) {
    const platform::TTranslation& entry = platform::kEnglishTexts[i];
    if (i > 0) {
      EXPECT_LT(platform::kEnglishTexts[i - 1].Japanese, entry.Japanese);
    }
    const std::string japanese(entry.Japanese);
    EXPECT_EQ(LocalizedIn(TLanguage::English, japanese.c_str()), entry.English);
    EXPECT_EQ(LocalizedIn(TLanguage::Japanese, japanese.c_str()), japanese);
  }
}

}  // namespace
