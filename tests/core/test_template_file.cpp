// SPDX-License-Identifier: Apache-2.0
// The template editor's codec: decoding a file for the editor, writing it back
// byte for byte, agreeing with what the loader reads, mending mixed line ends
// and refusing text that Shift-JIS cannot hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "TempFolder.h"
#include "TemplateFile.h"
#include "TemplateReader.h"

namespace {

using platform::DecodeTemplateFile;
using platform::EncodeTemplateFile;
using platform::LinesNotEncodable;
using platform::ReadTemplateText;
using platform::TemplateLineReader;
using platform::TEncodeError;
using platform::TTemplateEncoding;
using platform::TTemplateFile;
using test_support::TempFolder;
using test_support::WriteBytes;
using Lines = std::vector<std::string>;

// The lines the loader cuts from Bytes written to a file.
Lines LoaderLines(const TempFolder& Folder, const std::string& Bytes) {
  const std::string path = Folder / "t.txt";
  WriteBytes(path, Bytes);
  const std::string text = ReadTemplateText(path);
  Lines lines;
  TemplateLineReader reader(text);
  std::string_view line;
  while (reader.Next(line)) lines.emplace_back(line);
  return lines;
}

// The lines the editor shows joined as the loader joins them: the end of each
// line in LoneLineFeeds stays inside the line. A "\n" at the very end opens no
// further line, as with the loader.
Lines EditorLines(const TTemplateFile& File) {
  Lines lines;
  std::string current;
  int number = 1;
  for (std::size_t i = 0; i < File.Text.size(); ++i) {
    if (File.Text[i] != '\n') {
      current += File.Text[i];
      continue;
    }
    const auto& lone = File.LoneLineFeeds;
    if (std::find(lone.begin(), lone.end(), number) != lone.end()) {
      current += '\n';
    } else {
      lines.push_back(current);
      current.clear();
    }
    ++number;
  }
  if (!current.empty()) lines.push_back(current);
  return lines;
}

TEST(TemplateFile, RoundTripsByteForByte) {
  struct Row {
    const char* Name;
    std::string Bytes;
    TTemplateEncoding Encoding;
    bool CrLf;
    std::string Text;
    std::string Tail;
  };
  using E = TTemplateEncoding;
  const std::string oddTail("\x1a\xff\xc3\x00\x1a\r\n\x93", 8);
  const std::vector<Row> rows = {
      {"empty file", "", E::Utf8, false, "", ""},
      {"UTF-8, LF", "#TITLE=日本\nline\n", E::Utf8, false, "#TITLE=日本\nline\n", ""},
      {"UTF-8, LF, no final end", "a\n\nb", E::Utf8, false, "a\n\nb", ""},
      {"UTF-8, CR LF", "a\r\n日本\r\n", E::Utf8, true, "a\n日本\n", ""},
      {"UTF-8, CR LF, no final end", "\r\n\r\nx", E::Utf8, true, "\n\nx", ""},
      {"UTF-8 with NUL bytes", std::string("a\0b\r\n", 5), E::Utf8, true, std::string("a\0b\n", 4),
       ""},
      {"UTF-8 with BOM, CR LF", "\xEF\xBB\xBF#TITLE=x\r\n日\r\n", E::Utf8Bom, true,
       "#TITLE=x\n日\n", ""},
      {"UTF-8 with BOM, LF, no final end",
       "\xEF\xBB\xBF"
       "a\nb",
       E::Utf8Bom, false, "a\nb", ""},
      {"a BOM alone", "\xEF\xBB\xBF", E::Utf8Bom, false, "", ""},
      {"a second BOM is text",
       "\xEF\xBB\xBF\xEF\xBB\xBF"
       "a",
       E::Utf8Bom, false,
       "\xEF\xBB\xBF"
       "a",
       ""},
      {"Shift-JIS, CR LF", "\x93\xfa\x96\x7b\r\n\x8c\xea\r\n", E::ShiftJis, true, "日本\n語\n", ""},
      {"Shift-JIS, LF, no final end", "\x93\xfa\n\x96\x7b", E::ShiftJis, false, "日\n本", ""},
      // 0x5C as the second byte of 表 and ソ is no backslash.
      {"Shift-JIS, trail byte 0x5C", "\x95\x5c\x83\x5c\\\r\n", E::ShiftJis, true, "表ソ\\\n", ""},
      {"Shift-JIS, half-width katakana and NEC, IBM and user-defined codes",
       "\xb1\xb2\x87\x40\xfa\x40\xfb\xfc\xf0\x40\r\n", E::ShiftJis, true, "ｱｲ①ⅰ髙\xEE\x80\x80\n",
       ""},
      {"tail after UTF-8", "a\r\n" + oddTail, E::Utf8, true, "a\n", oddTail},
      {"tail after UTF-8 with BOM",
       "\xEF\xBB\xBF"
       "a\n" +
           oddTail,
       E::Utf8Bom, false, "a\n", oddTail},
      {"tail after Shift-JIS", "\x93\xfa\r\n" + oddTail, E::ShiftJis, true, "日\n", oddTail},
      {"a tail alone", oddTail, E::Utf8, false, "", oddTail},
      // The loader never sees the tail, so its CR does not make the text CR LF.
      {"a CR only in the tail", "a\nb\n\x1a\r\n", E::Utf8, false, "a\nb\n", "\x1a\r\n"},
  };
  TempFolder folder;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    const TTemplateFile file = DecodeTemplateFile(row.Bytes);
    EXPECT_EQ(file.Encoding, row.Encoding);
    EXPECT_EQ(file.CrLf, row.CrLf);
    EXPECT_FALSE(file.MixedLineEnds);
    EXPECT_TRUE(file.LoneLineFeeds.empty());
    EXPECT_EQ(file.Text, row.Text);
    EXPECT_EQ(file.Tail, row.Tail);
    EXPECT_TRUE(LinesNotEncodable(file.Text, file.Encoding).empty());
    EXPECT_EQ(EncodeTemplateFile(file), row.Bytes);
    EXPECT_EQ(EditorLines(file), LoaderLines(folder, row.Bytes));
  }
}

// Shift-JIS text shows as the loader reads it, bytes code page 932 cannot map
// included. Saving writes each character's own code: a duplicate code comes
// back as the other one, and a U+FFFD cannot be written at all.
TEST(TemplateFile, ShiftJisShowsWhatTheLoaderReads) {
  struct Row {
    const char* Name;
    std::string Bytes;
    std::string Text;
    std::optional<std::string> Saved;  // none: saving refuses line 1
  };
  const std::vector<Row> rows = {
      {"NEC-selected IBM code", "\xed\x40\x93\xfa\r\n", "纊日\n", "\xfa\x5c\x93\xfa\r\n"},
      {"NEC row 13 duplicate of a JIS code", "\x87\x90\x93\xfa\n", "≒日\n", "\x81\xe0\x93\xfa\n"},
      {"NEC-selected not sign", "\xee\xf9\x93\xfa", "￢日", "\x81\xca\x93\xfa"},
      {"byte 0x80", "\x80\x93\xfa\r\n", "\xEF\xBF\xBD日\n", std::nullopt},
      {"bytes 0xA0 and 0xFD", "\xa0\xfd\x93\xfa", "\xEF\xBF\xBD\xEF\xBF\xBD日", std::nullopt},
      {"a lead byte at the end", "\x93\xfa\x93", "日\xEF\xBF\xBD", std::nullopt},
      {"a lead byte before the line end", "\x93\r\n\x93\xfa", "\xEF\xBF\xBD\n日", std::nullopt},
      // EF has no code page 932 character; BB and BF are half-width katakana.
      {"a BOM before code page 932 text", "\xEF\xBB\xBF\x93\xfa", "\xEF\xBF\xBDｻｿ日", std::nullopt},
  };
  TempFolder folder;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    const TTemplateFile file = DecodeTemplateFile(row.Bytes);
    EXPECT_EQ(file.Encoding, TTemplateEncoding::ShiftJis);
    EXPECT_EQ(file.Text, row.Text);
    EXPECT_EQ(EditorLines(file), LoaderLines(folder, row.Bytes));
    if (row.Saved) {
      const std::string saved = EncodeTemplateFile(file);
      EXPECT_EQ(saved, *row.Saved);
      EXPECT_EQ(LoaderLines(folder, saved), LoaderLines(folder, row.Bytes));
    } else {
      try {
        EncodeTemplateFile(file);
        ADD_FAILURE() << "saved text holding U+FFFD in Shift-JIS";
      } catch (const TEncodeError& error) {
        EXPECT_EQ(error.Lines(), std::vector<int>{1});
      }
    }
  }
}

TEST(TemplateFile, MixedLineEndsAreFoundAndMended) {
  struct Row {
    const char* Name;
    std::string Bytes;
    std::string Text;
    std::vector<int> LoneLineFeeds;
    std::string Saved;
  };
  const std::vector<Row> rows = {
      {"CR LF with one lone LF", "a\r\nb\nc\r\nd\r\n", "a\nb\nc\nd\n", {2}, "a\r\nb\r\nc\r\nd\r\n"},
      {"lone LFs on the first and the last line",
       "x\ny\r\nz\n",
       "x\ny\nz\n",
       {1, 3},
       "x\r\ny\r\nz\r\n"},
      {"a lone CR", "a\rb\r\n", "a\nb\n", {}, "a\r\nb\r\n"},
      {"LF CR", "a\n\rb", "a\n\nb", {1}, "a\r\n\r\nb"},
      {"CR CR LF", "a\r\r\nb", "a\n\nb", {}, "a\r\n\r\nb"},
      {"Shift-JIS", "\x93\xfa\n\x96\x7b\r\n", "日\n本\n", {1}, "\x93\xfa\r\n\x96\x7b\r\n"},
  };
  TempFolder folder;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    const TTemplateFile file = DecodeTemplateFile(row.Bytes);
    EXPECT_TRUE(file.MixedLineEnds);
    EXPECT_TRUE(file.CrLf);
    EXPECT_EQ(file.Text, row.Text);
    EXPECT_EQ(file.LoneLineFeeds, row.LoneLineFeeds);
    // LoneLineFeeds names exactly the lines the loader joins.
    EXPECT_EQ(EditorLines(file), LoaderLines(folder, row.Bytes));
    const std::string saved = EncodeTemplateFile(file);
    EXPECT_EQ(saved, row.Saved);
    TTemplateFile mended = file;
    mended.LoneLineFeeds.clear();
    EXPECT_EQ(LoaderLines(folder, saved), EditorLines(mended));
  }
}

// A CR the editor's text should not hold still ends one line, so it cannot
// turn a LF file into one whose LFs the loader ignores.
TEST(TemplateFile, WritesEveryLineEndByTheFileRule) {
  struct Row {
    const char* Name;
    std::string Text;
    bool CrLf;
    std::string Written;
  };
  const std::vector<Row> rows = {
      {"LF file", "a\nb\n", false, "a\nb\n\x1a"},
      {"CR LF file", "a\nb", true, "a\r\nb\x1a"},
      {"stray CR and CR LF in a LF file", "a\rb\r\nc", false, "a\nb\nc\x1a"},
      {"stray CR and CR LF in a CR LF file", "a\rb\r\nc\n", true, "a\r\nb\r\nc\r\n\x1a"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    TTemplateFile file;
    file.Text = row.Text;
    file.CrLf = row.CrLf;
    file.Tail = "\x1a";
    EXPECT_EQ(EncodeTemplateFile(file), row.Written);
  }
}

TEST(TemplateFile, ShiftJisRefusesWhatItCannotHold) {
  struct Row {
    const char* Name;
    std::string Text;
    std::vector<int> Lines;
  };
  const std::vector<Row> rows = {
      {"emoji", "a\n😀\nb\n", {2}},
      {"outside the BMP, and Latin with an accent", "𠀋x\n日本\n\né", {1, 4}},
      {"two on one line are one line", "😀😀\n", {1}},
      // Code page 932 writes these as the code of another character.
      {"wave dash", "a\n〜\n", {2}},
      {"yen sign", "¥100\nok", {1}},
      {"em dash and minus sign", "—\n−\n", {1, 2}},
      // Alone, half-width katakana pairs can be valid UTF-8, and the loader
      // reads such a file as UTF-8.
      {"text that comes out as valid UTF-8", "abc\nﾃｩ\nxyz", {2}},
      {"the same pair beside other Japanese text", "日本\nﾃｩ\n", {}},
      {"code page 932 has all of these", "日本語\n①ⅰ髙ｱ～－\\~\n", {}},
  };
  TempFolder folder;
  const TTemplateFile original = DecodeTemplateFile("\x93\xfa\r\n");
  ASSERT_EQ(original.Encoding, TTemplateEncoding::ShiftJis);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    TTemplateFile file = original;
    file.Text = row.Text;
    EXPECT_EQ(LinesNotEncodable(row.Text, TTemplateEncoding::ShiftJis), row.Lines);
    if (row.Lines.empty()) {
      const std::string saved = EncodeTemplateFile(file);
      EXPECT_EQ(DecodeTemplateFile(saved).Text, row.Text);
      EXPECT_EQ(EditorLines(file), LoaderLines(folder, saved));
    } else {
      try {
        EncodeTemplateFile(file);
        ADD_FAILURE() << "saved text Shift-JIS cannot hold";
      } catch (const TEncodeError& error) {
        EXPECT_EQ(error.Lines(), row.Lines);
      }
    }
    // UTF-8 holds every text, and the loader reads it back as it is.
    for (const TTemplateEncoding encoding : {TTemplateEncoding::Utf8, TTemplateEncoding::Utf8Bom}) {
      EXPECT_TRUE(LinesNotEncodable(row.Text, encoding).empty());
      file.Encoding = encoding;
      const std::string saved = EncodeTemplateFile(file);
      const TTemplateFile reread = DecodeTemplateFile(saved);
      EXPECT_EQ(reread.Encoding, encoding);
      EXPECT_EQ(reread.Text, row.Text);
      EXPECT_EQ(EditorLines(file), LoaderLines(folder, saved));
    }
  }
}

}  // namespace
