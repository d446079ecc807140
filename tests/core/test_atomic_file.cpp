// SPDX-License-Identifier: Apache-2.0
// Saving a whole file: the new bytes replace the old file in one rename, a
// failed write leaves the old file and no hidden file behind, and the saved
// file keeps the old file's mode and a symbolic link to it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "AtomicFile.h"
#include "SettingsTestSupport.h"

using settings_test::ModeOf;
using settings_test::ReadBytes;
using settings_test::TempFolder;
using settings_test::WriteBytes;

namespace {

std::vector<std::string> Names(const TempFolder& Folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(Folder.Path())) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// While it lives, a write past Bytes bytes fails with EFBIG, as on a full disk.
class FileSizeLimit {
public:
  explicit FileSizeLimit(rlim_t Bytes) {
    ::getrlimit(RLIMIT_FSIZE, &FOld);
    FOldSignal = ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = FOld;
    limit.rlim_cur = Bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &FOld);
    ::signal(SIGXFSZ, FOldSignal);
  }

private:
  rlimit FOld{};
  sighandler_t FOldSignal{};
};

TEST(AtomicFile, SaveReplacesTheFileOrLeavesItAsItWas) {
  TempFolder folder;
  const std::string path = folder / "out.sql";
  const std::string text = "SELECT 1\r\nFROM t\r\n";

  EXPECT_EQ(platform::SaveFile(path, text), 0);
  EXPECT_EQ(ReadBytes(path), text);
  const mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(ModeOf(path), 0666 & ~mask);

  ::chmod(path.c_str(), 0640);
  EXPECT_EQ(platform::SaveFile(path, "second"), 0);
  EXPECT_EQ(ReadBytes(path), "second");
  EXPECT_EQ(ModeOf(path), 0640u);

  {
    const FileSizeLimit limit(4);
    EXPECT_EQ(platform::SaveFile(path, std::string(10000, 'x')), EFBIG);
  }
  EXPECT_EQ(ReadBytes(path), "second");
  EXPECT_EQ(Names(folder), std::vector<std::string>{"out.sql"});

  EXPECT_EQ(platform::SaveFile(folder / "no/such/folder.sql", text), ENOENT);
  EXPECT_EQ(platform::SaveFile(folder.Path().string(), text), EISDIR);
  EXPECT_EQ(Names(folder), std::vector<std::string>{"out.sql"});
}

TEST(AtomicFile, SaveThroughASymbolicLinkReplacesItsTarget) {
  TempFolder folder;
  const std::string target = folder / "target.sql";
  const std::string link = folder / "link.sql";
  WriteBytes(target, "old");
  std::filesystem::create_symlink(target, link);
  EXPECT_EQ(platform::SaveFile(link, "new"), 0);
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(ReadBytes(target), "new");
}

}  // namespace
