// SPDX-License-Identifier: Apache-2.0
// The body lines of the format table: they read and assign like strings, the
// lines of a loaded template show the template's one text, a reload or a
// failed load leaves no line showing a text that is gone, and setting up the
// table before main writes none of its lines.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "TemplateTestSupport.h"
#include "UnitMkSql.h"

namespace {

using template_test::CrLf;
using template_test::Load;
using template_test::TempFolder;
using template_test::WriteBytes;
using Lines = std::vector<std::string>;

// Whether any page of [Begin, End) is in memory.
bool AnyPageResident(const void* Begin, const void* End) {
  // Begin is rounded up and End down to a page, since a page that reaches past the range may be in
  // memory for its neighbours' sake. With pages of 4096, the range 5000 to 20000 becomes 8192 to
  // 16384, two pages.
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const std::uintptr_t from = (reinterpret_cast<std::uintptr_t>(Begin) + page - 1) / page * page;
  const std::uintptr_t to = reinterpret_cast<std::uintptr_t>(End) / page * page;
  if (to <= from) return false;
  std::vector<unsigned char> resident((to - from) / page);
  // A failed call returns true, so the caller's EXPECT_FALSE fails as well and a check that could
  // not be made does not pass.
  if (::mincore(reinterpret_cast<void*>(from), to - from, resident.data()) != 0) {
    ADD_FAILURE() << "mincore failed";
    return true;
  }
  for (unsigned char flags : resident) {
    // mincore gives a meaning to the lowest bit alone, so the others are masked off.
    if ((flags & 1) != 0) return true;
  }
  return false;
}

// Transparent huge pages for all memory would bring in a whole 2 MB around
// each record's first bytes, which the set-up does write.
bool HugePagesEverywhere() {
  std::ifstream in("/sys/kernel/mm/transparent_hugepage/enabled");
  std::stringstream text;
  text << in.rdbuf();
  // The kernel puts the mode in force in brackets. Where the file does not exist the text stays
  // empty and the answer is false.
  return text.str().find("[always]") != std::string::npos;
}

// First in this program: no test here fills the records near the end, so
// their lines are as the set-up left them.
TEST(FormatTableSetUp, WritesNoLine) {
  if (HugePagesEverywhere()) GTEST_SKIP() << "transparent huge pages are always on";
  for (int32_t position : {128, 200, 255}) {
    SCOPED_TRACE(position);
    const TFormatRec& r = FormatTable[position];
    EXPECT_FALSE(AnyPageResident(&r.Lines[1], &r.Lines[1023]));
  }
  // Unset lines read empty.
  EXPECT_EQ(FormatTable[200].Lines[500], "");
  // Reading a line brings its page into memory, so these reads must come after the residency
  // checks above.
  EXPECT_TRUE(FormatTable[200].Lines[500].empty());
}

// One line worked on step by step, and the text it must read afterwards.
struct LineCase {
  const char* Name;
  std::function<void(TFormatLine& Line, std::string& Held)> Steps;
  std::string Expected;
  // A case that names no other text expects the held string unchanged: a line must not write into
  // what it shows.
  std::string HeldAfter = "held text, long enough for the heap";
};

TEST(FormatLine, ReadsAndAssignsLikeAString) {
  const LineCase cases[] = {
      {"assigned a string", [](TFormatLine& L, std::string&) { L = std::string("plain text"); },
       "plain text"},
      {"assigned a literal", [](TFormatLine& L, std::string&) { L = "literal"; }, "literal"},
      {"assigned its own text",
       [](TFormatLine& L, std::string&) {
         L = "a line of its own, long enough for the heap";
         // The source lies in the line's own buffer, so the assignment must not free or overwrite
         // it before the copy is made.
         L = L.View();
       },
       "a line of its own, long enough for the heap"},
      {"assigned a part of its own text",
       [](TFormatLine& L, std::string&) {
         L = "0123456789 0123456789 0123456789";
         L = L.View().substr(11);
       },
       "0123456789 0123456789"},
      {"a copy of itself",
       [](TFormatLine& L, std::string&) {
         L = "copied onto itself";
         const TFormatLine& same = L;
         L = same;
       },
       "copied onto itself"},
      {"shows held text", [](TFormatLine& L, std::string& H) { L.Show(H); },
       "held text, long enough for the heap"},
      {"shows part of held text",
       [](TFormatLine& L, std::string& H) { L.Show(std::string_view(H).substr(5, 4)); }, "text"},
      {"shows empty text",
       [](TFormatLine& L, std::string& H) { L.Show(std::string_view(H.data(), 0)); }, ""},
      {"shown, then changed in place: the held text stays",
       [](TFormatLine& L, std::string& H) {
         L.Show(H);
         // Own must first turn the shown text into a string of the line's own; appending through
         // the view would reach into H.
         L.Own() += " and more";
       },
       "held text, long enough for the heap and more"},
      {"shown, then assigned: the held text stays",
       [](TFormatLine& L, std::string& H) {
         L.Show(H);
         L = "replaced";
       },
       "replaced"},
      {"assigned, then shown",
       [](TFormatLine& L, std::string& H) {
         L = "first its own text";
         L.Show(H);
       },
       "held text, long enough for the heap"},
      {"shown, then cleared",
       [](TFormatLine& L, std::string& H) {
         L.Show(H);
         L.clear();
       },
       ""},
      {"a copy of a shown line keeps its text when the held text changes",
       [](TFormatLine& L, std::string& H) {
         TFormatLine shown{};
         shown.Show(H);
         L = shown;
         // The longer text moves H to another buffer, so L would point at freed memory if the copy
         // had taken over the view instead of the characters.
         H = "changed, and long enough to move elsewhere in memory";
       },
       "held text, long enough for the heap",
       "changed, and long enough to move elsewhere in memory"},
      {"a line copied from a shown line",
       [](TFormatLine& L, std::string& H) {
         TFormatLine shown{};
         shown.Show(H);
         const TFormatLine copy(shown);
         // The same length keeps H in its buffer and overwrites it in place: a copy that still
         // showed H would read as 35 times x.
         H.assign(H.size(), 'x');
         L = copy;
       },
       "held text, long enough for the heap", std::string(35, 'x')},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::string held = "held text, long enough for the heap";
    TFormatLine line{};
    c.Steps(line, held);
    EXPECT_EQ(line, c.Expected);
    EXPECT_EQ(line.size(), c.Expected.size());
    EXPECT_EQ(line.empty(), c.Expected.empty());
    // A line must also serve where a const std::string& is wanted, and give the same text there as
    // in a comparison, a concatenation or a stream.
    const std::string& asString = line;
    EXPECT_EQ(asString, c.Expected);
    EXPECT_EQ("[" + line + "]", "[" + c.Expected + "]");
    std::ostringstream printed;
    printed << line;
    EXPECT_EQ(printed.str(), c.Expected);
    EXPECT_EQ(held, c.HeldAfter);
  }
}

// The catalogue is global: clearing it before a test keeps out the records of others, clearing it
// after leaves no loaded text to the next.
class LoadedLines : public ::testing::Test {
protected:
  void SetUp() override { FormatCatalogue.Clear(); }
  void TearDown() override { FormatCatalogue.Clear(); }
};

// Lines long enough that a string of their own would sit on the heap.
Lines Numbered(const std::string& Stem, int Count) {
  Lines lines;
  for (int k = 0; k < Count; ++k) lines.push_back(Stem + " line " + std::to_string(k) + " ....");
  return lines;
}

TEST_F(LoadedLines, ShowTheTemplatesOneTextInFileOrder) {
  TempFolder folder;
  const Lines body = Numbered("body", 50);
  Lines file = body;
  file.insert(file.begin(), "#TITLE=one text");
  WriteBytes(folder / "a.txt", CrLf(file));
  Load(folder.Slash());
  const TFormatRec& r = FormatTable[0];
  ASSERT_EQ(r.LineCount, 50);
  for (int32_t k = 0; k < r.LineCount; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(r.Lines[k], body[k]);
    if (k == 0) continue;
    // Each line starts right after the one before and its CR LF.
    const std::string_view before = r.Lines[k - 1];
    EXPECT_EQ(std::string_view(r.Lines[k]).data(), before.data() + before.size() + 2);
  }
}

TEST_F(LoadedLines, ReloadLeavesNoLineShowingAGoneText) {
  TempFolder longer;
  WriteBytes(longer / "a.txt", CrLf(Numbered("old", 40)));
  Load(longer.Slash());
  const TFormatLine copied = FormatTable[0].Lines[30];

  TempFolder shorter;
  const Lines body = Numbered("new", 10);
  WriteBytes(shorter / "a.txt", CrLf(body));
  Load(shorter.Slash());

  const TFormatRec& r = FormatTable[0];
  EXPECT_EQ(template_test::BodyOf(r), body);
  // The new template has 10 lines; the 30 that the old one filled beyond them must be emptied, or
  // they would show the dropped text.
  for (int32_t k = 10; k < 40; ++k) EXPECT_EQ(r.Lines[k], "") << k;
  EXPECT_EQ(copied, "old line 30 ....");
}

TEST_F(LoadedLines, FailedLoadLeavesNoLineShowingAGoneText) {
  TempFolder before;
  for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
    WriteBytes(before / name, CrLf(Numbered(name, 20)));
  }
  Load(before.Slash());
  ASSERT_EQ(FormatCount, 3);

  TempFolder failing;
  WriteBytes(failing / "a.txt", CrLf({"A"}));
  WriteBytes(failing / "b.txt", CrLf({"B"}));
  template_test::LoadResult result;
  // b.txt disappears after the listing: the load ends there.
  EXPECT_THROW(template_test::LoadInto(failing.Slash(), result,
                                       [&] { std::filesystem::remove(failing / "b.txt"); }),
               std::exception);
  EXPECT_EQ(FormatCount, 1);
  EXPECT_EQ(template_test::BodyOf(FormatTable[0]), Lines{"A"});
  for (int32_t position : {1, 2}) {
    // Records 1 and 2 held b.txt and c.txt of the earlier load. The failed load completed record 0
    // alone, yet both must be emptied, since the text they showed is gone.
    for (int32_t k = 0; k < 20; ++k) {
      EXPECT_EQ(FormatTable[position].Lines[k], "") << position << " " << k;
    }
  }
}

TEST_F(LoadedLines, TheWorkRecordKeepsItsLinesWhenTheFormatIsReloaded) {
  TempFolder first;
  WriteBytes(first / "a.txt",
             CrLf({"#FIELDSEP=,", "SELECT * FROM a_table_name_long_enough", "##F    ###FIELD#"}));
  Load(first.Slash());
  std::string source;
  MakeSource({" NAME", " AGE"}, {}, "DB", "T", 0, source);

  TempFolder second;
  WriteBytes(second / "a.txt", CrLf({"something else altogether, and long", "x"}));
  Load(second.Slash());
  // Record 256 comes after the 256 formats and holds the expansion that MakeSource made. Its lines
  // must not show the template's text, which the second load replaces. The loop stays one line
  // with the CR LF between its fields inside, so the count is 2 and not 3.
  const TFormatRec& work = FormatTable[256];
  ASSERT_EQ(work.LineCount, 2);
  EXPECT_EQ(work.Lines[0], "SELECT * FROM a_table_name_long_enough");
  EXPECT_EQ(work.Lines[1], "    NAME, \r\n    AGE");
}

}  // namespace
