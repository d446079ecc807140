// SPDX-License-Identifier: Apache-2.0
// Reads the fields of a run's tables ahead of the run, a batch at a time, on
// connections of its own, while the run expands and writes the tables before
// them. Each table is read as TADOTable::Open reads it alone, so the run
// writes the same text; only the waiting for the database is shared out.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ADOConnection.h"
#include "ADOTable.h"

namespace gen {

class TTableReadAhead {
public:
  // Opens a connection as the run's own was opened; throws when it cannot.
  using TConnect = std::function<void(TADOConnection&)>;

  // Starts Readers threads, each with a connection made by Connect; a reader
  // whose connection fails reads nothing. Batches are BatchSize tables, each
  // read with Catalogue (a copy: its rows are shared).
  TTableReadAhead(std::vector<std::string> Tables, const TRunCatalogue& Catalogue,
                  std::size_t BatchSize, unsigned Readers, TConnect Connect);
  // Stops the readers after the table each is reading and waits for them.
  ~TTableReadAhead();
  TTableReadAhead(const TTableReadAhead&) = delete;
  TTableReadAhead& operator=(const TTableReadAhead&) = delete;

  // The fields of table At, once it is read; rethrows what reading it threw.
  // Nothing when no reader has taken its batch: the batch is the caller's
  // then, to read itself. At grows from one call to the next.
  std::optional<std::vector<TField>> Fields(std::size_t At);

  // How many batches the readers have taken so far.
  std::size_t BatchesTaken();

private:
  struct TRead {
    bool Done = false;
    std::vector<TField> Fields;
    std::exception_ptr Error;
  };

  void Run(const TConnect& Connect);
  // The next batch for a reader, waiting while it lies too far ahead of the
  // run; nothing once the run has ended or every batch is taken.
  std::optional<std::size_t> TakeBatch();

  const std::vector<std::string> FTables;
  const TRunCatalogue FCatalogue;
  const std::size_t FBatchSize;
  std::mutex FLock;
  std::condition_variable FChanged;
  std::vector<TRead> FRead;
  std::vector<bool> FCallersBatch;  // batches the caller took for itself
  std::size_t FNextBatch = 0;       // the first batch nobody has taken
  std::size_t FAt = 0;              // the table the run is at
  bool FStop = false;
  std::vector<std::thread> FReaders;
};

}  // namespace gen
