// SPDX-License-Identifier: Apache-2.0
// The directory listing and its wildcard rules, on real folders.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "TemplateTestSupport.h"
#include "UnitFile.h"
#include "WildcardMask.h"

namespace {

using template_test::TempFolder;
using template_test::WriteBytes;
using Names = std::vector<std::string>;

// Checks the wildcard mask on its own with a table of patterns and names, then the directory
// listing on folders built for each test with real files, links and a pipe. The listing tests hand
// over a list that often holds an old entry, so that a call which adds to it instead of replacing
// it shows up. Results are compared after sorting a copy, because a directory search promises no
// order of names.
Names Sorted(Names List) {
  std::sort(List.begin(), List.end());
  return List;
}

TEST(WildcardMask, MatchesLikeTheDirectorySearch) {
  struct Row {
    const char* Pattern;
    const char* Name;
    bool Matches;
  };
  // Most patterns have a hit and a near miss, since a mask must cover the whole name: "*.txt"
  // takes "a.b.txt" but not "a.txt.bak". Case is folded beyond ASCII, while full-width and plain
  // letters stay different.
  const std::vector<Row> rows = {
      {"*.txt", "a.txt", true},
      {"*.txt", "A.TXT", true},
      {"*.txt", "a.Txt", true},
      {"*.txt", ".txt", true},
      {"*.txt", "a.b.txt", true},
      {"*.txt", "表.txt", true},
      {"*.txt", "\xff.txt", true},  // not UTF-8: still one character
      {"*.txt", "a.txt.bak", false},
      {"*.txt", "atxt", false},
      {"*.txt", "a.txtx", false},
      {"*.txt", "a.tx", false},
      {"*.txt", "a.txt ", false},
      {"*.TXT", "a.txt", true},
      {"*", "anything.at.all", true},
      {"*", ".dot", true},
      {"*.*", "noextension", true},
      {"*.*", "a.b", true},
      {"*.", "noextension", true},
      {"*.", "a.b", false},
      {"a.*", "a", true},
      {"a.*", "a.b", true},
      {"a.*", "ab", false},
      {"?.txt", "a.txt", true},
      {"?.txt", "ab.txt", false},
      {"?.txt", ".txt", true},  // "?" matches nothing at a period
      {"?.txt", "表.txt", true},
      {"?.txt", "\xff.txt", true},
      {"a?", "a", true},  // and nothing at the end
      {"a?", "ab", true},
      {"a?", "abc", false},
      {"??", "a", true},
      {"??", "abc", false},
      {"a*b", "ab", true},
      {"a*b", "axxb", true},
      {"a*b", "axxc", false},
      {"*.t?t", "a.txt", true},
      {"*.t?t", "a.tt", false},
      {"t??.txt", "t01.txt", true},
      {"t??.txt", "t1.txt", true},
      {"t??.txt", "t001.txt", false},
      {"Ä*", "äx", true},
      {"ＡＢ", "ａｂ", true},
      {"ab", "ａｂ", false},
      {"abc", "abd", false},
      {"", "", true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.Pattern) + " / " + row.Name);
    EXPECT_EQ(platform::WildcardMask(row.Pattern).Matches(row.Name), row.Matches);
  }
}

TEST(ListFiles, NoListDoesNothing) {
  ListFiles("/nonexistent/*.txt", nullptr);
}

TEST(ListFiles, MissingFolderOrNoMatchGivesEmptyList) {
  TempFolder folder;
  WriteBytes(folder / "a.dat", "x");
  // The third mask uses a regular file as if it were a folder, which must end in an empty list
  // just like a folder that does not exist.
  for (const std::string& mask :
       {folder / "missing" + "/*.txt", folder / "*.txt", folder / "a.dat" + "/*.txt"}) {
    SCOPED_TRACE(mask);
    Names list = {"stale"};
    ListFiles(mask, &list);
    EXPECT_TRUE(list.empty());
  }
}

TEST(ListFiles, RegularFilesOnlyWithNamesWithoutFolder) {
  TempFolder folder;
  WriteBytes(folder / "a.txt", "a");
  WriteBytes(folder / "B.TXT", "b");
  WriteBytes(folder / ".dot.txt", "dot");
  WriteBytes(folder / "readonly.txt", "ro");
  ASSERT_EQ(::chmod((folder / "readonly.txt").c_str(), 0400), 0);
  WriteBytes(folder / "empty.txt", "");
  WriteBytes(folder / "other.dat", "other");
  std::filesystem::create_directory(folder / "folder.txt");
  // Links count as what they lead to: the one to a file is listed, the one to a folder and the
  // dangling one are not.
  std::filesystem::create_symlink(folder / "other.dat", folder / "tofile.txt");
  std::filesystem::create_symlink(folder / "folder.txt", folder / "tofolder.txt");
  std::filesystem::create_symlink(folder / "nothing", folder / "dangling.txt");
  ASSERT_EQ(::mkfifo((folder / "fifo.txt").c_str(), 0600), 0);

  Names list = {"stale"};
  ListFiles(folder / "*.txt", &list);
  EXPECT_EQ(Sorted(list),
            (Names{".dot.txt", "B.TXT", "a.txt", "empty.txt", "readonly.txt", "tofile.txt"}));

  // The same list goes in again, still holding six names, and must come out with the two new
  // matches alone.
  ListFiles(folder / "?.TXT", &list);
  EXPECT_EQ(Sorted(list), (Names{"B.TXT", "a.txt"}));
}

TEST(ListFiles, MaskWithoutFolderUsesTheWorkingFolder) {
  TempFolder folder;
  WriteBytes(folder / "here.txt", "x");
  const std::filesystem::path before = std::filesystem::current_path();
  // The working folder belongs to the whole process, so it is put back right after the call,
  // before the result is looked at.
  std::filesystem::current_path(folder.Slash());
  Names list;
  ListFiles("*.txt", &list);
  std::filesystem::current_path(before);
  EXPECT_EQ(list, Names{"here.txt"});
}

}  // namespace
