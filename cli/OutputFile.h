// The files that `generate --output DIR` writes: one per table, under a name
// that stays inside DIR, each written whole before it appears.
#pragma once

#include <stdexcept>
#include <string>

namespace gen {

// A file that could not be written; what() names it and gives the reason.
class FileWriteError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// The file name of TableName's output: the name with ".txt", where "%", "/"
// and NUL, and a "." at the start, are written as "%" and two hex digits, so
// that the name stays one file name inside the folder and no two tables share
// one.
std::string OutputFileName(const std::string& TableName);

// Writes Text to Folder/Name through a temporary file in Folder that is
// renamed into place: a failure leaves the file that was there before as it
// was, and no temporary file behind; so does a termination signal once
// InstallSignalCleanup has run. Throws FileWriteError.
void WriteFileAtomically(const std::string& Folder, const std::string& Name,
                         const std::string& Text);

}  // namespace gen
