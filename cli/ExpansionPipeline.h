// SPDX-License-Identifier: Apache-2.0
// A run's tables expanded on a few threads and written on one more, in the
// order they came, while the run reads the next tables from the database.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "InOrderWorker.h"

namespace gen {

class TExpansionPipeline {
public:
  using TMake = std::function<std::string()>;
  using TUse = std::function<void(const std::string& Text)>;

  // Makers threads make texts; at most MaxWaiting wait on each.
  TExpansionPipeline(unsigned Makers, std::size_t MaxWaiting);

  // Make runs on a maker thread, Use with its text on the writing thread,
  // after the Use of every earlier Push. Throws what an earlier Make or Use
  // threw; from then on nothing more is made or used.
  void Push(TMake Make, TUse Use);
  // Job runs on the writing thread after the uses pushed before it; throws
  // as Push does.
  void PushWrite(TInOrderWorker::TJob Job);
  // Waits until every text is made and used; throws as Push does.
  void Finish();

private:
  // The writing thread takes the termination signals as the thread that made
  // the pipeline did; the makers are made with them held, so that a cleanup
  // never runs on a maker beside a file being made.
  TInOrderWorker FWriter;
  std::vector<std::unique_ptr<TInOrderWorker>> FMakers;  // go first, unblocking a waiting use
  std::size_t FPushed = 0;
};

}  // namespace gen
