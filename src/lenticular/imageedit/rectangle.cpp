// SPDX-License-Identifier: GPL-3.0-or-later
#include "lenticular/imageedit/rectangle.h"

#include <algorithm>
#include <cmath>

#include "lenticular/numbers.h"

namespace lenticular {

// Turns pointer events into a selection rectangle and its aspect text. While drawing, press and
// drag span a rectangle from a fixed start corner; after release has switched the mode, press
// classifies the grab with locate_event and drag applies drag_rect to the stored rectangle. Both
// paths store through set_coords, which keeps the label in step. Editing mode implies that a
// rectangle exists, which press relies on: release enters it only with one, and refused clears
// both together.
RectD rect_from_corners(double x0, double y0, double x1, double y1) {
  return {std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
}

RectLocation locate_event(double x, double y, const RectD& r, double d) {
  // A rectangle no wider or higher than 2 * d has no inside, so a press there can only grab an
  // edge. With d = 10, a 15-pixel-wide rectangle can be resized but not moved.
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

void RectangleSelector::set_coords(const RectD& rect) {
  m_coords = rect;
  if (auto text = aspect_text(rect)) m_aspect = std::move(*text);
}

void RectangleSelector::press(double x, double y) {
  if (m_mode == Mode::drawing) {
    m_start_x = x;
    m_start_y = y;
    set_coords({x, y, x, y});
    return;
  }
  m_prev_event_x = x;
  m_prev_event_y = y;
  m_location = locate_event(x, y, *m_coords);
}

void RectangleSelector::drag(double x, double y) {
  if (!m_coords) return;
  if (m_mode == Mode::drawing) {
    set_coords(rect_from_corners(m_start_x, m_start_y, x, y));
    return;
  }
  if (m_location == RectLocation::none) return;
  set_coords(drag_rect(*m_coords, m_location, m_prev_event_x, m_prev_event_y, x, y));
  // Inside moves are relative to the last event, so it must advance: a pointer going 50, 53, 55
  // shifts the rectangle by 3 and then 2, where a stale start would add 5 the second time.
  m_prev_event_x = x;
  m_prev_event_y = y;
}

void RectangleSelector::release() {
  if (m_mode == Mode::drawing && m_coords) m_mode = Mode::editing;
}

void RectangleSelector::refused() {
  // A press and release without a drag leaves such a zero-size rectangle in editing mode.
  if (!m_coords || (m_coords->width() != 0 && m_coords->height() != 0)) return;
  m_coords.reset();
  m_mode = Mode::drawing;
  m_location = RectLocation::none;
  m_aspect.clear();
}

}  // namespace lenticular
