// SPDX-License-Identifier: Apache-2.0
// The encoding boundary of the data-access layer: UTF-8 to UTF-16 and back.
#include <gtest/gtest.h>

#include <string>

#include "DatabaseError.h"
#include "OdbcText.h"

namespace {

// Runs the two conversion functions over tables of named samples. The first table holds matching
// UTF-8 and UTF-16 texts and is checked in both directions, so an error in either function shows
// up. The other two hold input with no valid counterpart, which must raise EEncodingError rather
// than come back altered.
struct Sample {
  const char* Name;
  std::string Utf8;
  std::u16string Utf16;
};

TEST(OdbcText, ConvertsBothWays) {
  // The samples sit where the encoded length changes: U+07FF is the last code point in two bytes,
  // U+FFFF the last in three, and U+1F600 needs four bytes and a surrogate pair. The NUL sample
  // gives its length, 3, because a string built from the pointer alone would end at "a".
  const Sample samples[] = {
      {"empty", "", u""},
      {"ascii", "SELECT 1", u"SELECT 1"},
      {"nul inside", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
      {"two bytes", "\xC3\xA9t\xC3\xA9", u"\u00E9t\u00E9"},
      {"last of two bytes", "\xDF\xBF", u"\u07FF"},
      {"three bytes", "\xE9\xA1\xA7\xE5\xAE\xA2", u"\u9867\u5BA2"},
      {"full-width blank", "\xE3\x80\x80", u"\u3000"},
      {"before surrogates", "\xED\x9F\xBF", u"\uD7FF"},
      {"after surrogates", "\xEE\x80\x80", u"\uE000"},
      {"last of the BMP", "\xEF\xBF\xBF", u"\uFFFF"},
      {"four bytes", "\xF0\x9F\x98\x80", u"\U0001F600"},
      {"last code point", "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
      {"mixed", "a\xE3\x81\x82\xF0\x9F\x98\x80z", u"a\u3042\U0001F600z"},
  };
  for (const Sample& sample : samples) {
    SCOPED_TRACE(sample.Name);
    EXPECT_EQ(db::Utf8ToUtf16(sample.Utf8), sample.Utf16);
    EXPECT_EQ(db::Utf16ToUtf8(sample.Utf16), sample.Utf8);
  }
}

TEST(OdbcText, RejectsMalformedUtf8) {
  // A lenient decoder would accept some of these: C0 AF yields 2F, a slash, and F4 90 80 80 yields
  // 110000, one past the last code point.
  const std::pair<const char*, std::string> samples[] = {
      {"lone continuation byte", "a\x80"},
      {"cut two-byte sequence", "\xC3"},
      {"cut three-byte sequence", "\xE3\x81"},
      {"cut four-byte sequence", "\xF0\x9F\x98"},
      {"overlong slash", "\xC0\xAF"},
      {"overlong three bytes", "\xE0\x80\xAF"},
      {"overlong four bytes", "\xF0\x80\x80\xAF"},
      {"encoded high surrogate", "\xED\xA0\x80"},
      {"encoded low surrogate", "\xED\xBF\xBF"},
      {"above U+10FFFF", "\xF4\x90\x80\x80"},
      {"five-byte form", "\xF8\x88\x80\x80\x80"},
      {"byte FF", "\xFF"},
      {"code page 932 text", "\x83\x65\x81\x5B\x83\x75\x83\x8B"},
      {"continuation replaced by ASCII", "\xE3\x41\x82"},
  };
  for (const auto& [name, bytes] : samples) {
    SCOPED_TRACE(name);
    EXPECT_THROW(db::Utf8ToUtf16(bytes), EEncodingError);
  }
}

TEST(OdbcText, RejectsUnpairedSurrogates) {
  const std::pair<const char*, std::u16string> samples[] = {
      {"high at the end", std::u16string(u"a") + char16_t(0xD83D)},
      {"high before a letter", std::u16string(1, char16_t(0xD83D)) + u"a"},
      {"two highs", std::u16string{char16_t(0xD83D), char16_t(0xD83D)}},
      {"low alone", std::u16string(1, char16_t(0xDE00))},
      {"low before high", std::u16string{char16_t(0xDE00), char16_t(0xD83D)}},
  };
  for (const auto& [name, text] : samples) {
    SCOPED_TRACE(name);
    EXPECT_THROW(db::Utf16ToUtf8(text), EEncodingError);
  }
}

}  // namespace
