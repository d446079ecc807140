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

}  // namespace

ReadResult ReadWholeFile(const std::string& Path, std::string& Bytes, bool RegularOnly, int* Errno,
                         struct stat* Info) {
  Bytes.clear();
  int raw;
  do {
    raw = ::open(Path.c_str(), O_RDONLY | O_CLOEXEC);
  } while (raw < 0 && errno == EINTR);
  if (raw < 0) return Fail(errno, Errno);
  FileDescriptor fd(raw);

  struct stat info {};
  if (::fstat(fd.Get(), &info) != 0) return Fail(errno, Errno);
  if (Info != nullptr) *Info = info;
  if (RegularOnly && !S_ISREG(info.st_mode)) return Fail(EINVAL, Errno);

  const bool sized = S_ISREG(info.st_mode) && info.st_size > 0;
  std::size_t used = 0;
  Bytes.resize(sized ? static_cast<std::size_t>(info.st_size) : 4096);
  for (;;) {
    if (used == Bytes.size()) {
      if (sized) break;
      Bytes.resize(Bytes.size() * 2);
    }
    const ssize_t got = ::read(fd.Get(), &Bytes[used], Bytes.size() - used);
    if (got < 0) {
      if (errno == EINTR) continue;
      const int reason = errno;
      Bytes.clear();
      return Fail(reason, Errno);
    }
    if (got == 0) break;
    used += static_cast<std::size_t>(got);
  }
  Bytes.resize(used);
  return ReadResult::Read;
}

ReadResult ReadFileStart(const std::string& Path, std::size_t MaxBytes, std::string& Bytes,
                         bool& Whole, int* Errno) {
  Bytes.clear();
  Whole = false;
  int raw;
  do {
    raw = ::open(Path.c_str(), O_RDONLY | O_CLOEXEC);
  } while (raw < 0 && errno == EINTR);
  if (raw < 0) return Fail(errno, Errno);
  FileDescriptor fd(raw);
  // One byte more than wanted tells whether the file goes on.
  Bytes.resize(MaxBytes + 1);
  std::size_t used = 0;
  while (used < Bytes.size()) {
    const ssize_t got = ::read(fd.Get(), &Bytes[used], Bytes.size() - used);
    if (got < 0) {
      if (errno == EINTR) continue;
      const int reason = errno;
      Bytes.clear();
      return Fail(reason, Errno);
    }
    if (got == 0) break;
    used += static_cast<std::size_t>(got);
  }
  Whole = used <= MaxBytes;
  Bytes.resize(std::min(used, MaxBytes));
  return ReadResult::Read;
}

}  // namespace platform
