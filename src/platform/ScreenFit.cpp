// SPDX-License-Identifier: Apache-2.0
#include "ScreenFit.h"

#include <algorithm>

namespace platform {
namespace {

// Edges as 64-bit numbers: stored bounds can reach the limits of int32_t,
// and their right edge beyond it.
struct Box {
  int64_t Left, Top, Right, Bottom;  // right and bottom exclusive
};

Box BoxOf(const ScreenRect& Rect) {
  const int64_t width = std::max<int64_t>(Rect.Width, 1);
  const int64_t height = std::max<int64_t>(Rect.Height, 1);
  return {Rect.Left, Rect.Top, Rect.Left + width, Rect.Top + height};
}

int64_t Overlap(const Box& A, const Box& B) {
  const int64_t width = std::min(A.Right, B.Right) - std::max(A.Left, B.Left);
  const int64_t height = std::min(A.Bottom, B.Bottom) - std::max(A.Top, B.Top);
  return width > 0 && height > 0 ? width * height : 0;
}

// Whether the areas together cover Window. The edges of the areas cut the
// window into cells; each cell lies wholly inside or wholly outside every
// area, so its corner tells which.
bool Covered(const Box& Window, const std::vector<Box>& Areas) {
  std::vector<int64_t> xs{Window.Left};
  std::vector<int64_t> ys{Window.Top};
  for (const Box& area : Areas) {
    if (area.Left > Window.Left && area.Left < Window.Right) xs.push_back(area.Left);
    if (area.Right > Window.Left && area.Right < Window.Right) xs.push_back(area.Right);
    if (area.Top > Window.Top && area.Top < Window.Bottom) ys.push_back(area.Top);
    if (area.Bottom > Window.Top && area.Bottom < Window.Bottom) ys.push_back(area.Bottom);
  }
  for (const int64_t x : xs) {
    for (const int64_t y : ys) {
      const bool inside = std::any_of(Areas.begin(), Areas.end(), [&](const Box& area) {
        return x >= area.Left && x < area.Right && y >= area.Top && y < area.Bottom;
      });
      if (!inside) return false;
    }
  }
  return true;
}

}  // namespace

ScreenRect FitToScreens(const ScreenRect& Bounds, const std::vector<ScreenRect>& Areas) {
  std::vector<Box> areas;
  for (const ScreenRect& area : Areas) {
    if (area.Width > 0 && area.Height > 0) areas.push_back(BoxOf(area));
  }
  const Box window = BoxOf(Bounds);
  if (areas.empty() || Covered(window, areas)) return Bounds;

  std::size_t target = 0;
  int64_t most = 0;
  for (std::size_t i = 0; i < areas.size(); ++i) {
    const int64_t overlap = Overlap(window, areas[i]);
    if (overlap > most) {
      most = overlap;
      target = i;
    }
  }
  const Box& area = areas[target];
  const int64_t areaWidth = area.Right - area.Left;
  const int64_t areaHeight = area.Bottom - area.Top;
  ScreenRect fitted = Bounds;
  fitted.Width = static_cast<int32_t>(std::min<int64_t>(Bounds.Width, areaWidth));
  fitted.Height = static_cast<int32_t>(std::min<int64_t>(Bounds.Height, areaHeight));
  const int64_t width = std::min(window.Right - window.Left, areaWidth);
  const int64_t height = std::min(window.Bottom - window.Top, areaHeight);
  fitted.Left = static_cast<int32_t>(std::clamp(window.Left, area.Left, area.Right - width));
  fitted.Top = static_cast<int32_t>(std::clamp(window.Top, area.Top, area.Bottom - height));
  return fitted;
}

}  // namespace platform
