// SPDX-License-Identifier: Apache-2.0
// Where a window restored from stored bounds may stand: a place that the
// screens of this session show is kept as it is; any other (a monitor that is
// gone, a size stored under another scale factor) is moved and shrunk onto
// one screen, so that the window's title bar and its edges can be reached.
#pragma once

#include <cstdint>
#include <vector>

namespace platform {

// A rectangle in device-independent pixels: left and top edge, width, height.
struct ScreenRect {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Width = 0;
  int32_t Height = 0;

  friend bool operator==(const ScreenRect& A, const ScreenRect& B) {
    return A.Left == B.Left && A.Top == B.Top && A.Width == B.Width && A.Height == B.Height;
  }
  friend bool operator!=(const ScreenRect& A, const ScreenRect& B) { return !(A == B); }
};

// Bounds fitted to Areas, the available areas of the screens, the primary
// screen's first. Bounds that lie wholly inside the areas together (across
// two screens as well) come back unchanged, and so do any bounds when there
// is no area. Otherwise the window goes to the area that holds the largest
// part of it, or to the primary one when it touches none; it shrinks to that
// area's width and height where it is larger, and moves the shortest way
// that puts it wholly inside. A width or height below 1 counts as 1 for the
// place and is kept.
ScreenRect FitToScreens(const ScreenRect& Bounds, const std::vector<ScreenRect>& Areas);

}  // namespace platform
