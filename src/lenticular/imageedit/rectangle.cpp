// SPDX-License-Identifier: GPL-3.0-or-later
#include "lenticular/imageedit/rectangle.h"

#include <algorithm>
#include <cmath>

#include "lenticular/numbers.h"

namespace lenticular {

RectD rect_from_corners(double x0, double y0, double x1, double y1) {
  return {std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
}

RectLocation locate_event(double x, double y, const RectD& r, double d) {
  if (x > r.left + d && y > r.top + d && x < r.right - d && y < r.bottom - d) return RectLocation::inside;
  if (std::abs(x - r.left) < d) return RectLocation::left;
  if (std::abs(x - r.right) < d) return RectLocation::right;
  if (std::abs(y - r.top) < d) return RectLocation::top;
  if (std::abs(y - r.bottom) < d) return RectLocation::bottom;
  return RectLocation::none;
}

RectD drag_rect(const RectD& r, RectLocation location, double px, double py, double x, double y) {
  switch (location) {
    case RectLocation::inside: return {r.left + x - px, r.top + y - py, r.right + x - px, r.bottom + y - py};
    // An edge dragged past its opposite edge swaps roles, as the canvas keeps the order.
    case RectLocation::left: return rect_from_corners(x, r.top, r.right, r.bottom);
    case RectLocation::right: return rect_from_corners(r.left, r.top, x, r.bottom);
    case RectLocation::top: return rect_from_corners(r.left, y, r.right, r.bottom);
    case RectLocation::bottom: return rect_from_corners(r.left, r.top, r.right, y);
    case RectLocation::none: return r;
  }
  return r;
}

std::optional<std::string> aspect_text(const RectD& rect) {
  if (rect.height() == 0) return std::nullopt;
  return "Aspect ratio: " + format_decimal(round_half_even(std::abs(rect.width() / rect.height()), 2));
}

}  // namespace lenticular
