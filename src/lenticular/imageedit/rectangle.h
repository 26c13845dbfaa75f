// SPDX-License-Identifier: GPL-3.0-or-later
// The geometry of the rectangle selector, apart from any canvas: where a press lands on
// the rectangle, how a drag changes it, and the aspect shown beside it. Coordinates are
// canvas pixels; a rectangle is (left, top, right, bottom) with left ≤ right, top ≤ bottom.
#pragma once

#include <optional>
#include <string>

#include "lenticular/imageedit/crop.h"

namespace lenticular {

/// Grab tolerance for edges and for the inside, canvas pixels.
inline constexpr double grab_tolerance = 10;

/// What a press in editing mode grabbed.
enum class RectLocation { none, inside, left, right, top, bottom };

/// The rectangle spanned by two corners in any order.
RectD rect_from_corners(double x0, double y0, double x1, double y1);

/// Classifies a press at (x, y), first match wins: inside (all four strictly more than d
/// within the edges), then left, right, top, bottom (|distance to the edge's line| < d,
/// whatever the other coordinate), else none. Near a corner the vertical edge wins.
RectLocation locate_event(double x, double y, const RectD& rect, double d = grab_tolerance);

/// The rectangle after a drag from (px, py) to (x, y) that started on `location`: the inside
/// moves the whole rectangle, an edge follows the pointer, none changes nothing.
RectD drag_rect(const RectD& rect, RectLocation location, double px, double py, double x, double y);

/// "Aspect ratio: 1.5" (|width / height| rounded to two decimals); empty when the height is
/// 0, in which case the label keeps its last text.
std::optional<std::string> aspect_text(const RectD& rect);

}  // namespace lenticular
