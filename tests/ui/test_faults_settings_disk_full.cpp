// SPDX-License-Identifier: Apache-2.0
// The settings file on a file system that is full when the window ends: every
// write of the save fails and says so, the old file stays byte for byte and no
// temporary file is left; the window works all the while, and the next run,
// with room again, reads the old values and saves its own.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>

#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "ConnectWindowTestSupport.h"
#include "SourceView.h"
#include "SqliteTestSupport.h"

namespace {

using namespace connect_test;

// What makes the writes fail.
enum class Full {
  Tmpfs,         // a small tmpfs filled to the last page (needs root to mount)
  FileSizeLimit  // the file size limit, as a full disk for every write (any user)
};

struct DiskFullCase {
  const char* Name;
  Full How;
  // The password key's folder on the same file system as the settings file,
  // as for an installed copy, whose settings live beside the key; else the
  // key has a folder elsewhere, as for a portable copy.
  bool KeyBesideSettings;
};

void PrintTo(const DiskFullCase& Case, std::ostream* Out) {
  *Out << Case.Name;
}

std::vector<std::string> Entries(const std::filesystem::path& Folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(Folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// A 64 KiB tmpfs mounted on a folder of its own, unmounted at the end.
class SmallTmpfs {
public:
  explicit SmallTmpfs(const std::string& Folder) : FFolder(Folder) {
    std::filesystem::create_directory(FFolder);
    if (::mount("tmpfs", FFolder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k,mode=0700") ==
        0) {
      FMounted = true;
    } else {
      FError = errno;
    }
  }
  SmallTmpfs(const SmallTmpfs&) = delete;
  SmallTmpfs& operator=(const SmallTmpfs&) = delete;
  ~SmallTmpfs() {
    if (FMounted && ::umount2(FFolder.c_str(), 0) != 0) ::umount2(FFolder.c_str(), MNT_DETACH);
  }
  bool Mounted() const { return FMounted; }
  int Error() const { return FError; }

  // Writes a filler file until the file system has no page left.
  void Fill() {
    const std::string filler = FFolder + "/filler";
    const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    const std::string block(4096, 'f');
    ssize_t written = 0;
    while ((written = ::write(fd, block.data(), block.size())) > 0) {
    }
    const int error = errno;
    ::close(fd);
    ASSERT_EQ(error, ENOSPC) << std::strerror(error);
  }
  void Free() { std::filesystem::remove(FFolder + "/filler"); }

private:
  std::string FFolder;
  bool FMounted = false;
  int FError = 0;
};

// A file size limit of 64 bytes, below every settings file and above the
// 32-byte key: the write of each new settings file stops partway, also for root. SIGXFSZ is ignored
// so that the write fails instead of ending the program.
class SizeLimit {
public:
  SizeLimit() = default;
  SizeLimit(const SizeLimit&) = delete;
  SizeLimit& operator=(const SizeLimit&) = delete;
  ~SizeLimit() { Free(); }
  void Fill() {
    FOldHandler = ::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &FOld);
    struct rlimit limit = FOld;
    limit.rlim_cur = 64;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0) << std::strerror(errno);
    FActive = true;
  }
  void Free() {
    if (!FActive) return;
    ::setrlimit(RLIMIT_FSIZE, &FOld);
    ::signal(SIGXFSZ, FOldHandler);
    FActive = false;
  }

private:
  bool FActive = false;
  struct rlimit FOld {};
  sighandler_t FOldHandler = SIG_DFL;
};

const char kOldSettings[] =
    "[Form]\r\nleft=10\r\ntop=20\r\nwidth=700\r\nheight=500\r\nstate=0\r\n"
    "; written by hand, kept by every save\r\n"
    "[setting]\r\nSw1=TRUE\r\nSelDB=5\r\nServer=old-server\r\nUser=old-user\r\nFormat=10\r\n";

class SettingsDiskFull : public ::testing::TestWithParam<DiskFullCase> {
protected:
  void SetUp() override {
    const DiskFullCase& c = GetParam();
    if (c.How == Full::Tmpfs) {
      if (::geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs needs root";
      Tmpfs = std::make_unique<SmallTmpfs>(Root / "fs");
      if (!Tmpfs->Mounted() && Tmpfs->Error() == EPERM) {
        GTEST_SKIP() << "this root may not mount a tmpfs (no CAP_SYS_ADMIN)";
      }
      ASSERT_TRUE(Tmpfs->Mounted()) << std::strerror(Tmpfs->Error());
    } else {
      std::filesystem::create_directory(Root / "fs");
    }
    const std::filesystem::path fs = Root / "fs";
    // An installed copy keeps its settings beside the key, in the key's folder.
    Folder = c.KeyBesideSettings ? fs / "sorvane" : fs / "program";
    Config = std::make_unique<ScopedEnv>("XDG_CONFIG_HOME",
                                         c.KeyBesideSettings ? fs.string() : Root / "config");
    std::filesystem::create_directories(Folder / "format");
    WriteBytes(Folder / "format/a.txt",
               "#TITLE=Insert\r\nINSERT INTO ###TABLE# (\r\n##F###FIELD#\r\n);\r\n");
    WriteBytes(Folder / "format/b.txt", "#TITLE=Table\r\n###TABLE#\r\n");
    WriteBytes(Ini(), kOldSettings);
  }

  std::string Ini() const { return Folder / "sorvane.ini"; }
  std::unique_ptr<TFormMain> OpenWindow() const {
    auto window = std::make_unique<TFormMain>(Folder / "sorvane");
    window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    return window;
  }
  void Fill() {
    if (Tmpfs) {
      Tmpfs->Fill();
    } else {
      Limit.Fill();
    }
  }
  void Free() {
    if (Tmpfs) {
      Tmpfs->Free();
    } else {
      Limit.Free();
    }
  }
  std::vector<std::string> Failures() const {
    return Dialogs.Texts(dialogs::MessageKind::Information);
  }

  TempFolder Root;
  std::unique_ptr<SmallTmpfs> Tmpfs;
  SizeLimit Limit;
  std::unique_ptr<ScopedEnv> Config;
  std::filesystem::path Folder;
  DialogScript Dialogs;
};

template <class T>
T* Control(const TFormMain& Window, const char* Name) {
  return Find<T>(Window, Name);
}

void TypeText(const TFormMain& Window, const char* Box, const std::string& Text) {
  QLineEdit* edit = Control<QLineEdit>(Window, Box);
  edit->clear();
  QTest::keyClicks(edit, QString::fromStdString(Text));
}

TEST_P(SettingsDiskFull, TheSaveFailsPerKeyTheOldFileStaysAndTheNextRunSavesAgain) {
  App();
  db_test::SqliteDatabase shop("sqlite_schema.sql");
  const std::vector<std::string> entriesBefore = Entries(Folder);

  auto window = OpenWindow();
  EXPECT_EQ(S(Control<QLineEdit>(*window, "edServer")->text()), "old-server");
  EXPECT_EQ(window->size(), QSize(700, 500));

  Fill();
  // The window works on a full disk: it writes nothing before its end.
  QTest::mouseClick(Control<QRadioButton>(*window, "rbSw2"), Qt::LeftButton);
  TypeText(*window, "edConnect", shop.ConnectionString());
  QTest::mouseClick(Control<QPushButton>(*window, "btOpen"), Qt::LeftButton);
  ASSERT_TRUE(Dialogs.Messages.empty()) << Dialogs.Messages[0].Text;
  QComboBox* tables = Control<QComboBox>(*window, "cbTable");
  ASSERT_GT(tables->count(), 0);
  tables->setCurrentIndex(-1);
  QTest::keyClick(tables, Qt::Key_Down);
  ASSERT_GT(Control<QTreeWidget>(*window, "lvField")->topLevelItemCount(), 0);
  Control<QListWidget>(*window, "cbOutList")->item(0)->setCheckState(Qt::Checked);
  QTest::mouseClick(Control<QPushButton>(*window, "btSrcMake"), Qt::LeftButton);
  const std::string text = S(Control<TSourceView>(*window, "meSQL")->toPlainText());
  EXPECT_NE(text.find("INSERT INTO " + S(tables->itemText(0))), std::string::npos) << text;
  TypeText(*window, "edServer", "new-server");
  TypeText(*window, "edPass", "new pass");
  EXPECT_TRUE(Dialogs.Messages.empty());

  window->close();
  window.reset();
  // Every key's write failed and said so, once; the password's too, whether
  // its key could be made or not.
  const std::vector<std::string> failures = Failures();
  EXPECT_EQ(failures.size(), 21u);
  for (const std::string& failure : failures) EXPECT_EQ(failure, "書込みに失敗しました\r" + Ini());
  EXPECT_TRUE(Dialogs.Texts(dialogs::MessageKind::Error).empty());
  EXPECT_EQ(ReadBytes(Ini()), kOldSettings);
  EXPECT_EQ(Entries(Folder), entriesBefore) << "a temporary file or a key file was left";

  // With room again the next run starts from the old values and saves its own.
  Free();
  Dialogs.Messages.clear();
  window = OpenWindow();
  EXPECT_EQ(S(Control<QLineEdit>(*window, "edServer")->text()), "old-server");
  EXPECT_EQ(S(Control<QLineEdit>(*window, "edUser")->text()), "old-user");
  EXPECT_EQ(window->size(), QSize(700, 500));
  TypeText(*window, "edServer", "new-server");
  TypeText(*window, "edPass", "new pass");
  window->close();
  window.reset();
  EXPECT_TRUE(Dialogs.Messages.empty()) << Dialogs.Messages[0].Text;
  auto saved = ReadSettings(Ini());
  EXPECT_EQ(saved->Server(), "new-server");
  EXPECT_EQ(saved->User(), "old-user");
  EXPECT_EQ(saved->Pass(), "new pass");
  EXPECT_NE(ReadBytes(Ini()).find("; written by hand, kept by every save\r\n"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Ways, SettingsDiskFull,
                         ::testing::Values(DiskFullCase{"TmpfsPortable", Full::Tmpfs, false},
                                           DiskFullCase{"TmpfsInstalled", Full::Tmpfs, true},
                                           DiskFullCase{"FileSizeLimit", Full::FileSizeLimit,
                                                        false}),
                         [](const ::testing::TestParamInfo<DiskFullCase>& Info) {
                           return std::string(Info.param.Name);
                         });

}  // namespace
