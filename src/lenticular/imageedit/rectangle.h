// SPDX-License-Identifier: GPL-3.0-or-later
// The rectangle selector apart from any canvas: where a press lands on the rectangle, how a
// drag changes it, the aspect shown beside it, and the two modes the selector goes through
// (drawing until the first release, editing afterwards). Coordinates are canvas pixels; a
// rectangle is (left, top, right, bottom) with left ≤ right, top ≤ bottom. The canvas
// only forwards the left button's press, drag and release and draws what this says.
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

/// The selector's state. Drawing mode: a press starts a new rectangle of zero size at the
/// pointer (dropping an earlier one), a drag moves the corner opposite the start, and the
/// release ends drawing for good. Editing mode: a press is classified with locate_event,
/// and a drag moves the inside or the grabbed edge by drag_rect. The aspect label follows
/// every change (it keeps its last text while the height is 0).
class RectangleSelector {
 public:
  enum class Mode { drawing, editing };

  /// Left button pressed at (x, y).
  void press(double x, double y);
  /// Pointer at (x, y) with the left button held.
  void drag(double x, double y);
  /// Left button released. Ends drawing once a rectangle exists; a release without a
  /// rectangle (the press was elsewhere) changes nothing.
  void release();
  /// A confirmation was refused: a rectangle without width or height is dropped and
  /// drawing starts again (the label is emptied); any other rectangle stays for editing.
  void refused();

  Mode mode() const { return m_mode; }
  /// The rectangle; none before the first press. Return and double click confirm only when
  /// there is one.
  const std::optional<RectD>& coords() const { return m_coords; }
  /// Where the last press in editing mode landed.
  RectLocation location() const { return m_location; }
  /// The aspect label's text, empty at first.
  const std::string& aspect_label() const { return m_aspect; }

 private:
  void set_coords(const RectD& rect);

  Mode m_mode = Mode::drawing;
  std::optional<RectD> m_coords;
  RectLocation m_location = RectLocation::none;
  double m_start_x = 0, m_start_y = 0;            // the fixed corner while drawing
  double m_prev_event_x = 0, m_prev_event_y = 0;  // the pointer at the previous event while editing
  std::string m_aspect;
};

}  // namespace lenticular
