// SPDX-License-Identifier: Apache-2.0
#include "WholeFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "FileDescriptor.h"

namespace platform {

namespace {

ReadResult Fail(int Reason, int* Errno) {
  if (Errno != nullptr) *Errno = Reason;
  return Reason == ENOENT ? ReadResult::Missing : ReadResult::Failed;
}

// The file at Path opened for reading, or -1 with errno set.
int OpenToRead(const std::string& Path) {
  int fd;
  do {
    fd = ::open(Path.c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// Reads from Fd into Bytes from Used on until Bytes is full or the file ends;
// false, with the system's Reason, when reading fails.
bool FillFrom(int Fd, std::string& Bytes, std::size_t& Used, int& Reason) {
  while (Used < Bytes.size()) {
    const ssize_t got = ::read(Fd, &Bytes[Used], Bytes.size() - Used);
    if (got < 0) {
      if (errno == EINTR) continue;
      Reason = errno;
      return false;
    }
    if (got == 0) break;  // the end of the file
    Used += static_cast<std::size_t>(got);
  }
  return true;
}

}  // namespace

ReadResult ReadWholeFile(const std::string& Path, std::string& Bytes, bool RegularOnly, int* Errno,
                         struct stat* Info) {
  Bytes.clear();
  const int raw = OpenToRead(Path);
  if (raw < 0) return Fail(errno, Errno);
  FileDescriptor fd(raw);

  struct stat info {};
  if (::fstat(fd.Get(), &info) != 0) return Fail(errno, Errno);
  if (Info != nullptr) *Info = info;
  if (RegularOnly && !S_ISREG(info.st_mode)) return Fail(EINVAL, Errno);

  const bool sized = S_ISREG(info.st_mode) && info.st_size > 0;
  std::size_t used = 0;
  int reason = 0;
  Bytes.resize(sized ? static_cast<std::size_t>(info.st_size) : 4096);
  for (;;) {
    if (!FillFrom(fd.Get(), Bytes, used, reason)) {
      Bytes.clear();
      return Fail(reason, Errno);
    }
    // Ended, or read up to the size it had: done; else room for more.
    if (used < Bytes.size() || sized) break;
    Bytes.resize(Bytes.size() * 2);
  }
  Bytes.resize(used);
  return ReadResult::Read;
}

ReadResult ReadFileStart(const std::string& Path, std::size_t MaxBytes, std::string& Bytes,
                         bool& Whole, int* Errno) {
  Bytes.clear();
  Whole = false;
  const int raw = OpenToRead(Path);
  if (raw < 0) return Fail(errno, Errno);
  FileDescriptor fd(raw);
  // One byte more than wanted tells whether the file goes on.
  Bytes.resize(MaxBytes + 1);
  std::size_t used = 0;
  int reason = 0;
  if (!FillFrom(fd.Get(), Bytes, used, reason)) {
    Bytes.clear();
    return Fail(reason, Errno);
  }
  Whole = used <= MaxBytes;
  Bytes.resize(std::min(used, MaxBytes));
  return ReadResult::Read;
}

}  // namespace platform
