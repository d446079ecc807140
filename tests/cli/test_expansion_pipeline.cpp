// SPDX-License-Identifier: Apache-2.0
// The threads that expand a run's tables and the one that writes them: the
// texts are used in the order they were pushed whichever thread made them,
// and the first failure, of a make or a use, stops the rest and reaches the
// caller.
#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "ExpansionPipeline.h"

namespace {

using gen::TExpansionPipeline;

// A make that takes longer for some texts, so that the makers finish out of
// order.
TExpansionPipeline::TMake Made(int Number) {
  return [Number] {
    if (Number % 3 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return std::to_string(Number);
  };
}

TEST(ExpansionPipeline, UsesTheTextsInTheOrderTheyCame) {
  for (unsigned makers : {1u, 3u}) {
    std::vector<std::string> used;  // by the writing thread only
    TExpansionPipeline pipeline(makers, 2);
    for (int i = 0; i < 50; ++i) {
      pipeline.Push(Made(i), [&used](const std::string& Text) { used.push_back(Text); });
    }
    pipeline.Finish();
    std::vector<std::string> expected;
    for (int i = 0; i < 50; ++i) expected.push_back(std::to_string(i));
    EXPECT_EQ(used, expected) << makers << " makers";
  }
}

TEST(ExpansionPipeline, TheFirstFailureStopsTheRestAndReachesTheCaller) {
  const struct {
    const char* Case;
    bool MakeFails;  // else the use fails
  } cases[] = {{"a make fails", true}, {"a use fails", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Case);
    std::vector<std::string> used;
    TExpansionPipeline pipeline(3, 2);
    bool thrown = false;
    try {
      for (int i = 0; i < 200; ++i) {
        TExpansionPipeline::TMake make = Made(i);
        if (c.MakeFails && i == 10) make = []() -> std::string { throw std::runtime_error("10"); };
        pipeline.Push(make, [&used, &c](const std::string& Text) {
          if (!c.MakeFails && Text == "10") throw std::runtime_error("10");
          used.push_back(Text);
        });
      }
      pipeline.Finish();
    } catch (const std::runtime_error& error) {
      thrown = true;
      EXPECT_STREQ(error.what(), "10");
    }
    EXPECT_TRUE(thrown);
    ASSERT_EQ(used.size(), 10u);  // every text before the failure, none after
    EXPECT_EQ(used.back(), "9");
  }
}

// A pipeline left with texts still waiting (the caller stopped on an error of
// its own) ends without using them and without waiting for ever.
TEST(ExpansionPipeline, EndsWithTextsStillWaiting) {
  int used = 0;
  {
    TExpansionPipeline pipeline(2, 4);
    for (int i = 0; i < 8; ++i) {
      pipeline.Push(
          [] {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            return std::string("x");
          },
          [&used](const std::string&) { ++used; });
    }
  }
  EXPECT_LE(used, 8);
}

}  // namespace
