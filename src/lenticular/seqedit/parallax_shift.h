// SPDX-License-Identifier: GPL-3.0-or-later
// The picture-plane shift: every view is cropped by a window that moves by a fixed step
// from view to view, which adds a chosen amount to the parallax of every scene point. The
// one implementation behind Focus and Balance.
//
// Views are up-sampled horizontally by the shift factor f (the "Shift interpolation
// factor" preference, 1 … 5) before cropping, so a step may be 1/f of a pixel. Resizing
// is bicubic. The step is rounded ties to even; output widths are truncated. Failures
// throw SequenceError("Error", …) naming the cause.
#pragma once

#include "imaging/image.h"
#include "imaging/progress.h"

namespace lenticular {

/// The shift settings: the amount in image pixels (signed, may be fractional) and the
/// shift factor.
struct ShiftSettings {
  double parallax = 0;
  int sf = 2;
  bool operator==(const ShiftSettings&) const = default;
};

/// Where the windows lie, for N views W pixels wide.
struct ShiftGeometry {
  long long step = 0;       // round(f × |parallax| / (N − 1)), in up-sampled pixels
  long long window = 0;     // ww = f × W − step × (N − 1)
  int output_width = 0;     // T(ww / f)
  bool negative = false;    // windows taken from the right end
  int f = 1;
  int upsampled_width = 0;  // f × W
  /// Left edge of view i's window in the up-sampled view: i × step for a positive shift,
  /// f × W − i × step − ww for a negative one.
  long long left(int i) const;
  bool operator==(const ShiftGeometry&) const = default;
};

/// The geometry of a shift. A step of 0 leaves the sequence unchanged (window = f × W,
/// output width W). Throws SequenceError for fewer than two views, f outside 1 … 5, a
/// parallax that is not finite, or a shift so large that the window would be less than
/// one view pixel wide.
ShiftGeometry shift_geometry(int W, int N, int f, double parallax);

/// View i of a shift: resized to (f × W, H), cropped to its window and resized to
/// (output_width, H); a step of 0 gives a copy.
imaging::Image shifted_view(const ShiftGeometry& g, const imaging::Image& view, int i);

/// parallax_shifted: the views shifted by `settings.parallax`. A positive shift crops
/// later views further right, moving their content left, and raises every parallax by
/// step × (N − 1) / f; a negative one lowers it. Each view is resized to (f × W, H),
/// cropped to its window (left(i), 0, left(i) + ww, H) and resized to (T(ww / f), H); only
/// one up-sampled view exists at a time. A step of 0 returns copies of the views. All
/// views must have the first view's size. Reports one step per view.
imaging::Sequence parallax_shifted(const imaging::Sequence& views, const ShiftSettings& settings,
                                   imaging::Progress& progress = imaging::no_progress());

/// Focus: the measured parallax p of the point to be brought into the picture plane gives
/// the shift −p.
double focus_shift(long long p);

/// Balance: the shift −(pf + pb) / 2 leaves the front and back points with parallaxes of
/// equal size and opposite sign, the picture plane midway between them. The formula is
/// symmetric in the two measurements, so a front parallax greater than the back one (the
/// two points measured in the other order) still puts the plane midway; the two simply
/// trade signs.
double balance_shift(long long pf, long long pb);

}  // namespace lenticular
