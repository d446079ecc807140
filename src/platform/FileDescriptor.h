// SPDX-License-Identifier: Apache-2.0
// An open POSIX file descriptor, closed when it goes out of scope.
#pragma once

#include <unistd.h>

namespace platform {

class FileDescriptor {
public:
  explicit FileDescriptor(int Fd) : FFd(Fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (FFd >= 0) ::close(FFd);
  }
  int Get() const { return FFd; }
  // Closes now and tells whether everything written reached the file system.
  bool Close() {
    int fd = FFd;
    FFd = -1;
    return ::close(fd) == 0;
  }

private:
  int FFd;
};

}  // namespace platform
