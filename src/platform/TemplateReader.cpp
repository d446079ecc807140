#include "TemplateReader.h"

#include "FileDescriptor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "TextEncoding.h"

namespace platform {

FileReadError::FileReadError(const std::string& Path, int Errno)
    : std::system_error(Errno, std::generic_category(), "ファイルを読み込めません: " + Path),
      path_(Path) {}

std::string ReadFileBytes(const std::string& Path) {
  int raw;
  do {
    raw = ::open(Path.c_str(), O_RDONLY | O_CLOEXEC);
  } while (raw < 0 && errno == EINTR);
  if (raw < 0) throw FileReadError(Path, errno);
  FileDescriptor fd(raw);

  struct stat info {};
  if (::fstat(fd.Get(), &info) != 0) throw FileReadError(Path, errno);

  // A regular file is read up to the size it has now. Files that report no
  // size (those under /proc) are read until their end.
  const bool sized = S_ISREG(info.st_mode) && info.st_size > 0;
  std::string bytes;
  std::size_t used = 0;
  bytes.resize(sized ? static_cast<std::size_t>(info.st_size) : 4096);
  for (;;) {
    if (used == bytes.size()) {
      if (sized) break;
      bytes.resize(bytes.size() * 2);
    }
    ssize_t got = ::read(fd.Get(), &bytes[used], bytes.size() - used);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw FileReadError(Path, errno);
    }
    if (got == 0) break;
    used += static_cast<std::size_t>(got);
  }
  bytes.resize(used);
  return bytes;
}

std::string ReadTemplateText(const std::string& Path) {
  std::string bytes = ReadFileBytes(Path);
  if (const void* eof = std::memchr(bytes.data(), 26, bytes.size())) {
    bytes.resize(static_cast<std::size_t>(static_cast<const char*>(eof) - bytes.data()));
  }
  return FileTextToUtf8(std::move(bytes));
}

}  // namespace platform
