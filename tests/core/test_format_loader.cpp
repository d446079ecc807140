// SPDX-License-Identifier: Apache-2.0
// Loading the format catalogue from template files in a real folder: the line
// classifier, the line rules, the directives, the order, the limits and the
// errors.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "TemplateTestSupport.h"
#include "UnitMkSql.h"

namespace {

using template_test::BodyOf;
using template_test::CrLf;
using template_test::Load;
using template_test::LoadInto;
using template_test::TempFolder;
using template_test::WriteBytes;
using Lines = std::vector<std::string>;

TEST(ParseFormatLine, ClassifiesAndSplits) {
  struct Row {
    std::string Line;
    int32_t Result;
    std::string Key;
    std::string Value;
  };
  // 2 marks a line that starts with "##", 1 a directive with its key and value, -1 the rest. A
  // load ignores "# a comment" but keeps a plain line, and both give -1, so the result alone does
  // not tell them apart. The first "=" splits, which leaves "x=y" as a value. The key is put in
  // capitals and loses the blanks before "="; the value loses those at its start and keeps those
  // at its end. Control bytes such as 1 and 31 count as blanks there, the full-width blank does
  // not.
  const std::vector<Row> rows = {
      {"##", 2, "", ""},
      {"##F###FIELD#", 2, "", ""},
      {"##x=1", 2, "", ""},
      {"#", -1, "", ""},
      {"# a comment", -1, "", ""},
      {"#TITLE", -1, "", ""},
      {"", -1, "", ""},
      {"TITLE=x", -1, "", ""},
      {"#TITLE=abc", 1, "#TITLE", "abc"},
      {"#title =  abc  ", 1, "#TITLE", "abc  "},
      {"#Title\t=\tx=y", 1, "#TITLE", "x=y"},
      {"#AutoQuo=on", 1, "#AUTOQUO", "on"},
      {"# TITLE=abc", 1, "# TITLE", "abc"},
      {"#TITLE=", 1, "#TITLE", ""},
      {"#=v", 1, "#", "v"},
      {"#TITLE=\x01\x1f x", 1, "#TITLE", "x"},
      {"#TITLE=　全角", 1, "#TITLE", "　全角"},
      {"#TI　TLE=x", 1, "#TI　TLE", "x"},
      {"#né=1", 1, "#Né", "1"},
      {"#TITLE\x1f=x\x1f", 1, "#TITLE", "x\x1f"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Line);
    // Old text in both strings shows that they are emptied when the line is no directive, not just
    // filled when it is.
    std::string key = "old key";
    std::string value = "old value";
    EXPECT_EQ(ParseFormatLine(row.Line, key, value), row.Result);
    EXPECT_EQ(key, row.Key);
    EXPECT_EQ(value, row.Value);
  }
}

class FormatLoaderTest : public ::testing::Test {
protected:
  void SetUp() override { FormatCatalogue.Clear(); }
  void TearDown() override { FormatCatalogue.Clear(); }
};

// One template file read on its own: what the record receives.
struct FileCase {
  const char* Name;
  std::string Bytes;
  Lines Body;
  // These defaults are what a template without directives gives, so a case sets just what differs.
  // The title is the name under which the test writes the file. AutoQuo is true after a load,
  // though it is false in a record that was merely cleared.
  std::string Title = "a.txt";
  std::string TextQ = "";
  bool AutoQuo = true;
  std::string Dummy = "";
  std::string FieldSep = "";
  std::string WhereSep = "";
};

TEST_F(FormatLoaderTest, OneTemplate) {
  const std::vector<FileCase> cases = [] {
    std::vector<FileCase> c;
    c.push_back({"no directives: file name as title, AutoQuo true", CrLf({"A", "B"}), {"A", "B"}});
    FileCase all{"the six directives",
                 CrLf({"#TITLE=題名", "#TEXTQ='", "#AUTOQUO=OFF", "#DUMMY=0", "#FIELDSEP=,",
                       "#WHERESEP=AND", "body"}),
                 {"body"}};
    all.Title = "題名";
    all.TextQ = "'";
    all.AutoQuo = false;
    all.Dummy = "0";
    // A separator is stored with one blank added after it: "," becomes ", " and "AND" below
    // becomes "AND ".
    all.FieldSep = ", ";
    all.WhereSep = "AND ";
    c.push_back(all);
    c.push_back({"an empty title falls back to the file name", CrLf({"#TITLE=", "x"}), {"x"}});
    FileCase twice{"a second occurrence replaces the first",
                   CrLf({"#TITLE=one", "#FIELDSEP=;", "#TITLE=two", "#FIELDSEP=,"}),
                   {}};
    twice.Title = "two";
    twice.FieldSep = ", ";
    c.push_back(twice);
    FileCase emptySep{
        "an empty separator value is one blank", CrLf({"#FIELDSEP=", "#WHERESEP="}), {}};
    // An empty value still gets the added blank, which differs from a template without the
    // directive, whose separator is empty.
    emptySep.FieldSep = " ";
    emptySep.WhereSep = " ";
    c.push_back(emptySep);
    FileCase names{"names in any case, with blanks or tabs before the equals sign",
                   CrLf({"#title =x", "#TextQ\t=\"", "#dUmMy \t= 9"}),
                   {}};
    names.Title = "x";
    names.TextQ = "\"";
    names.Dummy = "9";
    c.push_back(names);
    c.push_back({"a blank after # or a full-width blank in the name: ignored",
                 CrLf({"# TITLE=x", "#TI　TLE=y", "#TITLE　=z", "#OTHER=w", "body"}),
                 {"body"}});
    FileCase values{"blanks start a value are removed, at its end they stay",
                    CrLf({"#TITLE=  a b  ", "#TEXTQ=　'", "#DUMMY=\t"}),
                    {}};
    // Of "  a b  " the two leading blanks go and the two at the end stay. The full-width blank
    // before the quote is no blank to this rule, and a lone tab leaves an empty dummy.
    values.Title = "a b  ";
    values.TextQ = "　'";
    values.Dummy = "";
    c.push_back(values);
    FileCase lowerOn{"#AUTOQUO on in lower case is false", CrLf({"#AUTOQUO=on"}), {}};
    // Once the directive is given, "ON" in capitals is needed for true; the other values tried
    // here turn the flag off, the empty one included.
    lowerOn.AutoQuo = false;
    c.push_back(lowerOn);
    // Blanks after the value do not count here, unlike in a title. The OFF line comes first
    // because true is also the default, and ON alone would prove nothing.
    c.push_back({"#AUTOQUO ON with blanks around is true",
                 CrLf({"#AUTOQUO=OFF", "#AUTOQUO= \tON \t"}),
                 {}});
    FileCase emptyOn{"#AUTOQUO empty is false", CrLf({"#AUTOQUO="}), {}};
    emptyOn.AutoQuo = false;
    c.push_back(emptyOn);
    FileCase fullWidthOn{"#AUTOQUO with full-width letters is false", CrLf({"#AUTOQUO=ＯＮ"}), {}};
    fullWidthOn.AutoQuo = false;
    c.push_back(fullWidthOn);
    c.push_back({"empty lines and blank lines keep their places",
                 CrLf({"A", "", "  \t", "B", ""}),
                 {"A", "", "  \t", "B", ""}});
    c.push_back({"# alone and # with text are ignored; ## lines are body lines",
                 CrLf({"#", "#text", "##", "##x", "##a=b", "##F###FIELD#", "###TABLE#"}),
                 {"##", "##x", "##a=b", "##F###FIELD#", "###TABLE#"}});
    FileCase late{
        "a directive after the last body line takes effect", CrLf({"A", "#TITLE=late"}), {"A"}};
    late.Title = "late";
    c.push_back(late);
    c.push_back({"body lines are kept byte for byte",
                 CrLf({"  Lead and trail  ", "ＦＵＬＬ　ｗｉｄｔｈ", "MiXeD cAsE\t"}),
                 {"  Lead and trail  ", "ＦＵＬＬ　ｗｉｄｔｈ", "MiXeD cAsE\t"}});
    c.push_back({"LF line ends in a file without CR", "# one\nA\n\nB\n", {"A", "", "B"}});
    FileCase lfDirective{"LF line ends: a directive ends at its LF", "#TITLE=x\nA", {"A"}};
    lfDirective.Title = "x";
    c.push_back(lfDirective);
    FileCase anyCr{"any CR keeps LF in the line", "#TITLE=x\nA\r\nB\n", {"B\n"}};
    // One CR makes CR the line end for the whole text, with an LF right after it taken along;
    // other LFs are ordinary characters. The lines are "#TITLE=x\nA" and "B\n", so the title
    // reaches across the LF.
    anyCr.Title = "x\nA";
    c.push_back(anyCr);
    FileCase crAfter26{"a CR after byte 26 does not count", "#TITLE=x\nA\n\x1A\r\n", {"A"}};
    // The text is cut at byte 26 before the kind of line end is chosen, so this file still has LF
    // line ends.
    crAfter26.Title = "x";
    c.push_back(crAfter26);
    FileCase cp932Lf{
        "a code page 932 file with LF line ends", "#TITLE=\x93\xfa\x96\x7b\n\x95\x5c\n", {"表"}};
    cp932Lf.Title = "日本";
    c.push_back(cp932Lf);
    // A ends at a lone CR. After B comes a CR and then CR LF, which closes an empty line. The LF
    // after C stands before a CR, not after one, and so stays in the line.
    c.push_back({"a lone CR ends a line; CR CR LF is an empty line between",
                 "A\rB\r\r\nC\n\rD",
                 {"A", "B", "", "C\n", "D"}});
    c.push_back({"the last line needs no line end", "A\r\nB", {"A", "B"}});
    c.push_back({"an empty file has no lines", "", {}});
    c.push_back({"one line end alone is one empty line", "\r\n", {""}});
    FileCase marked{"a byte order mark before the first line is dropped",
                    "\xEF\xBB\xBF#TITLE=x\r\nA\r\n",
                    {"A"}};
    // With the mark left in, the first line would start with byte EF and not "#", and the
    // directive would be taken for a body line.
    marked.Title = "x";
    c.push_back(marked);
    c.push_back({"byte 26 ends the text within a line",
                 "A\r\nB\x1A"
                 "C\r\n#TITLE=late\r\n",
                 {"A", "B"}});
    c.push_back({"byte 26 right after a line end adds no line",
                 "A\r\n\x1A"
                 "B\r\n",
                 {"A"}});
    c.push_back({"bytes after byte 26 do not count for the encoding", "A\r\n\x1A\x93\xfa", {"A"}});
    FileCase cp932{"a code page 932 file is converted",
                   "#TITLE=\x93\xfa\x96\x7b\r\n\x95\x5c ###TABLE#\r\n\x87\x40\x81\x60\r\n",
                   {"表 ###TABLE#", "①～"}};
    // 87 40 is in the extension that code page 932 adds to Shift JIS, and 81 60 becomes the
    // full-width tilde U+FF5E rather than the wave dash U+301C, so a plain Shift JIS converter
    // would not do.
    cp932.Title = "日本";
    c.push_back(cp932);
    return c;
  }();

  for (const FileCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Clear runs in the loop because the fixture's runs once for the whole table; without it, a
    // value that the load left alone could still be the previous case's.
    FormatCatalogue.Clear();
    TempFolder folder;
    WriteBytes(folder / "a.txt", c.Bytes);
    const template_test::LoadResult result = Load(folder.Slash());
    ASSERT_EQ(FormatCount, 1);
    EXPECT_TRUE(result.Messages.empty());
    ASSERT_EQ(result.Entries, Lines{c.Title});
    const TFormatRec& r = FormatTable[0];
    EXPECT_EQ(r.ListIndex, 0);
    EXPECT_EQ(r.Title, c.Title);
    EXPECT_EQ(r.TextQ, c.TextQ);
    EXPECT_EQ(r.AutoQuo, c.AutoQuo);
    EXPECT_EQ(r.Dummy, c.Dummy);
    EXPECT_EQ(r.FieldSep, c.FieldSep);
    EXPECT_EQ(r.WhereSep, c.WhereSep);
    EXPECT_EQ(BodyOf(r), c.Body);
  }
}

TEST_F(FormatLoaderTest, MissingOrEmptyFolderGivesEmptyCatalogue) {
  TempFolder folder;
  // A folder whose name ends in .txt and a file with another ending: neither is a template. A
  // folder that does not exist is treated the same way, with no exception and no message.
  std::filesystem::create_directory(folder / "sub.txt");
  WriteBytes(folder / "note.text", "A");
  for (const std::string& path : {folder.Slash(), folder / "missing/"}) {
    SCOPED_TRACE(path);
    const template_test::LoadResult result = Load(path);
    EXPECT_EQ(FormatCount, 0);
    EXPECT_TRUE(result.Entries.empty());
    EXPECT_TRUE(result.Messages.empty());
  }
}

TEST_F(FormatLoaderTest, AnEmptyPathNamesNoFolderNotTheWorkingFolder) {
  TempFolder folder;
  WriteBytes(folder / "a.txt", "A");
  ASSERT_EQ(Load(folder.Slash()).Entries.size(), 1u);
  const std::filesystem::path before = std::filesystem::current_path();
  // The working folder now holds a template, so an empty path taken as "." would find it. The old
  // folder is restored before the checks.
  std::filesystem::current_path(folder.Path());
  const template_test::LoadResult result = Load("");
  std::filesystem::current_path(before);
  EXPECT_EQ(FormatCount, 0);
  EXPECT_TRUE(result.Entries.empty());
  EXPECT_EQ(FormatTable[0].Title, "") << "the earlier load's record is emptied";
}

TEST_F(FormatLoaderTest, OrderIsFileNamesAsTextIgnoringCase) {
  TempFolder folder;
  // Titles run the other way round, so only the file names can give the order.
  const Lines sorted = {"_first.txt", "A.txt", "a10.txt", "a2.txt", "b.txt", "C.TXT", "あ.txt"};
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    // Titles run z, y, x and so on, and a body holds its file's name, which shows which file
    // landed in a record. The names sort as if in small letters, character by character: "_" (5F)
    // comes before "a" (61) though after "A" (41), "a10" before "a2" because 1 is less than 2, and
    // "A.txt" before "a10.txt" because "." is less than 1.
    WriteBytes(folder / sorted[i], CrLf({"#TITLE=" + std::string(1, char('z' - i)), sorted[i]}));
  }
  const template_test::LoadResult result = Load(folder.Slash());
  ASSERT_EQ(FormatCount, static_cast<int32_t>(sorted.size()));
  for (int32_t k = 0; k < FormatCount; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(FormatTable[k].ListIndex, k);
    EXPECT_EQ(BodyOf(FormatTable[k]), Lines{sorted[k]});
    EXPECT_EQ(result.Entries[k], FormatTable[k].Title);
  }
}

TEST_F(FormatLoaderTest, EveryRegularFileCountsAndFoldersDoNot) {
  TempFolder folder;
  WriteBytes(folder / ".hidden.txt", "hidden");
  WriteBytes(folder / "readonly.txt", "read-only");
  ASSERT_EQ(::chmod((folder / "readonly.txt").c_str(), 0444), 0);
  WriteBytes(folder / "target.dat", "linked");
  // The link is followed: its own name counts for the ending, its target for being a regular file
  // and for the content. target.dat itself is not listed, as it has another ending.
  std::filesystem::create_symlink(folder / "target.dat", folder / "link.txt");
  std::filesystem::create_directory(folder / "sub.txt");
  WriteBytes(folder / "sub.txt/inner.txt", "inner");
  WriteBytes(folder / "x.txt.bak", "backup");
  const template_test::LoadResult result = Load(folder.Slash());
  EXPECT_EQ(result.Entries, (Lines{".hidden.txt", "link.txt", "readonly.txt"}));
  ASSERT_EQ(FormatCount, 3);
  EXPECT_EQ(BodyOf(FormatTable[1]), Lines{"linked"});
}

TEST_F(FormatLoaderTest, SameTitlesStayApart) {
  TempFolder folder;
  WriteBytes(folder / "a.txt", CrLf({"#TITLE=same", "one"}));
  WriteBytes(folder / "b.txt", CrLf({"#TITLE=same", "two"}));
  EXPECT_EQ(Load(folder.Slash()).Entries, (Lines{"same", "same"}));
  EXPECT_EQ(BodyOf(FormatTable[1]), Lines{"two"});
}

TEST_F(FormatLoaderTest, EachRecordStartsAfresh) {
  TempFolder folder;
  WriteBytes(folder / "a.txt", CrLf({"#TITLE=A", "#TEXTQ='", "#AUTOQUO=OFF", "#DUMMY=0",
                                     "#FIELDSEP=,", "#WHERESEP=AND", "1", "2", "3"}));
  // b.txt gives no directive, so a value that a.txt left behind would show in record 1. AutoQuo
  // has to go back to true there and not stay OFF.
  WriteBytes(folder / "b.txt", CrLf({"x"}));
  Load(folder.Slash());
  ASSERT_EQ(FormatCount, 2);
  const TFormatRec& b = FormatTable[1];
  EXPECT_EQ(b.Title, "b.txt");
  EXPECT_EQ(b.TextQ, "");
  EXPECT_TRUE(b.AutoQuo);
  EXPECT_EQ(b.Dummy, "");
  EXPECT_EQ(b.FieldSep, "");
  EXPECT_EQ(b.WhereSep, "");
  EXPECT_EQ(BodyOf(b), Lines{"x"});
}

TEST_F(FormatLoaderTest, TemplateLimit) {
  const std::string limit = "フォーマットテキストは256個までです。すんません。";
  for (int count : {256, 257, 300}) {
    SCOPED_TRACE(count);
    FormatCatalogue.Clear();
    TempFolder folder;
    for (int i = 0; i < count; ++i) {
      char name[16];
      // Three digits with leading zeros make the order of names the order of numbers, so the last
      // template within the limit is t255.txt. A name takes 8 characters and its terminator,
      // within the 16.
      std::snprintf(name, sizeof name, "t%03d.txt", i);
      WriteBytes(folder / name, CrLf({name}));
    }
    const template_test::LoadResult result = Load(folder.Slash());
    EXPECT_EQ(FormatCount, 256);
    ASSERT_EQ(result.Entries.size(), 256u);
    EXPECT_EQ(result.Entries.back(), "t255.txt");
    EXPECT_EQ(BodyOf(FormatTable[255]), Lines{"t255.txt"});
    // 256 templates just fit and give no message. At 300 there is one message for the lot, not one
    // for each of the 44 left out, and the load ends without an exception.
    EXPECT_EQ(result.Messages, count > 256 ? Lines{limit} : Lines{});
    // The work record is never written by the loader.
    EXPECT_EQ(FormatTable[256].LineCount, 0);
  }
}

TEST_F(FormatLoaderTest, BodyLinesBeyondTheRecordAreReported) {
  for (int body : {1024, 1025, 1030}) {
    SCOPED_TRACE(body);
    FormatCatalogue.Clear();
    TempFolder folder;
    Lines lines;
    for (int k = 0; k < body; ++k) lines.push_back("line " + std::to_string(k));
    lines.push_back("#TITLE=長い");  // after the cut, still applied
    WriteBytes(folder / "long.txt", CrLf(lines));
    WriteBytes(folder / "next.txt", CrLf({"next"}));
    const template_test::LoadResult result = Load(folder.Slash());
    ASSERT_EQ(FormatCount, 2);
    EXPECT_EQ(result.Entries, (Lines{"長い", "next.txt"}));
    EXPECT_EQ(FormatTable[0].LineCount, 1024);
    EXPECT_EQ(FormatTable[0].Lines[1023], "line 1023");
    if (body == 1024) {
      EXPECT_TRUE(result.Messages.empty());
    } else {
      ASSERT_EQ(result.Messages.size(), 1u);
      EXPECT_EQ(result.Messages[0], "long.txt: 本文が1024行を超えたため、1025行目以降の" +
                                        std::to_string(body - 1024) + "行は読み込みませんでした。");
    }
  }
}

// A template that fails: the load ends with an exception naming the file and
// the system's reason, and the formats before it stay.
void ExpectFailureAfterFirst(const std::exception& Error, const std::string& Path, int Errno,
                             const template_test::LoadResult& Result) {
  // The path and the system's text for the error number must both be in the message. The record of
  // the failed template must be empty, with neither title nor lines from a read that did not
  // finish, and the list must not have an entry for it.
  const std::string what = Error.what();
  EXPECT_NE(what.find(Path), std::string::npos) << what;
  EXPECT_NE(what.find(std::strerror(Errno)), std::string::npos) << what;
  EXPECT_EQ(FormatCount, 1);
  EXPECT_EQ(Result.Entries, Lines{"first"});
  EXPECT_EQ(FormatTable[0].Title, "first");
  EXPECT_EQ(BodyOf(FormatTable[0]), Lines{"A"});
  EXPECT_EQ(FormatTable[1].LineCount, 0);
  EXPECT_EQ(FormatTable[1].Title, "");
}

TEST_F(FormatLoaderTest, UnreadableTemplateEndsTheLoad) {
  TempFolder folder;
  WriteBytes(folder / "a.txt", CrLf({"#TITLE=first", "A"}));
  // A regular file even for root that fails on read: this process's memory
  // at offset 0 is never mapped.
  std::filesystem::create_symlink("/proc/self/mem", folder / "b.txt");
  WriteBytes(folder / "c.txt", CrLf({"C"}));
  template_test::LoadResult result;
  try {
    LoadInto(folder.Slash(), result);
    FAIL() << "no exception";
  } catch (const std::exception& error) {
    // Reading address 0 of the process fails with EIO once the file is open, which makes this a
    // read error and not an open error.
    ExpectFailureAfterFirst(error, folder / "b.txt", EIO, result);
  }
}

TEST_F(FormatLoaderTest, TemplateThatCannotBeOpenedEndsTheLoad) {
  TempFolder folder;
  WriteBytes(folder / "a.txt", CrLf({"#TITLE=first", "A"}));
  WriteBytes(folder / "b.txt", CrLf({"B"}));
  template_test::LoadResult result;
  try {
    // The next template disappears after the listing.
    LoadInto(folder.Slash(), result, [&] { std::filesystem::remove(folder / "b.txt"); });
    FAIL() << "no exception";
  } catch (const std::exception& error) {
    ExpectFailureAfterFirst(error, folder / "b.txt", ENOENT, result);
  }
}

TEST_F(FormatLoaderTest, ReloadEmptiesRecordsNoLongerUsed) {
  TempFolder many;
  for (const char* name : {"a.txt", "b.txt", "c.txt"}) WriteBytes(many / name, CrLf({name}));
  Load(many.Slash());
  ASSERT_EQ(FormatCount, 3);
  TempFolder one;
  WriteBytes(one / "z.txt", CrLf({"z"}));
  EXPECT_EQ(Load(one.Slash()).Entries, Lines{"z.txt"});
  EXPECT_EQ(FormatCount, 1);
  for (int k : {1, 2}) {
    SCOPED_TRACE(k);
    EXPECT_EQ(FormatTable[k].Title, "");
    EXPECT_EQ(FormatTable[k].LineCount, 0);
    EXPECT_EQ(FormatTable[k].Lines[0], "");
  }
}

TEST_F(FormatLoaderTest, CodePage932FileNameIsShownAsUtf8) {
  TempFolder folder;
  WriteBytes(folder / "\x95\x5c.txt", CrLf({"A"}));
  // The name serves twice: its raw bytes open the file, and, for want of a #TITLE, it becomes the
  // title, converted from code page 932 because it is no valid UTF-8.
  EXPECT_EQ(Load(folder.Slash()).Entries, Lines{"表.txt"});
  EXPECT_EQ(BodyOf(FormatTable[0]), Lines{"A"});
}

// Everything a record holds, for comparing two loads of one folder.
std::string RecordText(const TFormatRec& R) {
  // Enumerations are written as numbers, and the type map by its size alone, so two records with
  // different maps of one size compare equal.
  std::string text = std::to_string(R.ListIndex) + "|" + R.Title + "|" + R.TextQ + "|" +
                     std::to_string(R.AutoQuo) + "|" + R.Dummy + "|" + R.FieldSep + "|" +
                     R.WhereSep + "|" + std::to_string(static_cast<int>(R.NameQuote)) + "|" +
                     std::to_string(static_cast<int>(R.NameEscape)) + "|" +
                     std::to_string(static_cast<int>(R.Language)) + "|" +
                     std::to_string(R.TrimEnd) + "|" + std::to_string(R.TypeMap.size()) + "|";
  for (const std::string& line : BodyOf(R)) text += line + "\n";
  return text;
}

// Titles first, then the bodies: the list shows at once what the whole load
// shows, a title found only past the start is put right, the message of a
// long template comes with its body, and the records end as the whole load
// leaves them.
TEST_F(FormatLoaderTest, TitlesFirstThenBodiesEndAsTheWholeLoad) {
  TempFolder folder;
  // 60 characters and CR LF, 400 times, make 24800 bytes, which takes the body past what the title
  // pass reads.
  Lines filler(400, "SELECT ###FIELD# FROM ###TABLE# -- padding to pass the start");
  Lines big = {"#TITLE=大きい", "#TEXTQ='", "#FIELDSEP=,"};
  big.insert(big.end(), filler.begin(), filler.end());
  Lines lateTitle = filler;
  // Both directives stand after the 400 lines: the title pass does not reach them, so the body
  // pass has to apply them.
  lateTitle.insert(lateTitle.end(), {"#TITLE=後ろの題", "#NAMEQUOTE=ON", "last"});
  Lines tooLong(1030, "##F###FIELD#");
  tooLong.insert(tooLong.begin(), "#TITLE=長い");
  WriteBytes(folder / "1_small.txt", CrLf({"#TITLE=小さい", "A"}));
  WriteBytes(folder / "2_big.txt", CrLf(big));
  WriteBytes(folder / "3_late.txt", CrLf(lateTitle));
  WriteBytes(folder / "4_long.txt", CrLf(tooLong));

  const template_test::LoadResult whole = Load(folder.Slash());
  std::vector<std::string> expected;
  for (int k = 0; k < FormatCount; ++k) expected.push_back(RecordText(FormatTable[k]));
  ASSERT_EQ(whole.Messages.size(), 1u);
  FormatCatalogue.Clear();

  template_test::LoadResult titles;
  LoadFormatTitles(
      folder.Slash(),
      [&](const std::string& Title) {
        titles.Entries.push_back(Title);
        // The callback returns the place of the title in the list. The load hands it back later as
        // Entry when that title has to change.
        return static_cast<int32_t>(titles.Entries.size() - 1);
      },
      [&](const std::string& Text) { titles.Messages.push_back(Text); });
  EXPECT_EQ(titles.Entries, (Lines{"小さい", "大きい", "3_late.txt", "長い"}));
  EXPECT_TRUE(titles.Messages.empty());
  EXPECT_EQ(FormatTable[2].LineCount, 0);  // not read yet
  ASSERT_TRUE(FormatBodiesPending());

  LoadPendingFormatBodies(
      [&](int32_t Entry, const std::string& Title) { titles.Entries.at(Entry) = Title; },
      [](int32_t) { FAIL() << "no template failed"; },
      [&](const std::string& Text) { titles.Messages.push_back(Text); });
  // After the second pass the list, the messages and the records must equal those of the whole
  // load: 後ろの題 has replaced the file name, and the message on the 1030 lines has arrived.
  EXPECT_FALSE(FormatBodiesPending());
  EXPECT_EQ(titles.Entries, whole.Entries);
  EXPECT_EQ(titles.Messages, whole.Messages);
  ASSERT_EQ(FormatCount, static_cast<int32_t>(expected.size()));
  for (int k = 0; k < FormatCount; ++k) EXPECT_EQ(RecordText(FormatTable[k]), expected[k]) << k;

  // A whole load drops what a load of titles left.
  LoadFormatTitles(
      folder.Slash(), [](const std::string&) { return 0; }, [](const std::string&) {});
  // Bodies are pending again with no second pass to come, so the whole load has to drop them
  // itself; left over, they could be written later into the records of another load.
  ASSERT_TRUE(FormatBodiesPending());
  Load(folder.Slash());
  EXPECT_FALSE(FormatBodiesPending());
}

// A large template gone before its body is read ends the list there, as a
// load that fails at it does.
TEST_F(FormatLoaderTest, ABodyThatCannotBeReadEndsTheList) {
  TempFolder folder;
  const Lines filler(400, "SELECT ###FIELD# FROM ###TABLE# -- padding to pass the start");
  WriteBytes(folder / "a.txt", CrLf({"#TITLE=first", "A"}));
  WriteBytes(folder / "b.txt", CrLf(filler));
  WriteBytes(folder / "c.txt", CrLf(filler));
  // b.txt and c.txt are too long for the title pass and wait for the second one; all three have a
  // record by then.
  LoadFormatTitles(
      folder.Slash(), [](const std::string&) { return FormatCount; }, [](const std::string&) {});
  ASSERT_EQ(FormatCount, 3);
  std::filesystem::remove(folder / "b.txt");
  int32_t kept = -1;
  EXPECT_THROW(
      LoadPendingFormatBodies([](int32_t, const std::string&) {},
                              [&](int32_t Count) { kept = Count; }, [](const std::string&) {}),
      std::system_error);
  // The callback gets the number of templates that stay, before the exception leaves. c.txt is
  // still there, but it comes after the failure and is dropped with b.txt, as in a whole load.
  EXPECT_EQ(kept, 1);
  EXPECT_EQ(FormatCount, 1);
  EXPECT_FALSE(FormatBodiesPending());
  for (int k : {1, 2}) {
    EXPECT_EQ(FormatTable[k].Title, "") << k;
    EXPECT_EQ(FormatTable[k].LineCount, 0) << k;
  }
  EXPECT_EQ(BodyOf(FormatTable[0]), Lines{"A"});
}

// The catalogue's Clear, the reset the tests use between them, takes a load,
// a titles-first one with bodies pending included, back to program start.
TEST_F(FormatLoaderTest, ClearTakesTheCatalogueBackToProgramStart) {
  TempFolder folder;
  WriteBytes(folder / "a.txt", CrLf({"#TITLE=first", "#NAMEQUOTE=ON", "#TYPE.*=x", "A"}));
  WriteBytes(folder / "b.txt", CrLf(Lines(400, "SELECT ###FIELD# -- padding to pass the start")));
  LoadFormatTitles(
      folder.Slash(), [](const std::string&) { return FormatCount; }, [](const std::string&) {});
  ASSERT_EQ(FormatCount, 2);
  ASSERT_TRUE(FormatBodiesPending());
  ASSERT_EQ(LoadedFormatFiles(), (Lines{"a.txt", "b.txt"}));
  std::string source;
  MakeSource({" X"}, {}, "", "", 0, source);
  // The expansion has filled record 256, the work record, so Clear has to empty that one as well.
  ASSERT_EQ(FormatTable[256].LineCount, 1);

  FormatCatalogue.Clear();
  EXPECT_EQ(FormatCount, 0);
  EXPECT_FALSE(FormatBodiesPending());
  EXPECT_TRUE(LoadedFormatFiles().empty());
  for (int k = 0; k < 257; ++k) {
    const TFormatRec& r = FormatTable[k];
    // AutoQuo is false here: a load sets it to true for a template without the directive, while a
    // record at program start has it off.
    EXPECT_TRUE(r.ListIndex == 0 && r.Title.empty() && !r.AutoQuo && r.LineCount == 0 &&
                r.Lines[0].empty() && r.NameQuote == TNameQuote::Off && r.TypeMap.empty())
        << k;
  }
  // Nothing of the titles-first load is read after it.
  LoadPendingFormatBodies([](int32_t, const std::string&) { FAIL() << "nothing is pending"; },
                          [](int32_t) { FAIL() << "nothing is pending"; },
                          [](const std::string&) {});
  EXPECT_EQ(FormatCount, 0);
}

}  // namespace
