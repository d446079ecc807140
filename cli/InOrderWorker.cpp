// SPDX-License-Identifier: Apache-2.0
#include "InOrderWorker.h"

#include <utility>

namespace gen {

// A MaxWaiting of 0 is raised to 1, since Push waits for a queue shorter than the limit and no
// queue is shorter than 0.
TInOrderWorker::TInOrderWorker(std::size_t MaxWaiting)
    : FMaxWaiting(MaxWaiting == 0 ? 1 : MaxWaiting), FThread([this] { Run(); }) {}

TInOrderWorker::~TInOrderWorker() {
  {
    const std::lock_guard<std::mutex> hold(FLock);
    // Set under the lock, so Run cannot miss it between testing its condition and going to sleep.
    FStop = true;
    FWaiting.clear();
  }
  FChanged.notify_all();
  FThread.join();
}

void TInOrderWorker::ThrowIfFailed() {
  if (FFailure) std::rethrow_exception(FFailure);
}

void TInOrderWorker::Push(TJob Job) {
  std::unique_lock<std::mutex> hold(FLock);
  // The running job has already left the queue: with a limit of 2, one may run while two wait.
  FChanged.wait(hold, [this] { return FFailure || FWaiting.size() < FMaxWaiting; });
  ThrowIfFailed();
  FWaiting.push_back(std::move(Job));
  hold.unlock();
  FChanged.notify_all();
}

void TInOrderWorker::Finish() {
  std::unique_lock<std::mutex> hold(FLock);
  FChanged.wait(hold, [this] { return FFailure || (FWaiting.empty() && !FRunning); });
  ThrowIfFailed();
}

void TInOrderWorker::Run() {
  std::unique_lock<std::mutex> hold(FLock);
  for (;;) {
    FChanged.wait(hold, [this] { return FStop || !FWaiting.empty(); });
    if (FStop) return;
    TJob job = std::move(FWaiting.front());
    FWaiting.pop_front();
    // Set under the same lock as the pop, so Finish never sees an empty queue and no running job
    // while this one is pending.
    FRunning = true;
    hold.unlock();
    FChanged.notify_all();  // room for one more
    std::exception_ptr failure;
    try {
      job();
    } catch (...) {
      failure = std::current_exception();
    }
    // Done before FRunning is cleared, so the captures are gone by the time Finish returns, and
    // their destructors run without the lock.
    job = nullptr;  // what the job holds goes on this thread
    hold.lock();
    FRunning = false;
    if (failure) {
      // Never reset, so each later Push or Finish throws it again.
      FFailure = failure;
      FWaiting.clear();
    }
    FChanged.notify_all();
  }
}

}  // namespace gen
