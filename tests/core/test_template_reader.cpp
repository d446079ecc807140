// SPDX-License-Identifier: Apache-2.0
// Reading template files: whole files, the byte 26, the encoding and the line
// rules, and the error that names the file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "TemplateReader.h"
#include "TemplateTestSupport.h"

namespace {

using platform::FileReadError;
using platform::ReadFileBytes;
using platform::ReadTemplateText;
using platform::TemplateLineReader;
using template_test::TempFolder;
using template_test::WriteBytes;
using Lines = std::vector<std::string>;

// Collects what Next yields until it returns false. Each view is copied into a string of its own,
// so the expected lines compare by content, NUL bytes included.
Lines Split(std::string_view Text) {
  Lines lines;
  TemplateLineReader reader(Text);
  std::string_view line;
  while (reader.Next(line)) lines.emplace_back(line);
  return lines;
}

// One CR anywhere changes the rule for the whole text: lines then end at CR, an LF right after
// that CR belongs to the end, and other LFs are content. So "a\n\rb" gives "a\n" and "b", while
// "a\r\r\nb" gives "a", "" and "b". An end at the very end of the text opens no further line: "\r"
// is one empty line, not two.
TEST(TemplateLineReader, LineRules) {
  struct Row {
    const char* Name;
    std::string Text;
    Lines Expected;
  };
  // Rows with a NUL pass their length, since a string built from a plain literal would stop at the
  // NUL.
  const std::vector<Row> rows = {
      {"empty text", "", {}},
      {"CR LF", "a\r\nb\r\n", {"a", "b"}},
      {"no end on the last line", "a\r\nb", {"a", "b"}},
      {"lone CR", "a\rb\r", {"a", "b"}},
      {"lone LF stays in the line", "a\nb\n\r", {"a\nb\n"}},
      {"LF CR", "a\n\rb", {"a\n", "b"}},
      {"CR CR LF", "a\r\r\nb", {"a", "", "b"}},
      {"empty lines", "\r\n\r\n\r", {"", "", ""}},
      {"one CR", "\r", {""}},
      {"one CR first keeps LF in the lines", "\ra\nb\n", {"", "a\nb\n"}},
      {"LF past the first eight bytes of a CR line",
       "0123456789\nabcdefgh\r\nx",
       {"0123456789\nabcdefgh", "x"}},
      {"NUL bytes stay", std::string("a\0b\r\n", 5), {std::string("a\0b", 3)}},
      // A text without CR: LF ends its lines.
      {"LF", "a\nb\n", {"a", "b"}},
      {"LF, no end on the last line", "a\nb", {"a", "b"}},
      {"LF, empty lines", "\n\na\n\n\nb", {"", "", "a", "", "", "b"}},
      {"one LF", "\n", {""}},
      {"LF, long lines", "0123456789abcdef\n0123456789\n", {"0123456789abcdef", "0123456789"}},
      {"LF, NUL bytes stay", std::string("a\0b\n", 4), {std::string("a\0b", 3)}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    EXPECT_EQ(Split(row.Text), row.Expected);
  }
}

// The order matters in both directions. Were the encoding judged before the cut, the 0x93 after
// byte 26 would make valid UTF-8 look like code page 932 and garble the 日 before it.
TEST(ReadTemplateText, CutsAtByte26ThenConverts) {
  struct Row {
    const char* Name;
    std::string Bytes;
    std::string Text;
  };
  // Literals are split after "\x1a" where a hex digit follows, because "\x1ac" would be read as
  // one escape.
  const std::vector<Row> rows = {
      {"no byte 26", "a\r\nb", "a\r\nb"},
      {"byte 26 ends the text",
       "a\r\nb\x1a"
       "c",
       "a\r\nb"},
      {"byte 26 first",
       "\x1a"
       "abc",
       ""},
      {"only the first byte 26 counts",
       "a\x1a"
       "b\x1a",
       "a"},
      {"invalid bytes after byte 26 leave UTF-8 as it is", "日\x1a\x93", "日"},
      {"code page 932 before byte 26", "\x93\xfa\x1a\xff", "日"},
      {"UTF-8 after byte 26 does not make code page 932 text UTF-8", "\x93\xfa\r\n\x1a日",
       "日\r\n"},
      {"large file", std::string(100000, 'x') + "\r\n", std::string(100000, 'x') + "\r\n"},
      {"a UTF-8 byte order mark is dropped", "\xEF\xBB\xBF#TITLE=x\r\n", "#TITLE=x\r\n"},
      {"only at the start", "a\xEF\xBB\xBF", "a\xEF\xBB\xBF"},
      {"one mark only",
       "\xEF\xBB\xBF\xEF\xBB\xBF"
       "a",
       "\xEF\xBB\xBF"
       "a"},
      {"a mark alone", "\xEF\xBB\xBF", ""},
  };
  TempFolder folder;
  // The rows share one file name, so each write has to replace the former content completely, also
  // when a short row follows the large one.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    WriteBytes(folder / "t.txt", row.Bytes);
    EXPECT_EQ(ReadTemplateText(folder / "t.txt"), row.Text);
  }
}

TEST(ReadFileBytes, ReadsFilesWithoutSize) {
  // Files under /proc report size 0 but have content.
  const std::string status = ReadFileBytes("/proc/self/status");
  // A reader that trusted the reported size would return an empty string and fail here.
  EXPECT_NE(status.find("Name:"), std::string::npos);
}

// Goes through ReadTemplateText, so an error of the file access has to reach its caller with path
// and code unchanged.
TEST(ReadFileBytes, ErrorsNameTheFileAndTheReason) {
  TempFolder folder;
  std::filesystem::create_directory(folder / "dir.txt");
  struct Row {
    std::string Path;
    int Errno;
  };
  // On Linux a directory can be opened for reading and fails with EISDIR at the read.
  // /proc/self/mem opens too, but reading at offset 0 gives EIO because address 0 is not mapped.
  const std::vector<Row> rows = {
      {folder / "missing.txt", ENOENT},
      {folder / "dir.txt", EISDIR},
      {"/proc/self/mem", EIO},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Path);
    try {
      ReadTemplateText(row.Path);
      // Records the failure without leaving the loop, so the remaining paths are still tried.
      ADD_FAILURE() << "no exception";
    } catch (const FileReadError& error) {
      EXPECT_EQ(error.Path(), row.Path);
      EXPECT_EQ(error.code().value(), row.Errno);
      const std::string what = error.what();
      EXPECT_NE(what.find(row.Path), std::string::npos) << what;
      EXPECT_NE(what.find(std::strerror(row.Errno)), std::string::npos) << what;
    }
  }
}

}  // namespace
