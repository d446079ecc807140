// SPDX-License-Identifier: Apache-2.0
#include "TableReadAhead.h"

#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <system_error>
#include <utility>

namespace gen {

namespace {

// How many tables the readers may be ahead of the run: enough to keep them
// busy, few enough that a large run does not hold every table's fields.
constexpr std::size_t kTablesAhead = 1024;

// Blocks the signals that end a run while readers are started, so that they
// reach the run's own thread and its clean-up, never a reader.
class TSignalsBlocked {
public:
  TSignalsBlocked() {
    sigset_t blocked;
    sigemptyset(&blocked);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&blocked, signal);
    pthread_sigmask(SIG_BLOCK, &blocked, &FBefore);
  }
  ~TSignalsBlocked() { pthread_sigmask(SIG_SETMASK, &FBefore, nullptr); }
  TSignalsBlocked(const TSignalsBlocked&) = delete;
  TSignalsBlocked& operator=(const TSignalsBlocked&) = delete;

private:
  sigset_t FBefore;
};

}  // namespace

TTableReadAhead::TTableReadAhead(std::vector<std::string> Tables, const TRunCatalogue& Catalogue,
                                 std::size_t BatchSize, unsigned Readers, TConnect Connect)
    : FTables(std::move(Tables)),
      FCatalogue(Catalogue),
      FBatchSize(std::max<std::size_t>(BatchSize, 1)),
      FRead(FTables.size()),
      FCallersBatch((FTables.size() + FBatchSize - 1) / FBatchSize, false) {
  const TSignalsBlocked blocked;
  try {
    for (unsigned k = 0; k < Readers; ++k) FReaders.emplace_back([this, Connect] { Run(Connect); });
  } catch (const std::system_error&) {
    // Fewer readers; the caller reads what none takes.
  }
}

TTableReadAhead::~TTableReadAhead() {
  {
    const std::lock_guard<std::mutex> lock(FLock);
    FStop = true;
  }
  FChanged.notify_all();
  for (std::thread& reader : FReaders) reader.join();
}

std::optional<std::size_t> TTableReadAhead::TakeBatch() {
  std::unique_lock<std::mutex> lock(FLock);
  FChanged.wait(lock, [this] {
    return FStop || FNextBatch >= FCallersBatch.size() ||
           FNextBatch * FBatchSize <= FAt + kTablesAhead;
  });
  if (FStop || FNextBatch >= FCallersBatch.size()) return std::nullopt;
  return FNextBatch++;
}

void TTableReadAhead::Run(const TConnect& Connect) {
  TADOConnection connection;
  try {
    Connect(connection);
  } catch (...) {
    return;  // no connection: the others and the caller read the tables
  }
  while (const std::optional<std::size_t> batch = TakeBatch()) {
    const std::size_t first = *batch * FBatchSize;
    const std::size_t end = std::min(first + FBatchSize, FTables.size());
    // The copy shares the catalogue rows. The structures are a saving only:
    // whatever keeps them from being read, each table reads its own.
    TRunCatalogue catalogue = FCatalogue;
    try {
      catalogue.ReadStructures(
          connection, std::vector<std::string>(FTables.begin() + first, FTables.begin() + end));
    } catch (...) {
      // ReadStructures keeps none of them then.
    }
    TADOTable table(connection);
    table.SetCatalogue(&catalogue);
    for (std::size_t at = first; at < end; ++at) {
      TRead read;
      try {
        table.SetTableName(FTables[at]);
        table.Open();
        read.Fields = table.FieldList();
        table.Close();
      } catch (...) {
        read.Error = std::current_exception();
      }
      read.Done = true;
      {
        const std::lock_guard<std::mutex> lock(FLock);
        FRead[at] = std::move(read);
        if (FStop) return;
      }
      FChanged.notify_all();
    }
  }
}

std::optional<std::vector<TField>> TTableReadAhead::Fields(std::size_t At) {
  std::unique_lock<std::mutex> lock(FLock);
  FAt = At;
  const std::size_t batch = At / FBatchSize;
  if (batch >= FNextBatch) {
    // Nobody has taken it: it is the caller's, and so are those before it
    // that nobody took (none, as the caller goes in order).
    for (std::size_t b = FNextBatch; b <= batch; ++b) FCallersBatch[b] = true;
    FNextBatch = batch + 1;
  }
  if (FCallersBatch[batch]) {
    lock.unlock();
    FChanged.notify_all();  // the run moved on: readers may take more
    return std::nullopt;
  }
  FChanged.notify_all();
  FChanged.wait(lock, [&] { return FRead[At].Done; });
  TRead read = std::move(FRead[At]);
  FRead[At] = TRead{};
  if (read.Error) std::rethrow_exception(read.Error);
  return std::move(read.Fields);
}

std::size_t TTableReadAhead::BatchesTaken() {
  const std::lock_guard<std::mutex> lock(FLock);
  return FNextBatch -
         static_cast<std::size_t>(std::count(FCallersBatch.begin(), FCallersBatch.end(), true));
}

}  // namespace gen
