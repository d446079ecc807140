// SPDX-License-Identifier: Apache-2.0
// UTF-8 checks, the code page 932 fallback and cutting at a character boundary.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TextEncoding.h"

namespace {

using platform::CutAtCharBoundary;
using platform::FileTextToUtf8;
using platform::IsValidUtf8;

// Valid means the strict form: shortest encoding, no surrogates, nothing above U+10FFFF. For
// example C0 AF would decode to 0x2F, which fits in one byte, ED A0 80 to U+D800, and F4 90 80 80
// to 0x110000, one past the limit.
TEST(TextEncoding, IsValidUtf8) {
  struct Row {
    const char* Name;
    std::string Bytes;
    bool Valid;
  };
  const std::vector<Row> rows = {
      {"empty", "", true},
      {"ASCII with control bytes", std::string("a\r\n\x1a\t\0z", 7), true},
      {"long ASCII", std::string(100, 'x') + "日本", true},
      {"two, three and four bytes", "\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80", true},
      {"highest code point", "\xF4\x8F\xBF\xBF", true},
      {"overlong two bytes", "\xC0\xAF", false},
      {"overlong three bytes", "\xE0\x80\xAF", false},
      {"overlong four bytes", "\xF0\x80\x80\xAF", false},
      {"surrogate", "\xED\xA0\x80", false},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", false},
      {"five-byte form", "\xF8\x88\x80\x80\x80", false},
      {"lone continuation byte", "a\x80", false},
      {"truncated at the end", "a\xE6\x97", false},
      {"lead byte followed by ASCII", "\xE6\x41\x41", false},
      {"code page 932 text", "\x93\xfa\x96\x7b", false},
      {"invalid byte after a long ASCII run", std::string(64, 'a') + "\xFF", false},
      {"Japanese text with line ends", "日本語\r\nの\n文字", true},
      {"lowest three-byte forms", "\xE0\xA0\x80\xE1\x80\x80", true},
      {"last code point before the surrogates", "\xED\x9F\xBF", true},
      {"lowest four-byte form", "\xF0\x90\x80\x80", true},
      {"overlong lead C1", "\xC1\xBF", false},
      {"lead F5", "\xF5\x80\x80\x80", false},
      {"a four-byte form cut short", "\xF0\x9F\x98", false},
      {"a two-byte lead followed by a lead", "\xC3\xC3\xA9", false},
  };
  // ASCII around a sequence never changes the answer; long runs of it take
  // another way through the check.
  const std::vector<std::string> around = {"", "abc", std::string(40, 'a'), "a\nb"};
  // Puts each row between all pairs of surroundings, 16 per row. The surroundings must stay pure
  // ASCII: a continuation byte in the text after could complete a truncated row such as
  // "a\xE6\x97" and turn its answer around.
  for (const Row& row : rows) {
    for (const std::string& before : around) {
      for (const std::string& after : around) {
        SCOPED_TRACE(std::string(row.Name) + " / " + std::to_string(before.size()) + " / " +
                     std::to_string(after.size()));
        EXPECT_EQ(IsValidUtf8(before + row.Bytes + after), row.Valid);
      }
    }
  }
}

// Valid UTF-8 comes back unchanged, its byte order mark included; anything else is read as code
// page 932 as a whole. Bytes without a mapping become U+FFFD. A lead byte must not swallow a
// following CR, which is no trail byte: 81 0D 0A gives U+FFFD and then the untouched line end, so
// the line count stays the same.
TEST(TextEncoding, FileTextToUtf8) {
  struct Row {
    const char* Name;
    std::string Bytes;
    std::string Utf8;
  };
  const std::vector<Row> rows = {
      {"UTF-8 stays", "日本語 ###TABLE#\r\n", "日本語 ###TABLE#\r\n"},
      {"UTF-8 byte-order mark stays", "\xEF\xBB\xBFx", "\xEF\xBB\xBFx"},
      {"kanji", "\x93\xfa\x96\x7b\x8c\xea", "日本語"},
      {"a trail byte that is a backslash in ASCII", "\x95\x5c", "表"},
      {"half-width katakana", "\xb1\xb2", "ｱｲ"},
      {"NEC special characters", "\x87\x40", "①"},
      {"IBM extensions", "\xfa\x40", "ⅰ"},
      {"wave dash as code page 932 maps it", "\x81\x60", "～"},
      {"ASCII and line ends keep their places", "#TITLE=\x95\x5c\r\nA\nB\rC",
       "#TITLE=表\r\nA\nB\rC"},
      {"an undefined byte", "a\xa0z", "a\xEF\xBF\xBDz"},
      {"a lead byte followed by a line end", "\x81\r\nx", "\xEF\xBF\xBD\r\nx"},
      {"a lead byte at the end", "x\x93", "x\xEF\xBF\xBD"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    EXPECT_EQ(FileTextToUtf8(row.Bytes), row.Utf8);
  }
  // Long input goes through the conversion in several pieces.
  std::string many;
  std::string expected;
  // The 10000 bytes grow to 15000, as 表 takes two bytes in code page 932 and three in UTF-8. A
  // character torn between two pieces would show up as U+FFFD or a stray backslash, since its
  // trail byte is 0x5C.
  for (int i = 0; i < 5000; ++i) {
    many += "\x95\x5c";
    expected += "表";
  }
  EXPECT_EQ(FileTextToUtf8(many), expected);
}

// Max counts bytes, not characters, and the cut falls back to the last boundary within it: "日本"
// with 5 keeps the three bytes of 日. A first character wider than Max leaves an empty string, so a
// caller that cuts repeatedly cannot rely on progress.
TEST(TextEncoding, CutAtCharBoundary) {
  struct Row {
    std::string Text;
    std::size_t Max;
    std::string Cut;
  };
  const std::vector<Row> rows = {
      {"abc", 5, "abc"}, {"abc", 3, "abc"},     {"abc", 2, "ab"},  {"abc", 0, ""},
      {"", 0, ""},       {"日本", 6, "日本"},   {"日本", 5, "日"}, {"日本", 3, "日"},
      {"日本", 2, ""},   {"a日", 3, "a"},       {"a日", 4, "a日"}, {"😀x", 3, ""},
      {"😀x", 4, "😀"},    {"é\xF0\x9F", 3, "é"},
  };
  // The last row ends in an incomplete sequence: é fills bytes 0 and 1, F0 starts at 2, and a
  // limit of 3 would split it, so only é remains.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Text + " / " + std::to_string(row.Max));
    EXPECT_EQ(CutAtCharBoundary(row.Text, row.Max), row.Cut);
  }
}

}  // namespace
