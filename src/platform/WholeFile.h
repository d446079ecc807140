// SPDX-License-Identifier: Apache-2.0
// Reading a whole file into memory, for the readers of templates, DSN files,
// the settings file and the list of copied templates.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <string>

namespace platform {

enum class ReadResult { Read, Missing, Failed };

// Reads all of the file at Path into Bytes (replaced). A regular file is read
// up to the size it has when it is opened; a file that reports no size (those
// under /proc) is read to its end. With RegularOnly, anything but a regular
// file fails without being read (reading a FIFO would wait for a writer).
// Errno, when given, gets the system's reason of a failure; Info, when given,
// the status of the file as it was opened.
ReadResult ReadWholeFile(const std::string& Path, std::string& Bytes, bool RegularOnly = false,
                         int* Errno = nullptr, struct stat* Info = nullptr);

// Reads at most MaxBytes of the file at Path from its start into Bytes
// (replaced); Whole says that the file ended within them. Errno as above.
ReadResult ReadFileStart(const std::string& Path, std::size_t MaxBytes, std::string& Bytes,
                         bool& Whole, int* Errno = nullptr);

}  // namespace platform
