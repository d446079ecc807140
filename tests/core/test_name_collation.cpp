// SPDX-License-Identifier: Apache-2.0
// Ordering of names: the user's language, letter case ignored, digits as
// characters, ties broken by raw bytes.
#include <gtest/gtest.h>
#include <unicode/uloc.h>

#include <algorithm>
#include <string>
#include <vector>

#include "NameCollation.h"

namespace {

using platform::NameCollation;
using Names = std::vector<std::string>;

// Checks NameCollation's Sort and Compare under the default locale, the root collation and named
// locales, and the free function SortNames. The rows of Orders hold lists already in order; each
// input is a shuffled copy, and neighbours are then compared in both directions, so Sort and
// Compare must agree. The first test depends on ICU's default locale and skips itself unless that
// is en_US_POSIX.
TEST(NameCollation, CAndPosixLocalesUseTheRootCollation) {
  // ctest runs the tests with LC_ALL=C.UTF-8, which ICU takes as en_US_POSIX.
  if (std::string(uloc_getDefault()) != "en_US_POSIX") GTEST_SKIP() << "not in the C locale";
  EXPECT_EQ(NameCollation().LocaleName(), "");
  // Raw byte order would give A, B, a, b; the expected pairs show that the POSIX order is not
  // used.
  Names names = {"b", "B", "a", "A"};
  NameCollation().Sort(names);
  EXPECT_EQ(names, (Names{"A", "a", "B", "b"}));
}

TEST(NameCollation, Orders) {
  struct Row {
    const char* Name;
    const char* Locale;
    Names Expected;  // sorted; the input is this reversed and rotated
  };
  const std::vector<Row> rows = {
      {"letter case ignored", "", {"a.txt", "B.txt", "c.txt", "D.TXT"}},
      {"case decides nothing before later letters", "", {"Ab", "aC", "AD"}},
      {"digits are characters, not numbers", "", {"a1.txt", "a10.txt", "a2.txt", "a9.txt"}},
      {"punctuation before digits before letters", "", {"_x.txt", "1.txt", "a.txt"}},
      {"a period before more letters", "", {"a.txt", "a1.txt", "ab.txt"}},
      {"a tie in all but case: raw bytes, upper case first", "", {"A.txt", "a.txt"}},
      {"accents after the plain letter", "", {"e.txt", "é.txt", "f.txt"}},
      {"full-width forms next to their letters", "", {"a.txt", "ａ.txt", "b.txt"}},
      {"kana in the order of the syllabary", "", {"あ.txt", "ア.txt", "い.txt", "う.txt"}},
      {"Japanese: kana before kanji", "ja", {"あ.txt", "ア.txt", "漢.txt"}},
      {"Swedish: ä after z", "sv", {"a.txt", "z.txt", "ä.txt"}},
      {"root: ä next to a", "", {"a.txt", "ä.txt", "z.txt"}},
      {"bytes that are not UTF-8: by raw bytes", "", {"\xfe", "\xff"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    const NameCollation collation(row.Locale);
    // The row a, B, c, D goes in as c, B, a, D. Two names come back to their sorted order, and
    // there the comparisons below decide.
    Names names(row.Expected.rbegin(), row.Expected.rend());
    std::rotate(names.begin(), names.begin() + 1, names.end());
    collation.Sort(names);
    EXPECT_EQ(names, row.Expected);
    for (std::size_t i = 0; i + 1 < row.Expected.size(); ++i) {
      // Zero fails here too, so bytes must already have settled a tie under the locale.
      EXPECT_LT(collation.Compare(row.Expected[i], row.Expected[i + 1]), 0);
      EXPECT_GT(collation.Compare(row.Expected[i + 1], row.Expected[i]), 0);
    }
  }
}

TEST(NameCollation, ZeroOnlyForEqualBytes) {
  const NameCollation collation("");
  EXPECT_EQ(collation.Compare("a.txt", "a.txt"), 0);
  // "A" is 0x41 and "a" is 0x61, so the bytes differ where the letters tie.
  EXPECT_NE(collation.Compare("a.txt", "A.txt"), 0);
  EXPECT_NE(collation.Compare("\xfe", "\xff"), 0);
}

TEST(NameCollation, SortNamesUsesTheDefaultLocale) {
  // Raw byte order would be A, C, a, b.
  Names names = {"b", "A", "a", "C"};
  platform::SortNames(names);
  EXPECT_EQ(names, (Names{"A", "a", "b", "C"}));
}

}  // namespace
