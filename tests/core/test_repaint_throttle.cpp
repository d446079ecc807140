// SPDX-License-Identifier: Apache-2.0
// Which steps of a run repaint the progress display: the first and the last
// always, the others once the interval has passed since the last one shown.
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "RepaintThrottle.h"

namespace {

using namespace std::chrono_literals;

// One question to the throttle: the time in milliseconds after the start, whether the step is the
// run's last, and the answer expected.
struct Step {
  int AtMs;
  bool Last;
  bool Shown;
};

TEST(RepaintThrottle, ShowsTheFirstAndLastStepsAndOtherwiseOncePerInterval) {
  const struct {
    const char* Case;
    // The steps are asked in order, as each answer depends on the ones before. With 15 ms and a
    // repaint at 20, the step at 30 is too early and the one at 35 is due; counting from the step
    // at 30 would refuse it.
    std::vector<Step> Steps;
  } cases[] = {
      {"a fast run: only its first and last steps",
       {{0, false, true},
        {1, false, false},
        {2, false, false},
        {3, false, false},
        {4, true, true}}},
      {"a single step, both first and last", {{7, true, true}}},
      {"a last step at the very time of the first one", {{5, false, true}, {5, true, true}}},
      {"the interval reached exactly",
       {{0, false, true}, {14, false, false}, {15, false, true}, {16, true, true}}},
      {"counted from the last step shown, not the last step asked",
       {{0, false, true},
        {10, false, false},
        {20, false, true},
        {30, false, false},
        {35, false, true},
        {36, true, true}}},
      {"a slow run: every step",
       {{0, false, true}, {40, false, true}, {80, false, true}, {120, true, true}}},
      {"a run that starts late on the clock",
       {{100000, false, true}, {100001, false, false}, {100020, true, true}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Case);
    // A new throttle for each case, since it remembers the last repaint.
    TRepaintThrottle throttle(15ms);
    // The clock's zero point. A first step at offset 0 must be shown even there.
    const TRepaintThrottle::Clock::time_point start{};
    for (const Step& step : c.Steps) {
      SCOPED_TRACE(step.AtMs);
      EXPECT_EQ(throttle.ShouldRepaint(start + std::chrono::milliseconds(step.AtMs), step.Last),
                step.Shown);
    }
  }
}

}  // namespace
