// SPDX-License-Identifier: Apache-2.0
// The profile functions on real files in a temporary folder.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "ProfileFile.h"
#include "SettingsTestSupport.h"
#include "TextEncoding.h"

using platform::GetProfileString;
using platform::WriteProfileString;
using settings_test::ModeOf;
using settings_test::ReadBytes;
using settings_test::TempFolder;
using settings_test::WriteBytes;

namespace {

// Runs GetProfileString and WriteProfileString on real files and checks both the values returned
// and the bytes on disk. The read tests put the bytes in place themselves; the write tests compare
// the whole file afterwards, so a change to a neighbouring line shows up. Each test has its own
// TempFolder and shares no file with another. kNone is passed as the default where a missing key
// must be told apart from a key with an empty value.
const char kNone[] = "<default>";

// End follows the last line as well, so the text closes with a line end.
std::string JoinWith(const std::vector<std::string>& Lines, const std::string& End) {
  std::string out;
  for (const std::string& line : Lines) out += line + End;
  return out;
}

// Gives bare names, in the unspecified order of directory_iterator, so a caller that expects more
// than one entry has to sort. The tests use it to see that a failed write leaves no extra file
// behind.
std::vector<std::string> FolderEntries(const std::filesystem::path& Folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(Folder)) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

// Sections of the same name are read as one, whatever their case, and the first of two equal keys
// wins: Login gives TRUE, not "second". One matching pair of quotes is taken off after trimming,
// so ""x"" keeps its inner pair, while a lone quote or an unequal pair stays. A semicolon starts a
// comment only at the start of a line.
TEST(ProfileRead, FindsKeysIgnoringCaseTrimsAndUnquotesWithEveryLineEnd) {
  const std::vector<std::string> lines = {
      "orphan=before any section",
      "[Form]",
      "; hidden=comment",
      "left = 12 ",
      "Top=  '  quoted  '",
      "width=\"800\"",
      "mixed=\"a'",
      "lone=\"",
      "emptyquotes=\"\"",
      "doubled=\"\"x\"\"",
      "eq=a=b;c ; not a comment",
      "blank=",
      "no equals sign",
      "[ Setting ]",
      "login=TRUE",
      "Login=second",
      "\tindented\t=\tvalue\t",
      "[form]",
      "extra=from a second section of that name",
  };
  struct Case {
    const char* Section;
    const char* Key;
    std::string Expected;
  };
  const std::vector<Case> cases = {
      {"form", "LEFT", "12"},
      {"Form", "top", "  quoted  "},
      {"Form", "width", "800"},
      {"Form", "mixed", "\"a'"},
      {"Form", "lone", "\""},
      {"Form", "emptyquotes", ""},
      {"Form", "doubled", "\"x\""},
      {"Form", "eq", "a=b;c ; not a comment"},
      {"Form", "blank", ""},
      {"Form", "; hidden", kNone},
      {"Form", "no equals sign", kNone},
      {"Form", "orphan", kNone},
      {"Form", "extra", "from a second section of that name"},
      {"setting", "Login", "TRUE"},
      {"SETTING", "indented", "value"},
      {"setting", "left", kNone},
      {"Missing", "left", kNone},
  };
  TempFolder folder;
  const std::string path = folder / "a.ini";
  for (const char* end : {"\n", "\r\n", "\r"}) {
    WriteBytes(path, JoinWith(lines, end));
    for (const Case& c : cases) {
      // For a lone CR end[1] is the terminating NUL, which tells it from CR LF.
      SCOPED_TRACE(std::string("line end ") +
                   (end[0] == '\n' ? "LF"
                    : end[1]       ? "CRLF"
                                   : "CR") +
                   ", [" + c.Section + "] " + c.Key);
      EXPECT_EQ(GetProfileString(c.Section, c.Key, kNone, path), c.Expected);
    }
  }
}

TEST(ProfileRead, GivesTheDefaultWithoutAReadableFile) {
  TempFolder folder;
  EXPECT_EQ(GetProfileString("Form", "left", "0", folder / "missing.ini"), "0");
  EXPECT_EQ(GetProfileString("Form", "left", "0", folder.Path().string()), "0");  // a folder
  EXPECT_EQ(GetProfileString("Form", "left", "", folder / "missing.ini"), "");
}

TEST(ProfileRead, SkipsAByteOrderMark) {
  TempFolder folder;
  // If the mark stayed on the line, the line would not begin with "[", the section would not be
  // found and kNone would come back.
  WriteBytes(folder / "bom.ini", "\xEF\xBB\xBF[Form]\nleft=5\n");
  EXPECT_EQ(GetProfileString("Form", "left", kNone, folder / "bom.ini"), "5");
}

TEST(ProfileRead, ReadsCodePage932FilesWithCrLf) {
  TempFolder folder;
  // "サーバー" and "ソフト表示" in code page 932; several second bytes are ASCII
  // ("[" and "\").
  const std::string server = "\x83\x54\x81\x5B\x83\x6F\x81\x5B";
  const std::string comment = "\x83\x5C\x83\x74\x83\x67\x95\x5C\x8E\xA6";
  // Nothing in the file names its encoding, but 0x83 cannot start a UTF-8 character, so the bytes
  // are not valid UTF-8. They have to be decoded before the text is split: the last byte of
  // Server's value equals "[".
  WriteBytes(folder / "old.ini", "[setting]\r\n; " + comment + "\r\nServer=" + server +
                                     "\r\nUser=\x83\x5C\x83\x74\x83\x67\r\n");
  EXPECT_EQ(GetProfileString("setting", "Server", kNone, folder / "old.ini"), "サーバー");
  EXPECT_EQ(GetProfileString("setting", "User", kNone, folder / "old.ini"), "ソフト");
}

// The limit is in bytes, 2047 by default, and a character that would cross it is dropped whole.
// After "ab" 2045 bytes remain, which hold 681 characters of three bytes, so the result has 2 +
// 2043 = 2045.
TEST(ProfileRead, CutsLongValuesAtACharacterBoundary) {
  struct Case {
    std::string Value;
    std::size_t Expected;
  };
  const std::string kana = "あ";  // three bytes
  std::string kanaRun;
  for (int i = 0; i < 1000; ++i) kanaRun += kana;
  const std::vector<Case> cases = {
      {std::string(3000, 'x'), 2047}, {std::string(2047, 'x'), 2047},
      {std::string(2046, 'x'), 2046}, {kanaRun, 2046},  // 682 whole characters
      {"a" + kanaRun, 2047},                            // 1 + 682 * 3
      {"ab" + kanaRun, 2045},
  };
  TempFolder folder;
  const std::string path = folder / "long.ini";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Value.size());
    // Writing does not cut: the read with kWholeValue below gets the full text back from the same
    // file.
    ASSERT_TRUE(WriteProfileString("s", "k", c.Value, path));
    std::string read = GetProfileString("s", "k", "", path);
    EXPECT_EQ(read.size(), c.Expected);
    EXPECT_EQ(read, c.Value.substr(0, c.Expected));
    EXPECT_TRUE(platform::IsValidUtf8(read));
    EXPECT_EQ(GetProfileString("s", "k", "", path, platform::kWholeValue), c.Value);
    // The default text is cut the same way.
    EXPECT_EQ(GetProfileString("s", "missing", c.Value, path), read);
  }
  // The size counts one byte for a terminator, as 2048 would for 2047, so 5 leaves room for four
  // bytes. "ab" takes two, and the next character needs three.
  EXPECT_EQ(GetProfileString("s", "missing", "ab日本", path, 5), "ab");
}

// Each case compares the complete file and then reads the value back, so added quotes must also
// come off again.
TEST(ProfileWrite, ChangesOnlyItsKeyAndKeepsEverythingElse) {
  struct Case {
    const char* What;
    std::string Before;
    const char* Section;
    const char* Key;
    std::string Value;
    std::string After;
  };
  // On a replaced line the text up to and including "=" is kept, so "  LEFT = 1" becomes "  LEFT
  // =7". A new key goes behind the last key of the first section of that name, ahead of any blank
  // line, or directly under the header if there are no keys. Added lines take the file's own line
  // end, and LF in an empty file.
  const std::vector<Case> cases = {
      {"replace in place", "; head\n[Form]\nleft=1\n; note\ntop=2\n\n[setting]\nUser=a\n", "Form",
       "top", "5", "; head\n[Form]\nleft=1\n; note\ntop=5\n\n[setting]\nUser=a\n"},
      {"other case keeps the file's spelling", "[FORM]\n  LEFT = 1\n", "Form", "left", "7",
       "[FORM]\n  LEFT =7\n"},
      {"new key after the section's last key", "[Form]\nleft=1\n\n[setting]\nUser=a\n", "Form",
       "top", "64", "[Form]\nleft=1\ntop=64\n\n[setting]\nUser=a\n"},
      {"new key in a section without keys", "[Form]\n; c\n[setting]\n", "Form", "left", "0",
       "[Form]\nleft=0\n; c\n[setting]\n"},
      {"new section at the end", "[Form]\nleft=1\n", "setting", "Login", "TRUE",
       "[Form]\nleft=1\n[setting]\nLogin=TRUE\n"},
      {"last line without a line end", "[Form]\nleft=1", "Form", "top", "2",
       "[Form]\nleft=1\ntop=2\n"},
      {"CR LF file stays CR LF", "[Form]\r\nleft=1\r\n", "setting", "User", "x",
       "[Form]\r\nleft=1\r\n[setting]\r\nUser=x\r\n"},
      {"empty file", "", "Form", "left", "0", "[Form]\nleft=0\n"},
      {"blanks at the ends are quoted", "[Form]\nv=1\n", "Form", "v", " a ", "[Form]\nv=\" a \"\n"},
      {"surrounding quotes are quoted", "", "s", "v", "'x'", "[s]\nv=\"'x'\"\n"},
      {"byte order mark kept", "\xEF\xBB\xBF[Form]\nleft=1\n", "Form", "left", "2",
       "\xEF\xBB\xBF[Form]\nleft=2\n"},
      {"key in a second section of that name", "[Form]\na=1\n[Other]\n[form]\nb=2\n", "Form", "b",
       "3", "[Form]\na=1\n[Other]\n[form]\nb=3\n"},
      {"new key into the first section of that name", "[Form]\na=1\n[Other]\n[form]\nb=2\n", "Form",
       "c", "4", "[Form]\na=1\nc=4\n[Other]\n[form]\nb=2\n"},
      {"code page 932 file becomes UTF-8",
       "[setting]\r\n; \x83\x5C\x83\x74\x83\x67\x95\x5C\x8E\xA6\r\nServer=\x83\x54\x81\x5B\r\n",
       "setting", "User", "ユーザ", "[setting]\r\n; ソフト表示\r\nServer=サー\r\nUser=ユーザ\r\n"},
  };
  TempFolder folder;
  const std::string path = folder / "w.ini";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    // Starts each case from its own bytes, so the cases do not depend on their order.
    WriteBytes(path, c.Before);
    ASSERT_TRUE(WriteProfileString(c.Section, c.Key, c.Value, path));
    EXPECT_EQ(ReadBytes(path), c.After);
    EXPECT_EQ(GetProfileString(c.Section, c.Key, kNone, path), c.Value);
  }
}

TEST(ProfileWrite, ValuesReadBackUnchanged) {
  // Values that look like syntax. Two quotes alone would read back as an empty value if written as
  // they are, so a value within matching quotes needs another pair around it, as does one with
  // blanks at an end.
  const std::vector<std::string> values = {
      "",
      "plain",
      " lead",
      "trail ",
      "  both  ",
      "\ttab\t",
      "\"quoted\"",
      "'single'",
      "\"",
      "'",
      "\"mixed'",
      "\"\"",
      "''x''",
      "a=b",
      "x;y",
      "; semi",
      "[bracket]",
      "= ",
      "日本語 テキスト",
      " 「全角」 ",
      "表示ソフト",
      "C:\\path\\to\\file.mdb",
  };
  TempFolder folder;
  const std::string path = folder / "round.ini";
  // Twice: the first pass adds every key, the second replaces them.
  for (int pass = 0; pass < 2; ++pass) {
    for (std::size_t i = 0; i < values.size(); ++i) {
      ASSERT_TRUE(WriteProfileString("setting", "Key" + std::to_string(i), values[i], path));
    }
    // Reading starts only after all keys are written, so a write that damages another key's line
    // is caught.
    for (std::size_t i = 0; i < values.size(); ++i) {
      SCOPED_TRACE("pass " + std::to_string(pass) + ": [" + values[i] + "]");
      EXPECT_EQ(GetProfileString("setting", "Key" + std::to_string(i), kNone, path), values[i]);
    }
  }
}

// Each of these would read back as something else: key "a=b" as key a, ";k" as a comment, "[k" as
// a section header, and a line break would start a new line. The call must return false and leave
// the file as it was.
TEST(ProfileWrite, RefusesWhatOneLineCannotHold) {
  struct Case {
    const char* What;
    std::string Section;
    std::string Key;
    std::string Value;
  };
  // The NUL case gives its length, because a std::string made from the bare literal would end at
  // the NUL and hold only "a".
  const std::vector<Case> cases = {
      {"LF in value", "s", "k", "a\nb"},
      {"CR in value", "s", "k", "a\rb"},
      {"NUL in value", "s", "k", std::string("a\0b", 3)},
      {"value not UTF-8", "s", "k", "\xFF\xFE"},
      {"= in key", "s", "a=b", "v"},
      {"empty key", "s", "", "v"},
      {"key with blanks at an end", "s", " k", "v"},
      {"key starting with [", "s", "[k", "v"},
      {"key starting with ;", "s", ";k", "v"},
      {"] in section", "a]b", "k", "v"},
      {"empty section", "", "k", "v"},
      {"line break in section", "a\nb", "k", "v"},
  };
  TempFolder folder;
  const std::string path = folder / "keep.ini";
  const std::string before = "[s]\nk=old\n";
  WriteBytes(path, before);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    EXPECT_FALSE(WriteProfileString(c.Section, c.Key, c.Value, path));
    EXPECT_EQ(ReadBytes(path), before);
  }
}

TEST(ProfileWrite, NewFileIsOwnerOnlyAndAReplacedFileKeepsItsMode) {
  TempFolder folder;
  const mode_t oldMask = ::umask(0);  // even with no mask, a new file is 0600
  // EXPECT and not ASSERT: ASSERT would leave the test at once on failure, and the changed umask,
  // which belongs to the whole process, would stay in force.
  EXPECT_TRUE(WriteProfileString("s", "k", "v", folder / "new.ini"));
  ::umask(oldMask);
  EXPECT_EQ(ModeOf(folder / "new.ini"), 0600u);

  for (unsigned mode : {0644u, 0640u, 0600u}) {
    // The trace prints the mode in decimal, so 0644 appears as 420.
    SCOPED_TRACE(mode);
    const std::string path = folder / "old.ini";
    WriteBytes(path, "[s]\nk=1\n");
    // Set explicitly, because the mode of a file made by WriteBytes may depend on the umask.
    std::filesystem::permissions(path, static_cast<std::filesystem::perms>(mode));
    EXPECT_TRUE(WriteProfileString("s", "k", "2", path));
    EXPECT_EQ(ModeOf(path), mode);
    EXPECT_EQ(ReadBytes(path), "[s]\nk=2\n");
  }
}

TEST(ProfileWrite, WritesThroughASymbolicLink) {
  TempFolder folder;
  WriteBytes(folder / "real.ini", "[s]\nk=1\n");
  std::filesystem::create_symlink(folder / "real.ini", folder / "link.ini");
  EXPECT_TRUE(WriteProfileString("s", "k", "2", folder / "link.ini"));
  // Renaming a new file onto the link's own path would replace the link with a plain file, so the
  // write has to go to the link's target.
  EXPECT_TRUE(std::filesystem::is_symlink(folder / "link.ini"));
  EXPECT_EQ(ReadBytes(folder / "real.ini"), "[s]\nk=2\n");
}

// Three causes: the parent is a plain file, the target itself is a folder, and the parent does not
// exist. The final listing shows that neither the missing folder nor a temporary file was created.
TEST(ProfileWrite, ReportsFailureWhereNoFileCanBeWritten) {
  TempFolder folder;
  WriteBytes(folder / "plain-file", "not a folder");
  std::filesystem::create_directory(folder / "a-folder.ini");
  for (const std::string& path : {folder / "plain-file/sorvane.ini", folder / "a-folder.ini",
                                  folder / "no-such-folder/sorvane.ini"}) {
    SCOPED_TRACE(path);
    EXPECT_FALSE(WriteProfileString("s", "k", "v", path));
  }
  EXPECT_EQ(ReadBytes(folder / "plain-file"), "not a folder");
  EXPECT_TRUE(std::filesystem::is_directory(folder / "a-folder.ini"));
  std::vector<std::string> entries = FolderEntries(folder.Path());
  std::sort(entries.begin(), entries.end());
  EXPECT_EQ(entries, (std::vector<std::string>{"a-folder.ini", "plain-file"}));
}

// A file size limit makes the write of the new file stop partway, as a full
// disk does, also for root.
class FileSizeLimit {
public:
  // The signal is ignored before the limit is lowered, because the default action of SIGXFSZ ends
  // the process. Once it is ignored, a write beyond the limit fails with EFBIG instead.
  explicit FileSizeLimit(rlim_t Bytes) {
    FOldHandler = ::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &FOld);
    struct rlimit limit = FOld;
    // Only the soft limit changes. The hard limit stays, so the destructor can raise the soft one
    // again without privileges.
    limit.rlim_cur = Bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  // A copy would restore the limit and the handler a second time, possibly while the other object
  // is still meant to hold them.
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &FOld);
    ::signal(SIGXFSZ, FOldHandler);
  }

private:
  struct rlimit FOld {};
  sighandler_t FOldHandler;
};

TEST(ProfileWrite, OldFileStaysWholeWhenTheWriteFailsPartway) {
  TempFolder folder;
  const std::string path = folder / "sorvane.ini";
  const std::string before = "[Form]\r\nleft=1\r\n; keep me\r\n[setting]\r\nUser=someone\r\n";
  WriteBytes(path, before);
  // Well over the 1024 bytes allowed below, while the old file is far smaller, so it is the new
  // content that hits the limit.
  const std::string big(8192, 'z');
  {
    // The limit holds for the whole process, so the block ends it before the checks and the second
    // write.
    FileSizeLimit limit(1024);
    EXPECT_FALSE(WriteProfileString("setting", "Format", big, path));
  }
  EXPECT_EQ(ReadBytes(path), before);
  // A single entry means that the partly written new file has been removed.
  EXPECT_EQ(FolderEntries(folder.Path()), std::vector<std::string>{"sorvane.ini"});

  // Without the limit the same write goes through.
  EXPECT_TRUE(WriteProfileString("setting", "Format", big, path));
  // The size of 9000 leaves room for all 8192 characters; the default would cut the value at 2047.
  EXPECT_EQ(GetProfileString("setting", "Format", "", path, 9000), big);
  EXPECT_EQ(GetProfileString("setting", "User", "", path), "someone");
}

}  // namespace
