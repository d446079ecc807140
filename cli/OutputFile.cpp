// SPDX-License-Identifier: Apache-2.0
#include "OutputFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "Localized.h"
#include "SignalCleanup.h"

namespace gen {

namespace {

std::string Escaped(char C) {
  static const char kHex[] = "0123456789ABCDEF";
  const auto byte = static_cast<unsigned char>(C);
  return {'%', kHex[byte >> 4], kHex[byte & 15]};
}

FileWriteError WriteError(const std::string& Path, int Errno) {
  return FileWriteError(
      Localized("ファイルに書き込めませんでした: %1: %2", {Path, std::strerror(Errno)}));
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

namespace {

const char kTemporaryLead[] = ".sorvane-gen.";

// The process number of a batch's temporary file name ".sorvane-gen.<pid>.<n>",
// or 0 for any other name.
long ProcessOfTemporary(const char* Name) {
  const std::size_t lead = sizeof kTemporaryLead - 1;
  if (std::strncmp(Name, kTemporaryLead, lead) != 0) return 0;
  const char* p = Name + lead;
  long pid = 0;
  const char* digits = p;
  while (*p >= '0' && *p <= '9' && pid < 100000000) pid = pid * 10 + (*p++ - '0');
  if (p == digits || *p != '.') return 0;
  const char* number = ++p;
  while (*p >= '0' && *p <= '9') ++p;
  return p != number && *p == '\0' ? pid : 0;
}

}  // namespace

int RemoveLeftTemporaries(const std::string& Folder) {
  const std::unique_ptr<DIR, int (*)(DIR*)> folder(::opendir(Folder.c_str()), ::closedir);
  if (!folder) return 0;
  int removed = 0;
  while (const dirent* entry = ::readdir(folder.get())) {
    const long pid = ProcessOfTemporary(entry->d_name);
    if (pid <= 0 || pid == static_cast<long>(::getpid())) continue;
    // A process that exists (or that another user runs) may still be writing.
    if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
    if (::unlinkat(::dirfd(folder.get()), entry->d_name, 0) == 0) ++removed;
  }
  return removed;
}

TOutputBatch::TOutputBatch(std::string Folder, std::size_t MaxFiles, std::size_t MaxBytes)
    : FFolder(std::move(Folder)),
      FPrefix(FFolder + "/" + kTemporaryLead + std::to_string(::getpid()) + "."),
      FMaxFiles(MaxFiles == 0 ? 1 : MaxFiles),
      FMaxBytes(MaxBytes) {
  FFolderDescriptor = ::open(FFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (FFolderDescriptor < 0) throw WriteError(FFolder, errno);
  RemoveLeftTemporaries(FFolder);
}

TOutputBatch::~TOutputBatch() {
  {
    const TSignalsHeld held;
    for (unsigned long number = FFirst; number < FNext; ++number) {
      ::unlink((FPrefix + std::to_string(number)).c_str());
    }
    ForgetNumberedToRemove();
  }
  if (FFolderDescriptor >= 0) ::close(FFolderDescriptor);
}

void TOutputBatch::Add(const std::string& Name, const std::string& Text) {
  const std::string path = FFolder + "/" + Name;
  const std::string temporary = FPrefix + std::to_string(FNext);
  int descriptor = -1;
  {
    // Made and recorded for the handler as one step.
    const TSignalsHeld held;
    // A new file's mode, less the umask; the renamed file replaces the old
    // one and its mode with it.
    descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor >= 0) {
      ++FNext;
      if (!RemoveNumberedOnSignal(FPrefix, FFirst, FNext)) {
        ::close(descriptor);
        ::unlink(temporary.c_str());
        --FNext;
        throw WriteError(path, ENAMETOOLONG);
      }
    }
  }
  if (descriptor < 0) throw WriteError(path, errno);
  FPending.push_back(path);
  std::size_t written = 0;
  while (written < Text.size()) {
    const ssize_t n = ::write(descriptor, Text.data() + written, Text.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      ::close(descriptor);
      throw WriteError(path, error);
    }
    written += static_cast<std::size_t>(n);
  }
  if (::close(descriptor) != 0) throw WriteError(path, errno);
  FBytes += Text.size();
  if (FPending.size() >= FMaxFiles || FBytes >= FMaxBytes) Commit();
}

void TOutputBatch::Commit() {
  if (FPending.empty()) return;
  // Every file's bytes on disk before any of them is renamed: one flush of
  // the file system for the batch; where that cannot be had, one file at a
  // time.
  if (::syncfs(FFolderDescriptor) != 0) {
    for (unsigned long number = FFirst; number < FNext; ++number) {
      const std::string temporary = FPrefix + std::to_string(number);
      const int descriptor = ::open(temporary.c_str(), O_RDONLY | O_CLOEXEC);
      const bool flushed = descriptor >= 0 && ::fsync(descriptor) == 0;
      const int error = errno;
      if (descriptor >= 0) ::close(descriptor);
      if (!flushed) throw WriteError(FPending[number - FFirst], error);
    }
  }
  const unsigned long first = FFirst;
  for (std::size_t i = 0; i < FPending.size(); ++i) {
    const std::string temporary = FPrefix + std::to_string(first + i);
    int error = 0;
    {
      const TSignalsHeld held;  // once renamed, the file is no signal's to remove
      if (::rename(temporary.c_str(), FPending[i].c_str()) != 0) {
        error = errno;
      } else {
        ++FFirst;
        RemoveNumberedOnSignal(FPrefix, FFirst, FNext);
      }
    }
    if (error != 0) {
      FPending.erase(FPending.begin(), FPending.begin() + static_cast<std::ptrdiff_t>(i));
      throw WriteError(FPending.front(), error);
    }
  }
  FPending.clear();
  FBytes = 0;
  // The renames on disk.
  if (::fsync(FFolderDescriptor) != 0) throw WriteError(FFolder, errno);
}

}  // namespace gen
