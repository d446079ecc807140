#include "TemplateReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "TextEncoding.h"

namespace platform {

FileReadError::FileReadError(const std::string& Path, int Errno)
    : std::system_error(Errno, std::generic_category(), "ファイルを読み込めません: " + Path),
      path_(Path) {}

namespace {

class FileDescriptor {
public:
  explicit FileDescriptor(int Fd) : fd_(Fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }

private:
  int fd_;
};

}  // namespace

std::string ReadFileBytes(const std::string& Path) {
  int raw;
  do {
    raw = ::open(Path.c_str(), O_RDONLY | O_CLOEXEC);
  } while (raw < 0 && errno == EINTR);
  if (raw < 0) throw FileReadError(Path, errno);
  FileDescriptor fd(raw);

  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) throw FileReadError(Path, errno);

  // The size is a hint only: files under /proc report 0, and a file may grow
  // while it is read. One byte more than expected lets the end show at once.
  std::string bytes;
  std::size_t used = 0;
  bytes.resize(info.st_size > 0 ? static_cast<std::size_t>(info.st_size) + 1 : 4096);
  for (;;) {
    if (used == bytes.size()) bytes.resize(bytes.size() * 2);
    ssize_t got = ::read(fd.get(), &bytes[used], bytes.size() - used);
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
  if (IsValidUtf8(bytes)) return bytes;
  return FileTextToUtf8(bytes);
}

bool TemplateLineReader::Next(std::string_view& Line) {
  if (pos_ >= text_.size()) return false;
  const char* begin = text_.data() + pos_;
  std::size_t left = text_.size() - pos_;
  const void* cr = std::memchr(begin, '\r', left);
  if (cr == nullptr) {
    Line = std::string_view(begin, left);
    pos_ = text_.size();
    return true;
  }
  std::size_t length = static_cast<std::size_t>(static_cast<const char*>(cr) - begin);
  Line = std::string_view(begin, length);
  pos_ += length + 1;
  if (pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
  return true;
}

}  // namespace platform
