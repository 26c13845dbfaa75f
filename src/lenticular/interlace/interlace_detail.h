// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers shared by the engine's sources; not part of its interface.
#pragma once

#include <span>

#include "lenticular/interlace/calim_centered.h"

namespace lenticular::detail {

/// Throws SettingError naming the setting ("{hppi} must be positive, not 0.0") unless value
/// is finite and positive (or zero when allowed).
void require_positive(double value, const char* key, bool zero_allowed = false);

/// Throws std::invalid_argument "The <what> would be W x H pixels; the largest accepted
/// is …" when a side passes max_canvas_side or the area passes `max_pixels`.
void check_canvas(const char* what, double width, double height, long long max_pixels);

/// Cells across a picture pictw mm wide at lpi lenses per inch, as mm2pix gives them but
/// before the conversion to an integer (so an absurd size can be reported, not overflow).
/// Throws std::invalid_argument unless pictw and lpi are positive and the count is ≥ 1.
double frame_cells(double pictw, double lpi);

/// Throws imaging::ImageError "View 3 is 10 x 11 L but view 1 is 10 x 10 L: all views must
/// have one size and mode" unless every view has the first one's size and mode.
void check_views_alike(std::span<const imaging::Image> views);

/// Throws std::invalid_argument unless a print has at least two views.
void require_views(int nim);

/// calim_centered with an explicit strip height, so tests can check that strips of any
/// height give the whole-image result.
Calibrated calim_centered_in_strips(const imaging::Image& inter, double interden, double printden, int strip_rows);

}  // namespace lenticular::detail
