#include "OutputFile.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "SignalCleanup.h"

namespace gen {

namespace {

std::string Escaped(char C) {
  static const char kHex[] = "0123456789ABCDEF";
  const auto byte = static_cast<unsigned char>(C);
  return {'%', kHex[byte >> 4], kHex[byte & 15]};
}

FileWriteError WriteError(const std::string& Path, int Errno) {
  return FileWriteError("ファイルに書き込めませんでした: " + Path + ": " + std::strerror(Errno));
}

// Removes the temporary file unless it was renamed into place; a termination
// signal removes it too while it exists (see SignalCleanup.h).
class TTemporaryFile {
public:
  // Descriptor() is negative (errno set) when the file could not be made.
  explicit TTemporaryFile(const std::string& Pattern) {
    std::vector<char> name(Pattern.begin(), Pattern.end());
    name.push_back('\0');
    int error = 0;
    {
      const TSignalsHeld held;  // a signal right after mkstemp would leave the file
      FDescriptor = ::mkstemp(name.data());
      if (FDescriptor < 0) {
        error = errno;
      } else if (!RemoveOnSignal(name.data())) {
        ::close(FDescriptor);
        ::unlink(name.data());
        FDescriptor = -1;
        error = ENAMETOOLONG;
      }
    }
    if (FDescriptor >= 0) FPath = name.data();
    errno = error;
  }
  ~TTemporaryFile() {
    if (FDescriptor >= 0) ::close(FDescriptor);
    if (FPath.empty()) return;
    const TSignalsHeld held;
    ::unlink(FPath.c_str());
    ForgetFileToRemove();
  }
  TTemporaryFile(const TTemporaryFile&) = delete;
  TTemporaryFile& operator=(const TTemporaryFile&) = delete;

  int Descriptor() const { return FDescriptor; }
  // Closes the file; false (errno set) when the last writes failed.
  bool Close() {
    const int descriptor = FDescriptor;
    FDescriptor = -1;
    return ::close(descriptor) == 0;
  }
  // Renames the closed file to Path; false (errno set) when that fails.
  bool RenameTo(const std::string& Path) {
    int error = 0;
    {
      const TSignalsHeld held;  // once renamed, the file is no signal's to remove
      if (::rename(FPath.c_str(), Path.c_str()) != 0) {
        error = errno;
      } else {
        ForgetFileToRemove();
        FPath.clear();
      }
    }
    errno = error;
    return error == 0;
  }

private:
  std::string FPath;
  int FDescriptor = -1;
};

mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

std::string OutputFileName(const std::string& TableName) {
  std::string name;
  for (std::size_t i = 0; i < TableName.size(); ++i) {
    const char c = TableName[i];
    const bool unsafe = c == '%' || c == '/' || c == '\0' || (i == 0 && c == '.');
    name += unsafe ? Escaped(c) : std::string(1, c);
  }
  return name + ".txt";
}

void WriteFileAtomically(const std::string& Folder, const std::string& Name,
                         const std::string& Text) {
  const std::string path = Folder + "/" + Name;
  // A short temporary name: the table's own name may already be as long as a
  // file name can be.
  TTemporaryFile temporary(Folder + "/.sorvane-gen.XXXXXX");
  if (temporary.Descriptor() < 0) throw WriteError(path, errno);
  std::size_t written = 0;
  while (written < Text.size()) {
    const ssize_t n = ::write(temporary.Descriptor(), Text.data() + written, Text.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw WriteError(path, errno);
    }
    written += static_cast<std::size_t>(n);
  }
  if (::fchmod(temporary.Descriptor(), NewFileMode()) != 0 ||
      ::fsync(temporary.Descriptor()) != 0 || !temporary.Close()) {
    throw WriteError(path, errno);
  }
  if (!temporary.RenameTo(path)) throw WriteError(path, errno);
}

}  // namespace gen
