// SPDX-License-Identifier: Apache-2.0
// Runs jobs on a thread of its own, one after another in the order they are
// given, while the caller goes on: a run expands and writes one table while
// it reads the next ones from the database.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

namespace gen {

class TInOrderWorker {
public:
  using TJob = std::function<void()>;

  // At most MaxWaiting jobs wait at once; Push waits for room beyond that.
  explicit TInOrderWorker(std::size_t MaxWaiting);
  // Drops the jobs still waiting and waits for the one running.
  ~TInOrderWorker();
  TInOrderWorker(const TInOrderWorker&) = delete;
  TInOrderWorker& operator=(const TInOrderWorker&) = delete;

  // Queues Job. Once a job has thrown, no later one runs: Push and Finish
  // throw that job's exception instead.
  void Push(TJob Job);
  // Waits until every job has run; rethrows the exception of one that threw.
  void Finish();

private:
  void Run();
  void ThrowIfFailed();  // with FLock held

  const std::size_t FMaxWaiting;
  std::mutex FLock;
  std::condition_variable FChanged;
  std::deque<TJob> FWaiting;
  bool FRunning = false;  // a job is running
  bool FStop = false;
  std::exception_ptr FFailure;
  std::thread FThread;  // last: starts once the members above are made
};

}  // namespace gen
