// SPDX-License-Identifier: Apache-2.0
#include "AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <filesystem>
#include <random>

namespace platform {
namespace {

// Saves a file by filling a temporary one beside it and renaming that over the target. SaveFile
// resolves a symbolic link and takes the old file's status, then ReplaceFile creates, writes,
// syncs and renames. Failures travel as errno values, so each is picked up before another system
// call can change it. WriteAll continues after short or interrupted writes until no bytes are
// left.
bool WriteAll(int Fd, std::string_view Bytes) {
  const char* p = Bytes.data();
  std::size_t left = Bytes.size();
  while (left > 0) {
    ssize_t n = ::write(Fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    // A write of zero bytes sets no errno, so one is given here; otherwise the caller could report
    // a stale value or 0, which means success.
    if (n == 0) errno = EIO;
    if (n <= 0) return false;
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

// Makes a new hidden file beside Target, named after it; gives its descriptor
// and sets TempPath, or gives -1 with errno set.
int MakeTempFile(const std::filesystem::path& Target, mode_t Mode, std::string& TempPath) {
  static constexpr char kLetters[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::random_device seed;
  std::mt19937 random(seed());
  // The bounds are inclusive and sizeof counts the NUL: 63 - 2 = 61, the index of the last of the
  // 62 letters.
  std::uniform_int_distribution<int> letter(0, static_cast<int>(sizeof kLetters) - 2);
  std::filesystem::path folder = Target.parent_path();
  // A bare file name has no parent path; its folder is the current one.
  if (folder.empty()) folder = ".";
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string suffix(6, ' ');
    for (char& c : suffix) c = kLetters[letter(random)];
    TempPath = (folder / ("." + Target.filename().string() + "." + suffix)).string();
    // O_EXCL makes open fail on an existing name instead of reusing that file. Only such a clash
    // is tried again, with new letters, up to 100 times.
    const int fd = ::open(TempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, Mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

}  // namespace

int ReplaceFile(const std::string& Path, std::string_view Bytes, const struct stat* Old,
                mode_t NewFileMode) {
  const std::filesystem::path target(Path);
  std::string temp;
  const int fd = MakeTempFile(target, NewFileMode, temp);
  if (fd < 0) return errno;
  bool ok = true;
  if (Old != nullptr) {
    // Set explicitly because the mode given to open is reduced by the umask. The mask 07777 drops
    // the file type bits from st_mode.
    ok = ::fchmod(fd, Old->st_mode & 07777) == 0;
    // Only root can give the file back to its owner; others own it already.
    if (ok && ::geteuid() == 0) {
      int ignored = ::fchown(fd, Old->st_uid, Old->st_gid);  // some file systems have no owners
      static_cast<void>(ignored);
    }
  }
  // The data is synced before the rename, so that the name does not come to point at contents not
  // yet on disk after a crash.
  ok = ok && WriteAll(fd, Bytes) && ::fsync(fd) == 0;
  // Saved now, as close may overwrite errno. A failing close counts only when nothing failed
  // before, so the first error is the one returned.
  int error = ok ? 0 : errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (ok && ::rename(temp.c_str(), Path.c_str()) != 0) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    ::unlink(temp.c_str());
    return error;
  }
  // Make the rename itself durable; the new file is in place either way.
  std::filesystem::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
  const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
  return 0;
}

std::string WriteTarget(const std::string& Path) {
  struct stat info {};
  if (::lstat(Path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
    char resolved[PATH_MAX];
    // realpath follows a chain of links to its end, so the temporary file is made in the final
    // target's folder and the rename stays within one file system.
    if (::realpath(Path.c_str(), resolved) != nullptr) return resolved;
  }
  return Path;
}

int SaveFile(const std::string& Path, std::string_view Bytes) {
  const std::string target = WriteTarget(Path);
  struct stat old {};
  const bool exists = ::stat(target.c_str(), &old) == 0;
  // Refused before a temporary file is made.
  if (exists && S_ISDIR(old.st_mode)) return EISDIR;
  return ReplaceFile(target, Bytes, exists ? &old : nullptr, 0666);
}

}  // namespace platform
