// SPDX-License-Identifier: Apache-2.0
// Fitting stored window bounds to the screens of the session.
#include <gtest/gtest.h>

#include <climits>
#include <ostream>
#include <vector>

#include "ScreenFit.h"

namespace platform {
void PrintTo(const ScreenRect& Rect, std::ostream* Out) {
  *Out << Rect.Left << "," << Rect.Top << " " << Rect.Width << "x" << Rect.Height;
}
}  // namespace platform

namespace {

using platform::FitToScreens;
using platform::ScreenRect;

TEST(FitToScreens, KeepsWhatTheScreensShowAndFitsTheRestOntoOneScreen) {
  // A wide primary screen with a smaller one to its right, their tops level,
  // and a third one above the primary screen, shifted (a task bar would make
  // these areas smaller than the screens; they are the available areas).
  const std::vector<ScreenRect> screens = {
      {0, 0, 1280, 900}, {1280, 0, 1024, 768}, {200, -600, 800, 600}};
  const struct {
    const char* Case;
    ScreenRect Stored;
    ScreenRect Fitted;
  } cases[] = {
      {"inside the primary screen", {252, 107, 870, 662}, {252, 107, 870, 662}},
      {"filling it exactly", {0, 0, 1280, 900}, {0, 0, 1280, 900}},
      {"inside the second screen", {1400, 50, 600, 500}, {1400, 50, 600, 500}},
      {"across two screens", {1000, 100, 800, 600}, {1000, 100, 800, 600}},
      {"across the primary and the one above", {300, -300, 600, 500}, {300, -300, 600, 500}},
      {"below the second screen's bottom, beside the primary one",
       {1400, 700, 300, 100},
       {1400, 668, 300, 100}},
      {"larger than the screen it stands on", {100, 50, 1900, 1400}, {0, 0, 1280, 900}},
      {"above the primary screen and beyond its right edge",
       {700, -100, 900, 300},
       {380, 0, 900, 300}},
      {"over the corner of the primary screen", {-100, -50, 400, 300}, {0, 0, 400, 300}},
      {"where no screen is: onto the primary one", {5000, 3000, 640, 480}, {640, 420, 640, 480}},
      {"far left, where no screen is", {-3000, 100, 640, 480}, {0, 100, 640, 480}},
      {"mostly on the second screen", {2000, 500, 600, 400}, {1704, 368, 600, 400}},
      {"too wide for the second screen it stands on", {1300, 10, 1900, 500}, {1280, 10, 1024, 500}},
      {"at the limits of the stored numbers",
       {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX},
       {0, 0, 1280, 900}},
      {"no size, off the screens", {3000, 3000, 0, -5}, {1279, 899, 0, -5}},
      {"no size, on a screen", {10, 10, 0, 0}, {10, 10, 0, 0}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FitToScreens(c.Stored, screens), c.Fitted) << c.Case;
  }
}

TEST(FitToScreens, WithoutAnyScreenTheBoundsStay) {
  const ScreenRect stored{5000, 3000, 640, 480};
  EXPECT_EQ(FitToScreens(stored, {}), stored);
  EXPECT_EQ(FitToScreens(stored, {{0, 0, 0, 0}}), stored) << "an empty area is no screen";
}

}  // namespace
