// SPDX-License-Identifier: Apache-2.0
// The settings object on real settings files in a temporary folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ProfileFile.h"
#include "SecretProtection.h"
#include "SettingsTestSupport.h"
#include "Unitini.h"

using settings_test::MessageCapture;
using settings_test::ModeOf;
using settings_test::ReadBytes;
using settings_test::ScopedEnv;
using settings_test::TempFolder;
using settings_test::WriteBytes;

namespace {

// The exact file that a save writes when no value was set or loaded. It has 21 keys, 5 in the
// first section and 16 in the second, which is the 21 that the tests on failed writes count.
// Insert, Delete, Field, Select and Update are among them, though Snapshot() has no entry for
// them.
const char kFromNothing[] =
    "[Form]\n"
    "left=0\n"
    "top=64\n"
    "width=800\n"
    "height=640\n"
    "state=0\n"
    "[setting]\n"
    "Login=FALSE\n"
    "Insert=FALSE\n"
    "Delete=FALSE\n"
    "Sw1=TRUE\n"
    "Field=FALSE\n"
    "Sw2=FALSE\n"
    "Select=FALSE\n"
    "Update=FALSE\n"
    "SelDB=0\n"
    "Format=\n"
    "DSN=\n"
    "Database=\n"
    "FileName=\n"
    "Pass=\n"
    "Server=\n"
    "User=\n";

// Every value a window can see, as text, to compare objects in one step.
std::vector<std::string> Snapshot(const TIni_Main& Ini) {
  // The order has to match kInitial, and the overflow test also picks entries by position: 0 is
  // the left edge and 1 the top.
  return {std::to_string(Ini.Left()),
          std::to_string(Ini.Top()),
          std::to_string(Ini.Width()),
          std::to_string(Ini.Height()),
          std::to_string(Ini.State()),
          BoolToText(Ini.Login()),
          BoolToText(Ini.Sw1()),
          BoolToText(Ini.Sw2()),
          std::to_string(Ini.SelDB()),
          Ini.Format(),
          Ini.DSN(),
          Ini.Database(),
          Ini.FileName(),
          Ini.Pass(),
          Ini.Server(),
          Ini.User()};
}

// The state of a new object, in the order of Snapshot(). Sw1 is the one switch that starts as
// true.
const std::vector<std::string> kInitial = {"0", "64", "800", "640", "0", "FALSE", "TRUE", "FALSE",
                                           "0", "",   "",    "",    "",  "",      "",     ""};

// Each value differs from its entry in kInitial, so a value that was reset or skipped would show
// in a snapshot.
void FillNonInitial(TIni_Main& Ini) {
  Ini.SetLeft(10);
  Ini.SetTop(20);
  Ini.SetWidth(1024);
  Ini.SetHeight(768);
  Ini.SetState(2);
  Ini.SetLogin(true);
  Ini.SetSw1(false);
  Ini.SetSw2(true);
  Ini.SetSelDB(4);
  Ini.SetFormat("0101");
  Ini.SetDSN("/home/u/db.dsn");
  Ini.SetDatabase("sales");
  Ini.SetFileName("/data/sales.mdb");
  Ini.SetPass("pw");
  Ini.SetServer("db.local");
  Ini.SetUser("admin");
}

class Settings : public ::testing::Test {
protected:
  std::string Value(const std::string& Section, const std::string& Key) const {
    // Reads the file without going through TIni_Main, so a test can check what was really stored.
    // The default "<missing>" tells an absent key from one with an empty value.
    return platform::GetProfileString(Section, Key, "<missing>", Path);
  }

  // Comes first because the variables and the path below are built from it.
  TempFolder Folder;
  // The key file goes to the test's folder, never to the real home.
  ScopedEnv ConfigEnv{"XDG_CONFIG_HOME", Folder / "config"};
  ScopedEnv HomeEnv{"HOME", Folder / "home"};
  const std::string Path = Folder / "sorvane.ini";
};

TEST_F(Settings, WritesEveryKeyInOrderIntoANewOwnerOnlyFile) {
  {
    // The inner block matters: the file is written by the destructor, so it can be checked after
    // the closing brace and not before.
    TIni_Main ini;
    ini.SetIniFileName(Path);
    EXPECT_FALSE(ini.FileFound());
    ini.SetAutoSave(true);
    ini.Load();
    EXPECT_FALSE(std::filesystem::exists(Path));  // nothing is written before the end
  }
  // The comparison covers the order of sections and keys and the line ends, not just the values.
  EXPECT_EQ(ReadBytes(Path), kFromNothing);
  EXPECT_EQ(ModeOf(Path), 0600u);
}

TEST_F(Settings, SavesOnceWhenDestroyedAndOnlyWithAutoSave) {
  WriteBytes(Folder / "plain-file", "");
  {
    // Declared outside the inner block so that it is still capturing when the object's destructor
    // saves and reports its failures.
    MessageCapture messages;
    {
      // Automatic saving is not switched on here, yet the destructor saves: it is the default, and
      // tests that must leave the file alone switch it off.
      TIni_Main ini;
      ini.SetIniFileName(Folder / "plain-file/sorvane.ini");
    }
    // The path leads through a plain file, so none of the 21 writes can succeed. A second save
    // would make it 42.
    EXPECT_EQ(messages.Texts.size(), 21u);  // one failed write per key: Save ran once
  }
  {
    TIni_Main ini;
    ini.SetIniFileName(Path);
    ini.SetAutoSave(false);
  }
  EXPECT_FALSE(std::filesystem::exists(Path));
}

TEST_F(Settings, InitialValuesStandWithoutAFile) {
  TIni_Main ini;
  EXPECT_EQ(Snapshot(ini), kInitial);
  EXPECT_EQ(ini.IniFileName(), "");
  ini.SetIniFileName(Path);
  EXPECT_EQ(ini.IniFileName(), Path);
  // A file that appears after the name was set is not read.
  WriteBytes(Path, "[Form]\nleft=5\n[setting]\nSw1=FALSE\n");
  // Whether there is a file is decided in SetIniFileName(), and Load() goes by that answer. So
  // left=5 and Sw1=FALSE are not picked up, although the file exists by now.
  ini.Load();
  EXPECT_FALSE(ini.FileFound());
  EXPECT_EQ(Snapshot(ini), kInitial);
  // Keeps the destructor from saving into the file that the test has just written.
  ini.SetAutoSave(false);
}

TEST_F(Settings, FileFoundOnlyForAFileAndNeverReset) {
  TIni_Main ini;
  ini.SetAutoSave(false);
  // A folder with the right name does not count as a settings file.
  std::filesystem::create_directory(Folder / "folder.ini");
  ini.SetIniFileName(Folder / "folder.ini");
  EXPECT_FALSE(ini.FileFound());
  WriteBytes(Path, "");
  ini.SetIniFileName(Path);
  EXPECT_TRUE(ini.FileFound());
  ini.SetIniFileName(Folder / "missing.ini");
  // Once a file has been found, the answer stays true, even after a name without a file is set.
  EXPECT_TRUE(ini.FileFound());
}

TEST_F(Settings, EmptySettingSectionUsesTheTextsForMissingKeys) {
  // Both sections exist but hold no keys, so the load runs and takes a substitute for each value.
  // This is a different path from having no file at all.
  WriteBytes(Path, "[Form]\n[setting]\n");
  TIni_Main ini;
  ini.SetIniFileName(Path);
  ini.Load();
  EXPECT_EQ(Snapshot(ini), kInitial);  // Login and Sw2 false, Sw1 true
  // Saves at once, so that the unused switches, which have no place in the snapshot, can be
  // checked in the file.
  ini.Save();
  // Select reads as true when missing, and is written back so.
  const std::vector<std::pair<const char*, const char*>> written = {
      {"Login", "FALSE"}, {"Insert", "FALSE"}, {"Delete", "FALSE"}, {"Sw1", "TRUE"},
      {"Field", "FALSE"}, {"Sw2", "FALSE"},    {"Select", "TRUE"},  {"Update", "FALSE"},
  };
  for (const auto& [key, text] : written) {
    SCOPED_TRACE(key);
    EXPECT_EQ(Value("setting", key), text);
  }
  ini.SetAutoSave(false);
}

TEST_F(Settings, AFileThatCannotBeReadGivesTheTextsForMissingKeys) {
  // The values differ from the initial ones, so the snapshot below would show if any of them had
  // been read.
  WriteBytes(Path, "[Form]\nleft=5\n[setting]\nSelect=FALSE\nSw1=FALSE\n");
  TIni_Main ini;
  ini.SetAutoSave(false);
  ini.SetIniFileName(Path);
  ASSERT_TRUE(ini.FileFound());
  // Found when the name was set, then gone: a folder stands in its place.
  std::filesystem::remove(Path);
  std::filesystem::create_directory(Path);
  // FileFound() is still true from before, so the load is attempted. It finds nothing readable and
  // treats each key as missing instead of failing.
  ini.Load();
  EXPECT_EQ(Snapshot(ini), kInitial);
  MessageCapture messages;
  ini.Save();
  // One message for each of the 21 keys, and the folder is not replaced by a file.
  EXPECT_EQ(messages.Texts.size(), 21u);
  EXPECT_TRUE(std::filesystem::is_directory(Path));
}

TEST(DigitsToInt, KeepsOnlyAsciiDigitsAndALeadingMinus) {
  // Bytes other than digits are dropped and the rest is read as one number: "-1,024" gives -1024
  // and "1 2 3" gives 123. A minus counts when no digit comes before it, so " -20" is negative but
  // "12-3" is 123. Leading zeros do not use up the range. With no digit left the result is 0. The
  // smallest number is written as a subtraction because 2147483648 does not fit an int.
  const std::vector<std::pair<std::string, int32_t>> rows = {
      {"0", 0},
      {"", 0},
      {"abc", 0},
      {"-", 0},
      {"-abc", 0},
      {"-0", 0},
      {"-8", -8},
      {" -20", -20},
      {"-1,024", -1024},
      {"-2147483648", -2147483647 - 1},
      {"12-3", 123},  // a minus that does not lead is dropped like any other byte
      {"+5", 5},
      {"1,024", 1024},
      {"12px", 12},
      {" 7 ", 7},
      {"1 2 3", 123},
      {"１２", 0},  // full-width digits are not digits
      {"３4５", 4},
      {"2147483647", 2147483647},
      {"000000000000000000000000000000000000042", 42},
      {"00000000000000000000000000000000000000", 0},
      {"0002147483647", 2147483647},
  };
  for (const auto& [text, expected] : rows) {
    SCOPED_TRACE(text);
    EXPECT_EQ(DigitsToInt(text), expected);
  }
}

TEST(DigitsToInt, NumbersOutsideThe32BitRangeAreAConversionError) {
  // The first two rows lie one step outside the range on either side. The message quotes the text
  // after the other bytes were dropped, not as it was given: "1,000,000,000,000" appears without
  // its commas and "0x4294967296" without the x, while leading zeros stay.
  const std::vector<std::pair<std::string, std::string>> rows = {
      {"2147483648", "'2147483648' は整数ではありません"},
      {"-2147483649", "'-2147483649' は整数ではありません"},
      {"-00099999999999", "'-00099999999999' は整数ではありません"},
      {"99999999999", "'99999999999' は整数ではありません"},
      {"1,000,000,000,000", "'1000000000000' は整数ではありません"},
      {"0x4294967296", "'04294967296' は整数ではありません"},
  };
  for (const auto& [text, message] : rows) {
    SCOPED_TRACE(text);
    try {
      DigitsToInt(text);
      // Reached only when no exception was thrown, which would otherwise let the row pass
      // unnoticed.
      ADD_FAILURE() << "no error";
    } catch (const EConvertError& error) {
      EXPECT_EQ(std::string(error.what()), message);
    }
  }
}

TEST(TextToBool, TrueOnlyForOneOrTrueInAnyCase) {
  // The whole text has to match. Blanks are not trimmed, "01" is not read as a number, and
  // full-width letters do not count, so anything unclear is false.
  const std::vector<std::pair<std::string, bool>> rows = {
      {"1", true},      {"TRUE", true},   {"true", true},   {"True", true}, {"tRuE", true},
      {"0", false},     {"2", false},     {"-1", false},    {"yes", false}, {"", false},
      {"FALSE", false}, {" TRUE", false}, {"TRUE ", false}, {"01", false},  {"ＴＲＵＥ", false},
  };
  for (const auto& [text, expected] : rows) {
    SCOPED_TRACE(text);
    EXPECT_EQ(TextToBool(text), expected);
  }
  EXPECT_EQ(BoolToText(true), "TRUE");
  EXPECT_EQ(BoolToText(false), "FALSE");
}

TEST_F(Settings, LoadsNumbersAndSwitchesFromTheirTexts) {
  struct Case {
    const char* Line;
    // Picks the one value that the line is about, as text, so that numbers and switches can share
    // a table.
    std::function<std::string(const TIni_Main&)> Get;
    std::string Expected;
  };
  const auto state = [](const TIni_Main& i) { return std::to_string(i.State()); };
  const auto selDb = [](const TIni_Main& i) { return std::to_string(i.SelDB()); };
  const auto width = [](const TIni_Main& i) { return std::to_string(i.Width()); };
  const auto login = [](const TIni_Main& i) { return BoolToText(i.Login()); };
  // These rows go through the file reader and the conversion together. In the last one the reader
  // ignores the case of the key and removes the blanks and the quotes, leaving True for
  // TextToBool(), which would refuse it with a blank attached. A key without a value gives 0 here,
  // not the initial width of 800.
  const std::vector<Case> cases = {
      {"[Form]\nstate=-1", state, "-1"},
      {"[setting]\nSelDB=-1", selDb, "-1"},
      {"[setting]\nSelDB=banana", selDb, "0"},
      {"[Form]\nwidth=00000000000000000000000000001280", width, "1280"},
      {"[Form]\nwidth=1,024px", width, "1024"},
      {"[Form]\nwidth=wide", width, "0"},
      {"[Form]\nwidth=", width, "0"},
      {"[setting]\nLogin=true", login, "TRUE"},
      {"[setting]\nLogin=1", login, "TRUE"},
      {"[setting]\nLogin=yes", login, "FALSE"},
      {"[setting]\nlogin = \"True\" ", login, "TRUE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Line);
    WriteBytes(Path, std::string(c.Line) + "\n");
    // A new object for each line, since FileFound() and the loaded values would carry over.
    TIni_Main ini;
    ini.SetAutoSave(false);
    ini.SetIniFileName(Path);
    ini.Load();
    EXPECT_EQ(c.Get(ini), c.Expected);
  }
}

TEST_F(Settings, OverflowStopsTheLoadAtItsKey) {
  // The width is one above the largest 32-bit number. The values after it differ from the initial
  // ones, so any that were still loaded would show.
  WriteBytes(Path,
             "[Form]\nleft=11\ntop=22\nwidth=2147483648\nheight=33\nstate=2\n"
             "[setting]\nLogin=TRUE\nSw1=FALSE\nSw2=TRUE\nSelDB=3\nFormat=11\nDSN=d\n"
             "Database=b\nFileName=f\nPass=p\nServer=s\nUser=u\n");
  TIni_Main ini;
  ini.SetAutoSave(false);
  ini.SetIniFileName(Path);
  try {
    ini.Load();
    ADD_FAILURE() << "no error";
  } catch (const EConvertError& error) {
    EXPECT_EQ(std::string(error.what()), "'2147483648' は整数ではありません");
  }
  // The left edge and the top were stored before the width failed. Everything from the width on
  // keeps its initial value, including the switches and texts of the second section.
  std::vector<std::string> expected = kInitial;
  expected[0] = "11";
  expected[1] = "22";
  EXPECT_EQ(Snapshot(ini), expected);
}

TEST_F(Settings, UnusedKeysSurviveALoadAndASaveAsTrueOrFalse) {
  // These five switches are not in Snapshot(), so they can be followed only by loading and saving.
  // What comes back is the meaning, not the spelling: "1" turns into TRUE, and "yes" or "-1" into
  // FALSE.
  const std::vector<std::pair<std::string, std::string>> rows = {
      {"Insert=true", "TRUE"}, {"Delete=1", "TRUE"},      {"Field=yes", "FALSE"},
      {"Select=0", "FALSE"},   {"Update=1", "TRUE"},      {"Insert=", "FALSE"},
      {"Field=TRUE", "TRUE"},  {"Select=FALSE", "FALSE"}, {"Update=-1", "FALSE"},
  };
  for (const auto& [line, written] : rows) {
    SCOPED_TRACE(line);
    WriteBytes(Path, "[setting]\n" + line + "\n");
    {
      TIni_Main ini;
      ini.SetIniFileName(Path);
      ini.Load();
    }
    // The part before the equals sign, for example "Insert" from "Insert=true".
    const std::string key = line.substr(0, line.find('='));
    EXPECT_EQ(Value("setting", key), written);
  }
}

TEST_F(Settings, TextValuesRoundTrip) {
  // Blanks at the ends, quotes, semicolons and equals signs all mean something in a settings file,
  // and a plain write would lose or misread some of them. Each text must come back exactly as it
  // was set.
  const std::vector<std::string> texts = {
      "",
      " leading blank",
      "trailing blank ",
      "\"double quoted\"",
      "'single quoted'",
      "a=b=c",
      "x;y ; z",
      "; starts with a semicolon",
      "データベース 名",
      " 「全角」 ",
      "C:\\データ\\販売.mdb",
      "\"",
      "'",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE("[" + text + "]");
    {
      TIni_Main ini;
      ini.SetIniFileName(Path);
      ini.SetFormat(text);
      ini.SetDSN(text);
      ini.SetDatabase(text);
      ini.SetFileName(text);
      ini.SetPass(text);
      ini.SetServer(text);
      // User gets a slightly different text, so mixing it up with another field would be noticed.
      ini.SetUser(text + "!");
    }
    TIni_Main ini;
    ini.SetAutoSave(false);
    ini.SetIniFileName(Path);
    ini.Load();
    EXPECT_EQ(ini.Format(), text);
    EXPECT_EQ(ini.DSN(), text);
    EXPECT_EQ(ini.Database(), text);
    EXPECT_EQ(ini.FileName(), text);
    EXPECT_EQ(ini.Pass(), text);
    EXPECT_EQ(ini.Server(), text);
    EXPECT_EQ(ini.User(), text + "!");
  }
}

// The result pane's last save: written after the other keys once a save has
// set its folder (a folder of any length, read back whole), never before.
TEST_F(Settings, TheLastSaveOfAResultIsWrittenOnceItHasAFolder) {
  // Longer than the 2047 bytes that an ordinary value read returns, and with a blank at the end,
  // which must survive as well.
  const std::string longFolder = "/home/u/" + std::string(3000, 'x') + " 出力 ";
  for (const std::string& folder : {std::string("/home/u/出力"), longFolder}) {
    SCOPED_TRACE(folder.substr(0, 20));
    {
      TIni_Main ini;
      ini.SetIniFileName(Path);
      ini.SetSaveFolder(folder);
      ini.SetSaveLf(true);
    }
    const std::string bytes = ReadBytes(Path);
    // The ordinary keys come first and unchanged. The next 9 characters are the new section's
    // heading with its line feed, so nothing is put in between.
    EXPECT_EQ(bytes.find(kFromNothing), 0u);
    EXPECT_EQ(bytes.substr(std::string(kFromNothing).size(), 9), "[Source]\n");
    TIni_Main ini;
    ini.SetAutoSave(false);
    ini.SetIniFileName(Path);
    ini.Load();
    EXPECT_EQ(ini.SaveFolder(), folder);
    EXPECT_TRUE(ini.SaveLf());
    // The next round must start without a file, or it would save over the entries of this one.
    std::filesystem::remove(Path);
  }
  // The line end reads as LF only from "LF", in any letter case.
  const struct {
    const char* Text;
    bool Lf;
  } lineEnds[] = {{"[Source]\nLineEnd=LF\n", true},     {"[source]\nlineend=lf\n", true},
                  {"[Source]\nLineEnd=CRLF\n", false},  {"[Source]\nLineEnd=\n", false},
                  {"[Source]\nLineEnd=LF CR\n", false}, {"[Source]\n", false}};
  for (const auto& lineEnd : lineEnds) {
    SCOPED_TRACE(lineEnd.Text);
    WriteBytes(Path, lineEnd.Text);
    TIni_Main ini;
    ini.SetAutoSave(false);
    ini.SetIniFileName(Path);
    ini.Load();
    EXPECT_EQ(ini.SaveLf(), lineEnd.Lf);
    // None of these files names a folder, and the line end is read all the same.
    EXPECT_EQ(ini.SaveFolder(), "");
  }
}

TEST_F(Settings, NumbersAreWrittenAsPlainDecimalTextAndReadBackAsWritten) {
  {
    TIni_Main ini;
    ini.SetIniFileName(Path);
    // A negative position, both ends of the 32-bit range and an ordinary number. DigitsToInt()
    // must accept what the save writes, so the two limits are checked in both directions.
    ini.SetLeft(-8);
    ini.SetTop(2147483647);
    ini.SetWidth(-2147483647 - 1);
    ini.SetHeight(7);
    ini.SetSelDB(-1);
  }
  EXPECT_EQ(Value("Form", "left"), "-8");
  EXPECT_EQ(Value("Form", "top"), "2147483647");
  EXPECT_EQ(Value("Form", "width"), "-2147483648");
  EXPECT_EQ(Value("Form", "height"), "7");
  EXPECT_EQ(Value("setting", "SelDB"), "-1");
  // What was written reads back as written, negative positions included.
  TIni_Main ini;
  ini.SetAutoSave(false);
  ini.SetIniFileName(Path);
  ini.Load();
  EXPECT_EQ(ini.Left(), -8);
  EXPECT_EQ(ini.Top(), 2147483647);
  EXPECT_EQ(ini.Width(), -2147483647 - 1);
  EXPECT_EQ(ini.SelDB(), -1);
}

TEST_F(Settings, ReadsACodePage932FileAndWritesItBackAsUtf8) {
  // "販売", "サーバー", "ソフト" and "表示" in code page 932, CR LF line ends, a
  // password in plain text, and a comment.
  WriteBytes(Path,
             "[Form]\r\nleft=100\r\ntop=50\r\nwidth=1024\r\nheight=768\r\nstate=0\r\n"
             "[setting]\r\n; \x95\x5C\x8E\xA6\r\nLogin=TRUE\r\nSw1=FALSE\r\nSw2=TRUE\r\nSelDB=2\r\n"
             "Format=0110\r\nDSN=\r\nDatabase=\x94\xCC\x94\x84\r\nFileName=\r\n"
             "Pass=plain-pw\r\nServer=\x83\x54\x81\x5B\x83\x6F\x81\x5B\r\n"
             "User=\x83\x5C\x83\x74\x83\x67\r\n");
  TIni_Main ini;
  ini.SetIniFileName(Path);
  ini.Load();
  // In code page 932 the second byte of 表 and of ソ has the value of an ASCII backslash. The
  // comment and the user name contain them to show that the text is converted as whole characters
  // and not byte by byte.
  EXPECT_EQ(Snapshot(ini),
            (std::vector<std::string>{"100", "50", "1024", "768", "0", "TRUE", "FALSE", "TRUE", "2",
                                      "0110", "", "販売", "", "plain-pw", "サーバー", "ソフト"}));
  // Saved explicitly, so that the file can be checked while the object still exists. Automatic
  // saving is switched off at the end to avoid a second save.
  ini.Save();
  const std::string bytes = ReadBytes(Path);
  // The comment line is kept and converted along with the values, although no key refers to it.
  EXPECT_NE(bytes.find("\r\n; 表示\r\n"), std::string::npos);
  EXPECT_NE(bytes.find("\r\nServer=サーバー\r\n"), std::string::npos);
  // The plain password has been replaced by its protected form in the same save.
  EXPECT_EQ(bytes.find("plain-pw"), std::string::npos);
  // No empty line was slipped in, and the next check shows that the first line feed still follows
  // a carriage return, so the file's own line ends are kept.
  EXPECT_EQ(bytes.find("\n\n"), std::string::npos);
  EXPECT_EQ(bytes.find_first_of('\n'), bytes.find("\r\n") + 1);
  ini.SetAutoSave(false);
}

TEST_F(Settings, FailedWritesShowOneMessagePerKeyAndChangeNoValue) {
  WriteBytes(Folder / "plain-file", "");
  const std::string path = Folder / "plain-file/sorvane.ini";
  TIni_Main ini;
  ini.SetAutoSave(false);
  ini.SetIniFileName(path);
  // Filled with values unlike the initial ones, because a failed save that reset the object would
  // otherwise go unnoticed.
  FillNonInitial(ini);
  const std::vector<std::string> before = Snapshot(ini);
  MessageCapture messages;
  ini.Save();
  // A carriage return separates the message from the path. One failed key does not stop the rest,
  // hence 21 equal texts.
  EXPECT_EQ(messages.Texts, std::vector<std::string>(21, "書込みに失敗しました\r" + path));
  EXPECT_EQ(Snapshot(ini), before);
  EXPECT_EQ(ReadBytes(Folder / "plain-file"), "");
}

TEST_F(Settings, PasswordIsNeverInTheFileInTheClear) {
  const std::string password = "s3cr3t パスワード";
  {
    TIni_Main ini;
    ini.SetIniFileName(Path);
    ini.SetPass(password);
  }
  const std::string bytes = ReadBytes(Path);
  // The two halves are searched for separately, so a leak of just one of them would be found too.
  EXPECT_EQ(bytes.find("s3cr3t"), std::string::npos);
  EXPECT_EQ(bytes.find("パスワード"), std::string::npos);
  EXPECT_TRUE(platform::IsProtectedSecret(Value("setting", "Pass")));
  // The key was made by the save itself, in the folder that the fixture's environment points to.
  EXPECT_EQ(ModeOf(Folder / "config/sorvane/secret.key"), 0600u);
  EXPECT_EQ(ModeOf(Folder / "config/sorvane"), 0700u);

  TIni_Main ini;
  ini.SetAutoSave(false);
  ini.SetIniFileName(Path);
  ini.Load();
  // A second object reads the password back, so the value must come from the file and the key, not
  // from memory.
  EXPECT_EQ(ini.Pass(), password);
}

TEST_F(Settings, PlainPasswordIsReadAsItStandsAndWrittenBackProtected) {
  WriteBytes(Path, "[setting]\nPass= typed by hand \n");
  {
    TIni_Main ini;
    ini.SetIniFileName(Path);
    ini.Load();
    // The blanks around the value are dropped, as for any unquoted text. Without the marker the
    // rest is taken literally as the password.
    EXPECT_EQ(ini.Pass(), "typed by hand");
  }
  // Loading and destroying the object was enough to replace the plain text; the password did not
  // have to be set again.
  EXPECT_EQ(ReadBytes(Path).find("typed by hand"), std::string::npos);
  TIni_Main ini;
  ini.SetAutoSave(false);
  ini.SetIniFileName(Path);
  ini.Load();
  EXPECT_EQ(ini.Pass(), "typed by hand");
}

TEST_F(Settings, LongPasswordsRoundTripWhole) {
  // The protected form grows by about a third; these lengths put it just
  // inside and just past what one ordinary value read can hold.
  struct Case {
    std::string Password;
    // Whether the stored form stays within 2047 bytes. Base64 grows in steps of 4 characters for 3
    // bytes, so a single extra password byte, from 1478 to 1479, can push the text past that
    // limit.
    bool FitsOrdinaryRead;
  };
  std::string kana;
  // Each of these characters takes 3 bytes in UTF-8, so the password is 3000 bytes long. The sizes
  // in this test count bytes.
  for (int i = 0; i < 1000; ++i) kana += "あ";
  const std::vector<Case> cases = {
      {std::string(1478, 'p'), true},
      {std::string(1479, 'p'), false},
      {kana, false},
      {std::string(30000, 'p'), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Password.size());
    {
      TIni_Main ini;
      ini.SetIniFileName(Path);
      ini.SetPass(c.Password);
      ini.SetUser("u");
    }
    // Asks for the whole value, because an ordinary read would cut the long ones and the length
    // check below would mean nothing.
    const std::string stored =
        platform::GetProfileString("setting", "Pass", "", Path, platform::kWholeValue);
    EXPECT_TRUE(platform::IsProtectedSecret(stored));
    EXPECT_EQ(stored.size() <= 2047, c.FitsOrdinaryRead) << stored.size();

    TIni_Main ini;
    ini.SetAutoSave(false);
    ini.SetIniFileName(Path);
    ini.Load();
    EXPECT_EQ(ini.Pass().size(), c.Password.size());
    // Compared inside EXPECT_TRUE so that a failure does not print tens of thousands of
    // characters.
    EXPECT_TRUE(ini.Pass() == c.Password);
    // User follows Pass in the file, so this shows that a very long line does not disturb the key
    // after it.
    EXPECT_EQ(ini.User(), "u");
  }
}

TEST_F(Settings, LongPlainPasswordIsReadWholeWhileOtherValuesAreCut) {
  // 2047 bytes is the most that an ordinary read returns, 2048 is the first length that gets cut,
  // and 5000 is well past it.
  for (std::size_t length : {2047u, 2048u, 5000u}) {
    SCOPED_TRACE(length);
    const std::string password(length, 'p');
    const std::string user(length, 'u');
    WriteBytes(Path, "[setting]\nPass=" + password + "\nUser=" + user + "\n");
    {
      TIni_Main ini;
      ini.SetIniFileName(Path);
      ini.Load();
      EXPECT_EQ(ini.Pass().size(), length);
      // The same length in another key is limited to 2047 bytes. The password alone is read
      // without that limit, since a sealed text missing its end could not be opened.
      EXPECT_EQ(ini.User().size(), 2047u);
    }
    // Written back protected, and still whole.
    EXPECT_TRUE(platform::IsProtectedSecret(
        platform::GetProfileString("setting", "Pass", "", Path, platform::kWholeValue)));
    TIni_Main ini;
    ini.SetAutoSave(false);
    ini.SetIniFileName(Path);
    ini.Load();
    EXPECT_EQ(ini.Pass().size(), length);
    EXPECT_TRUE(ini.Pass() == password);
  }
}

TEST_F(Settings, EmptyPasswordIsAnEmptyValue) {
  // An old password is in place, so the save must clear it and not just leave the key out.
  WriteBytes(Path, "[setting]\nPass=old\n");
  {
    TIni_Main ini;
    ini.SetIniFileName(Path);
    ini.SetPass("");
  }
  // An empty string and not "<missing>": the key stays in the file with nothing after the equals
  // sign. An empty password is not sealed.
  EXPECT_EQ(Value("setting", "Pass"), "");
  EXPECT_FALSE(std::filesystem::exists(Folder / "config/sorvane"));  // no key was needed
}

TEST_F(Settings, UnrecoverablePasswordLoadsAsEmpty) {
  std::string sealed;
  {
    TempFolder other;
    ScopedEnv env("XDG_CONFIG_HOME", other.Path().string());
    // Sealed with the key of another config folder. That folder goes away with the block, and the
    // fixture's own environment applies again afterwards.
    sealed = *platform::ProtectSecret("other user's password");
  }
  // Makes sure that a key of our own exists, so the foreign text fails because of the wrong key
  // and not for lack of one.
  ASSERT_TRUE(platform::ProtectSecret("makes our own key").has_value());
  std::string altered = *platform::ProtectSecret("ours");
  // Base64 ends in at most two padding signs, so the fifth character from the end belongs to the
  // sealed content. It is replaced by a different valid one.
  altered[altered.size() - 5] = altered[altered.size() - 5] == 'A' ? 'B' : 'A';

  for (const std::string& stored :
       {sealed, altered, std::string(platform::kProtectedMarker), sealed.substr(0, 30)}) {
    SCOPED_TRACE(stored);
    WriteBytes(Path, "[setting]\nPass=" + stored + "\nUser=u\n");
    TIni_Main ini;
    ini.SetAutoSave(false);
    ini.SetIniFileName(Path);
    ini.Load();
    EXPECT_EQ(ini.Pass(), "");
    // An unreadable password does not stop the load as an overflowing number does; the key after
    // it is still read.
    EXPECT_EQ(ini.User(), "u");
  }
}

TEST_F(Settings, PasswordThatCannotBeProtectedIsNotKept) {
  WriteBytes(Path, "[setting]\nPass=plain-pw\n");
  WriteBytes(Folder / "plain-file", "");
  ScopedEnv env("XDG_CONFIG_HOME", Folder / "plain-file");  // no key folder can be made
  // Outlives the object below, whose destructor causes the message.
  MessageCapture messages;
  {
    TIni_Main ini;
    ini.SetIniFileName(Path);
    ini.Load();
    EXPECT_EQ(ini.Pass(), "plain-pw");
  }
  // Exactly one message: only the password failed, and the other 20 keys were written.
  EXPECT_EQ(messages.Texts, std::vector<std::string>{"書込みに失敗しました\r" + Path});
  // The plain text is gone from the file although it could not be protected. Losing the stored
  // password is preferred to leaving it readable.
  EXPECT_EQ(Value("setting", "Pass"), "");
  // Written after the password, which shows that the save went on past the failure. The window
  // width was not in the file and now has its initial value.
  EXPECT_EQ(Value("setting", "User"), "");
  EXPECT_EQ(Value("Form", "width"), "800");
}

}  // namespace
