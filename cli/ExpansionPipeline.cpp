// SPDX-License-Identifier: Apache-2.0
#include "ExpansionPipeline.h"

#include <exception>
#include <future>
#include <utility>

#include "SignalCleanup.h"

namespace gen {

TExpansionPipeline::TExpansionPipeline(unsigned Makers, std::size_t MaxWaiting)
    : FWriter(MaxWaiting * (Makers == 0 ? 1 : Makers)) {
  const TSignalsHeld held;  // the makers start with the signals held
  for (unsigned i = 0; i < (Makers == 0 ? 1 : Makers); ++i) {
    FMakers.push_back(std::make_unique<TInOrderWorker>(MaxWaiting));
  }
}

void TExpansionPipeline::Push(TMake Make, TUse Use) {
  auto made = std::make_shared<std::promise<std::string>>();
  std::shared_future<std::string> text = made->get_future().share();
  // A text that could not be made reaches the writer as its exception, so
  // the writer stops there and the next Push throws it.
  FWriter.Push([text, Use = std::move(Use)] { Use(text.get()); });
  FMakers[FPushed++ % FMakers.size()]->Push([made, Make = std::move(Make)] {
    try {
      made->set_value(Make());
    } catch (...) {
      made->set_exception(std::current_exception());
    }
  });
}

void TExpansionPipeline::PushWrite(TInOrderWorker::TJob Job) {
  FWriter.Push(std::move(Job));
}

void TExpansionPipeline::Finish() {
  for (const std::unique_ptr<TInOrderWorker>& maker : FMakers) maker->Finish();
  FWriter.Finish();
}

}  // namespace gen
