// SPDX-License-Identifier: Apache-2.0
// When a progress display is worth a forced repaint during a run that
// services the message loop after each step: the first and the last step
// always, the others only once Interval has passed since the last one shown.
// A fast run of many steps then paints a few times, not once per step.
#pragma once

#include <chrono>

class TRepaintThrottle {
public:
  using Clock = std::chrono::steady_clock;

  explicit TRepaintThrottle(Clock::duration Interval) : FInterval(Interval) {}

  // Whether the step reached at Now is to be shown; Last marks the final step.
  // A step that is shown starts the next interval.
  bool ShouldRepaint(Clock::time_point Now, bool Last) {
    if (FAnyShown && !Last && Now - FLastShown < FInterval) return false;
    FAnyShown = true;
    FLastShown = Now;
    return true;
  }

private:
  Clock::duration FInterval;
  bool FAnyShown = false;
  Clock::time_point FLastShown{};
};
