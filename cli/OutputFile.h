// SPDX-License-Identifier: Apache-2.0
// The files that `generate --output DIR` writes: one per table, under a name
// that stays inside DIR, each written whole before it appears.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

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

// The files of a run, written in batches: each file goes to a temporary file
// in Folder; at the end of a batch all of them are flushed to disk together,
// renamed into place in order, and the folder flushed once. Whatever happens,
// a file in Folder is either what it was or the whole new text. A failure
// throws FileWriteError and removes the temporary files not yet renamed, as
// does a termination signal once InstallSignalCleanup has run; after a crash
// the next run into Folder removes what a run that is gone left there.
class TOutputBatch {
public:
  explicit TOutputBatch(std::string Folder, std::size_t MaxFiles = 256,
                        std::size_t MaxBytes = std::size_t{64} << 20);
  ~TOutputBatch();
  TOutputBatch(const TOutputBatch&) = delete;
  TOutputBatch& operator=(const TOutputBatch&) = delete;

  // Text becomes Folder/Name with the batch that holds it.
  void Add(const std::string& Name, const std::string& Text);
  // Puts the files of the batch in place.
  void Commit();

private:
  std::string FFolder;
  std::string FPrefix;  // of the temporary files: Folder/.sorvane-gen.<pid>.
  std::size_t FMaxFiles;
  std::size_t FMaxBytes;
  int FFolderDescriptor = -1;
  std::vector<std::string> FPending;  // final paths, for the numbers FFirst, FFirst + 1, ...
  unsigned long FFirst = 0;           // the first temporary file not yet renamed
  unsigned long FNext = 0;            // the number of the next temporary file
  std::size_t FBytes = 0;
};

// The temporary files of runs that are gone ("<Folder>/.sorvane-gen.<pid>.<n>"
// of a process that no longer exists), removed. Returns how many.
int RemoveLeftTemporaries(const std::string& Folder);

}  // namespace gen
