// SPDX-License-Identifier: Apache-2.0
// Where settings and templates live: beside a portable executable, in the
// user's XDG folders for an installed one, and the filling of the user's
// template folder from the shipped templates.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "ProgramFolders.h"
#include "SecretProtection.h"
#include "SettingsTestSupport.h"

using platform::FillUserFormats;
using platform::FolderMode;
using platform::LocateProgramFolders;
using platform::PrepareProgramFolders;
using platform::ProgramFolders;
using platform::UserEnvironment;
using settings_test::ModeOf;
using settings_test::ReadBytes;
using settings_test::ScopedEnv;
using settings_test::TempFolder;
using settings_test::WriteBytes;

namespace fs = std::filesystem;

namespace {

// Gives the names in sorted order, because directory iteration promises none and the tests compare
// against fixed lists. Hidden files are included, so the list file ".shipped" shows up and sorts
// before the templates. A missing folder makes the iterator throw, which fails the test.
std::vector<std::string> Entries(const std::string& Folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(Folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// An installed layout in a temporary folder: <root>/usr/bin/sorvane with the
// shipped templates in <root>/usr/share/sorvane/format/, and a home folder.
class ProgramFoldersTest : public ::testing::Test {
protected:
  // The executable is an empty file, and no "format" folder stands beside it, which is what makes
  // this layout count as installed. The user's template folder is left out on purpose, so a test
  // can see whether a start makes it.
  ProgramFoldersTest() {
    fs::create_directories(Root / "usr/bin");
    fs::create_directories(Shipped());
    fs::create_directories(Home());
    WriteBytes(Exe(), "");
  }

  std::string Exe() const { return Root / "usr/bin/sorvane"; }
  std::string Shipped() const { return Root / "usr/share/sorvane/format/"; }
  std::string Home() const { return Root / "home"; }
  // The final slash is part of the value: file names are appended to it directly, here and in
  // Shipped().
  std::string UserFormats() const { return Home() + "/.local/share/sorvane/format/"; }
  std::string ShippedList() const { return UserFormats() + ".shipped"; }
  // The members are the config folder, the data folder and the home folder, in that order. With
  // the first two empty, both folders are derived from Home().
  UserEnvironment Env() const { return {"", "", Home()}; }

  void Ship(const std::string& Name, const std::string& Bytes) const {
    WriteBytes(Shipped() + Name, Bytes);
  }
  // Stands for one start of the program. Calling it again on the same tree plays a later start,
  // with whatever the test changed in between.
  ProgramFolders Start() const { return PrepareProgramFolders(Exe(), Env()); }

  TempFolder Root;
};

TEST_F(ProgramFoldersTest, TheFoldersFollowThePlaceOfTheExecutableAndTheEnvironment) {
  // A "format" folder beside the executable is what selects portable mode. No executable is
  // created in "portable" or "plain", so the decision rests on the path and its surroundings, not
  // on the program file itself.
  fs::create_directories(Root / "portable/format");
  fs::create_directories(Root / "plain");
  const std::string r = Root.Path().string();
  struct Case {
    const char* What;
    std::string ExePath;
    UserEnvironment Env;
    FolderMode Mode;
    std::string SettingsFile;
    std::string FormatFolder;
  };
  // Absolute folders that do not exist yet. The portable case gets them too, to show that they are
  // ignored there.
  const UserEnvironment xdg{r + "/cfg", r + "/data", r + "/home"};
  // The expected strings also fix the spelling: "/data//" still gives "/data/sorvane/format/" with
  // single slashes. A relative XDG value is treated like an unset one and falls back to the home
  // folder. With a relative home there is no base left, so both results are empty.
  const std::vector<Case> cases = {
      {"portable, whatever the environment", r + "/portable/sorvane", xdg, FolderMode::Portable,
       r + "/portable/sorvane.ini", r + "/portable/format/"},
      {"portable, the extension replaced",
       r + "/portable/sorvane.bin",
       {},
       FolderMode::Portable,
       r + "/portable/sorvane.ini",
       r + "/portable/format/"},
      {"installed, XDG folders set", Exe(), xdg, FolderMode::Installed,
       r + "/cfg/sorvane/sorvane.ini", r + "/data/sorvane/format/"},
      {"installed, XDG folders with a final slash",
       Exe(),
       {r + "/cfg/", r + "/data//", r + "/home"},
       FolderMode::Installed,
       r + "/cfg/sorvane/sorvane.ini",
       r + "/data/sorvane/format/"},
      {"installed, XDG folders unset",
       Exe(),
       {"", "", r + "/home"},
       FolderMode::Installed,
       r + "/home/.config/sorvane/sorvane.ini",
       r + "/home/.local/share/sorvane/format/"},
      {"installed, XDG folders relative",
       Exe(),
       {"cfg", "./data", r + "/home"},
       FolderMode::Installed,
       r + "/home/.config/sorvane/sorvane.ini",
       r + "/home/.local/share/sorvane/format/"},
      {"installed, a folder with only a settings file beside it", r + "/plain/sorvane", xdg,
       FolderMode::Installed, r + "/cfg/sorvane/sorvane.ini", r + "/data/sorvane/format/"},
      {"installed, no absolute home", Exe(), {"", "", "home"}, FolderMode::Installed, "", ""},
  };
  // Has to exist before the loop runs, because the "plain" case checks that a settings file alone
  // does not make a copy portable.
  WriteBytes(r + "/plain/sorvane.ini", "[Form]\n");
  for (const Case& item : cases) {
    SCOPED_TRACE(item.What);
    const ProgramFolders folders = LocateProgramFolders(item.ExePath, item.Env);
    EXPECT_EQ(folders.Mode, item.Mode);
    EXPECT_EQ(folders.SettingsFile, item.SettingsFile);
    EXPECT_EQ(folders.FormatFolder, item.FormatFolder);
    // The shipped folder is found from the executable by going up two levels:
    // <root>/usr/bin/sorvane gives <root>/usr/share/sorvane/format/, and <root>/plain/sorvane
    // gives <root>/share/sorvane/format/, whether or not that folder exists.
    if (item.Mode == FolderMode::Installed) {
      EXPECT_EQ(
          folders.ShippedFormatFolder,
          fs::path(item.ExePath).parent_path().parent_path().string() + "/share/sorvane/format/");
    }
  }
  // Deciding makes nothing, and the old portable settings file stays.
  EXPECT_FALSE(fs::exists(r + "/cfg"));
  EXPECT_FALSE(fs::exists(r + "/data"));
  EXPECT_EQ(ReadBytes(r + "/plain/sorvane.ini"), "[Form]\n");
}

TEST_F(ProgramFoldersTest, TheSettingsFolderIsTheSecretKeyFolder) {
  // The empty and the relative value both fall back to the home folder, the absolute one is taken
  // as it stands. Nothing is created at /abs/config, as only names are compared.
  for (const char* config : {"", "relative", "/abs/config"}) {
    SCOPED_TRACE(config);
    ScopedEnv configEnv("XDG_CONFIG_HOME", std::string(config));
    ScopedEnv homeEnv("HOME", Home());
    // SecretKeyFolder() takes no argument and follows the process environment, so the variables
    // are set for real and the structure is filled from them. If the two rules drifted apart,
    // settings and key file would end up in different folders.
    const UserEnvironment env = UserEnvironment::FromProcess();
    EXPECT_EQ(platform::UserConfigFolder(env), platform::SecretKeyFolder());
    EXPECT_EQ(LocateProgramFolders(Exe(), env).SettingsFile,
              platform::SecretKeyFolder() + "/sorvane.ini");
  }
}

TEST_F(ProgramFoldersTest, APortableCopyMakesNothingInTheUsersFolders) {
  fs::create_directories(Root / "portable/format");
  const ProgramFolders folders = PrepareProgramFolders(Root / "portable/sorvane", Env());
  EXPECT_EQ(folders.Mode, FolderMode::Portable);
  EXPECT_EQ(folders.Problem, "");
  // An empty home means that neither a config nor a data folder was made, although Env() offers a
  // usable home. The portable template folder gets no ".shipped" list either.
  EXPECT_TRUE(Entries(Home()).empty());
  EXPECT_TRUE(Entries(Root / "portable/format").empty());
}

TEST_F(ProgramFoldersTest, TheFirstStartMakesTheFoldersAndCopiesTheShippedTemplates) {
  // One template has CR LF line ends and the other LF, so the byte comparison below would catch a
  // copy that converts them.
  Ship("insert.txt", "#TITLE=INSERT\r\nINSERT INTO ###TABLE#\r\n");
  Ship("select.txt", "#TITLE=SELECT\nSELECT 1\n");
  Ship("readme.md", "not a template");
  // A folder with a template's name: the extension alone does not qualify, it must also be a file.
  fs::create_directory(Shipped() + "folder.txt");

  const ProgramFolders folders = Start();
  EXPECT_EQ(folders.Problem, "");
  EXPECT_EQ(folders.Mode, FolderMode::Installed);
  EXPECT_EQ(folders.FormatFolder, UserFormats());
  // The parent folder was missing too, and it is made with owner-only access like the program's
  // own folder inside it.
  EXPECT_EQ(ModeOf(Home() + "/.config"), 0700u);
  EXPECT_EQ(ModeOf(Home() + "/.config/sorvane"), 0700u);
  EXPECT_FALSE(fs::exists(folders.SettingsFile)) << "the settings file comes with the first save";
  EXPECT_EQ(ModeOf(Home() + "/.local/share/sorvane"), 0700u);

  EXPECT_EQ(Entries(UserFormats()),
            (std::vector<std::string>{".shipped", "insert.txt", "select.txt"}));
  EXPECT_EQ(ReadBytes(UserFormats() + "insert.txt"), ReadBytes(Shipped() + "insert.txt"));
  EXPECT_EQ(ReadBytes(UserFormats() + "select.txt"), ReadBytes(Shipped() + "select.txt"));
  // The list holds one file name per line, sorted, with a line feed after the last one as well. It
  // names the templates that the user has had, and later starts consult it before copying.
  EXPECT_EQ(ReadBytes(ShippedList()), "insert.txt\nselect.txt\n");
}

TEST_F(ProgramFoldersTest, LaterStartsKeepTheUsersFilesAndBringOnlyNewTemplates) {
  Ship("a.txt", "shipped a\r\n");
  Ship("b.txt", "shipped b\r\n");
  ASSERT_EQ(Start().Problem, "");

  // The user's side of the story: one template changed, one deleted, one file of their own, and
  // one that happens to have the name of a template shipped later.
  WriteBytes(UserFormats() + "a.txt", "changed by the user\r\n");
  fs::remove(UserFormats() + "b.txt");
  WriteBytes(UserFormats() + "mine.txt", "the user's own\r\n");
  WriteBytes(UserFormats() + "d.txt", "the user's d\r\n");
  // The next version's side: new content for a template the user has changed, a template with a
  // new name, and one whose name the user has already taken.
  Ship("a.txt", "shipped a, version 2\r\n");
  Ship("c.txt", "shipped c\r\n");
  Ship("d.txt", "shipped d\r\n");

  const ProgramFolders second = Start();
  EXPECT_EQ(second.Problem, "");
  EXPECT_EQ(Entries(UserFormats()),
            (std::vector<std::string>{".shipped", "a.txt", "c.txt", "d.txt", "mine.txt"}));
  EXPECT_EQ(ReadBytes(UserFormats() + "a.txt"), "changed by the user\r\n");
  EXPECT_EQ(ReadBytes(UserFormats() + "c.txt"), "shipped c\r\n");
  EXPECT_EQ(ReadBytes(UserFormats() + "d.txt"), "the user's d\r\n");
  // b.txt stays listed although its file is gone. That entry is what tells a deleted template from
  // a new one and keeps it from coming back.
  EXPECT_EQ(ReadBytes(ShippedList()), "a.txt\nb.txt\nc.txt\nd.txt\n");

  // d.txt counts as had: deleted now, it stays deleted like b.txt.
  fs::remove(UserFormats() + "d.txt");
  EXPECT_EQ(Start().Problem, "");
  EXPECT_EQ(Entries(UserFormats()),
            (std::vector<std::string>{".shipped", "a.txt", "c.txt", "mine.txt"}));

  // A whole new folder starts over.
  fs::remove_all(UserFormats());
  // The list went away with the folder, so no template counts as had and b.txt and d.txt return.
  // The user's own mine.txt is not a shipped file and stays gone.
  EXPECT_EQ(Start().Problem, "");
  EXPECT_EQ(Entries(UserFormats()),
            (std::vector<std::string>{".shipped", "a.txt", "b.txt", "c.txt", "d.txt"}));
}

TEST_F(ProgramFoldersTest, FoldersThatCannotBeMadeOrReadAreNamedInTheProblem) {
  Ship("a.txt", "shipped a\r\n");
  // A plain file where a parent folder is needed makes folder creation fail for root as well,
  // which a permission bit would not.
  WriteBytes(Root / "file", "");
  // The link's target is its own name, so resolving it never ends and the system reports an error
  // instead of a missing folder.
  fs::create_directory_symlink("loop", Root / "loop");
  const std::string r = Root.Path().string();
  struct Case {
    const char* What;
    UserEnvironment Env;
    // The whole text is compared: a message line, then the folder without its final slash. When
    // both folders fail, the settings part comes first and a line feed joins the two. Without a
    // home the path is shown with "~".
    std::string Problem;
  };
  const std::vector<Case> cases = {
      {"data folder under a file",
       {r + "/cfg", r + "/file/data", Home()},
       "フォーマットフォルダを作成できませんでした。\n" + r + "/file/data/sorvane/format"},
      {"data folder through a symbolic link loop",
       {r + "/cfg", r + "/loop", Home()},
       "フォーマットフォルダを作成できませんでした。\n" + r + "/loop/sorvane/format"},
      {"config folder under a file",
       {r + "/file/cfg", r + "/data", Home()},
       "設定フォルダを作成できませんでした。\n" + r + "/file/cfg/sorvane"},
      {"both",
       {r + "/file/cfg", r + "/file/data", Home()},
       "設定フォルダを作成できませんでした。\n" + r +
           "/file/cfg/sorvane\nフォーマットフォルダを作成できませんでした。\n" + r +
           "/file/data/sorvane/format"},
      {"no home",
       {"", "", ""},
       "設定フォルダを作成できませんでした。\n~/.config/sorvane\n"
       "フォーマットフォルダを作成できませんでした。\n~/.local/share/sorvane/format"},
  };
  for (const Case& item : cases) {
    SCOPED_TRACE(item.What);
    // One folder failing does not stop the other from being tried, which is why the "both" case
    // names two.
    EXPECT_EQ(PrepareProgramFolders(Exe(), item.Env).Problem, item.Problem);
  }
}

TEST_F(ProgramFoldersTest, AShippedFolderThatCannotBeReadIsNamedAndAMissingOneIsNot) {
  fs::remove_all(Root / "usr/share");
  EXPECT_EQ(Start().Problem, "");
  // Not even a ".shipped" list is written when there is nothing to copy from. The template folder
  // itself is still made.
  EXPECT_EQ(Entries(UserFormats()), std::vector<std::string>{});

  fs::create_directories(Root / "usr/share/sorvane");
  fs::create_directory_symlink("format", Root / "usr/share/sorvane/format");  // a loop
  // The shipped folder now has an entry that cannot be resolved, which is a different error from
  // not being there, so this start reports it.
  EXPECT_EQ(Start().Problem,
            "フォーマットフォルダを読み込めませんでした。\n" + (Root / "usr/share/sorvane/format"));
}

TEST_F(ProgramFoldersTest, AListThatCannotBeReadStopsTheCopying) {
  Ship("a.txt", "shipped a\r\n");
  fs::create_directories(ShippedList());  // a folder where the list belongs
  EXPECT_EQ(Start().Problem, "フォーマットフォルダを読み込めませんでした。\n" + ShippedList());
  // Without the list it is unknown which templates the user has deleted, and copying anyway could
  // bring them back. So a.txt is held back, and the folder in the list's place is left alone.
  EXPECT_EQ(Entries(UserFormats()), std::vector<std::string>{".shipped"});
}

TEST_F(ProgramFoldersTest, AnUnreadableTemplateFolderIsNamed) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every folder";
  ASSERT_EQ(Start().Problem, "");
  // Takes away reading, writing and searching, so the existing folder can neither be listed nor
  // entered by its owner.
  fs::permissions(UserFormats(), fs::perms::none);
  const std::string problem = Start().Problem;
  // Access is given back before anything is checked, so that the temporary folder can be emptied
  // whatever the result is.
  fs::permissions(UserFormats(), fs::perms::owner_all);
  // The message names the folder without the final slash that UserFormats() carries, hence the
  // shortened string.
  EXPECT_EQ(problem, "フォーマットフォルダを読み込めませんでした。\n" +
                         UserFormats().substr(0, UserFormats().size() - 1));
}

// A file size limit below every template: each copy stops partway, also for
// root. SIGXFSZ is ignored so that the write fails instead of ending the test.
class SizeLimit {
public:
  // The signal is ignored in the initializer, before the body lowers the limit, so there is no
  // moment in which an oversized write could end the process.
  explicit SizeLimit(rlim_t Bytes) : FOldHandler(::signal(SIGXFSZ, SIG_IGN)) {
    ::getrlimit(RLIMIT_FSIZE, &FOld);
    // Starts from the old values so that the hard limit stays as it was. Lowering just the soft
    // limit lets an ordinary user raise it again in the destructor.
    struct rlimit limit = FOld;
    limit.rlim_cur = Bytes;
    FActive = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
  }
  // A copy would put the old limit back when it is destroyed, while the first object is still
  // meant to hold it down.
  SizeLimit(const SizeLimit&) = delete;
  SizeLimit& operator=(const SizeLimit&) = delete;
  // The limit goes back first and the handler second. The other way round, a large write in
  // between would meet the default action and end the test.
  ~SizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &FOld);
    ::signal(SIGXFSZ, FOldHandler);
  }
  // Tests assert this first: if the limit had not taken hold, the copies would succeed and the
  // failure would be blamed on the wrong code.
  bool Active() const { return FActive; }

private:
  struct rlimit FOld {};
  sighandler_t FOldHandler;
  bool FActive = false;
};

TEST_F(ProgramFoldersTest, ACopyThatFailsLeavesNoHalfFileAndIsTriedAgain) {
  Ship("a.txt", std::string(100, 'a'));
  Ship("b.txt", "b");
  // FillUserFormats() is called directly here, without PrepareProgramFolders(), so the test makes
  // the target folder itself.
  ASSERT_TRUE(fs::create_directories(UserFormats()));
  std::string problem;
  {
    // With 16 bytes allowed, the 100 bytes of a.txt cannot be written, while b.txt with 1 byte and
    // the list "b.txt" with its line feed, 6 bytes, both fit. The block ends the limit before the
    // second try.
    SizeLimit limit(16);
    ASSERT_TRUE(limit.Active());
    problem = FillUserFormats(Shipped(), UserFormats());
  }
  EXPECT_EQ(problem, "フォーマットテキストをコピーできませんでした。\n" + UserFormats() + "a.txt");
  // The failed copy leaves neither a short a.txt nor a temporary file, and it does not keep the
  // next template from being copied.
  EXPECT_EQ(Entries(UserFormats()), (std::vector<std::string>{".shipped", "b.txt"}));
  // a.txt is not listed, because a listed name without a file would be taken for a deleted
  // template and not be copied again.
  EXPECT_EQ(ReadBytes(ShippedList()), "b.txt\n");

  EXPECT_EQ(FillUserFormats(Shipped(), UserFormats()), "");
  EXPECT_EQ(Entries(UserFormats()), (std::vector<std::string>{".shipped", "a.txt", "b.txt"}));
  EXPECT_EQ(ReadBytes(UserFormats() + "a.txt"), std::string(100, 'a'));
  EXPECT_EQ(ReadBytes(ShippedList()), "a.txt\nb.txt\n");
}

TEST_F(ProgramFoldersTest, AListThatCannotBeWrittenIsNamedAndTheOldOneStays) {
  Ship("a.txt", "a");
  ASSERT_EQ(Start().Problem, "");
  // Makes the new list 51 bytes long: 6 for "a.txt" and 45 for the long name, each with its line
  // feed. That is over the limit of 8, while the 1-byte template stays under it.
  const std::string longName(40, 'n');
  Ship(longName + ".txt", "n");
  std::string problem;
  {
    SizeLimit limit(8);  // room for the template, not for the longer list
    ASSERT_TRUE(limit.Active());
    problem = FillUserFormats(Shipped(), UserFormats());
  }
  EXPECT_EQ(problem, "フォーマットフォルダに書き込めませんでした。\n" + ShippedList());
  // The old list is still whole, neither emptied nor cut at 8 bytes, so what it says about earlier
  // templates is not lost.
  EXPECT_EQ(ReadBytes(ShippedList()), "a.txt\n");
  EXPECT_EQ(Entries(UserFormats()),
            (std::vector<std::string>{".shipped", "a.txt", longName + ".txt"}));
  // Next time the new template counts as had: it is there.
  EXPECT_EQ(FillUserFormats(Shipped(), UserFormats()), "");
  EXPECT_EQ(ReadBytes(ShippedList()), "a.txt\n" + longName + ".txt\n");
}

}  // namespace
