// SPDX-License-Identifier: GPL-3.0-or-later
// Alignment targets: nsteps cells in which a black hairline moves across the view columns
// from cell to cell, so the printer can see through the lens whether the pitch is right.
// The target is drawn on the canvas's cell grid (its cells calibrated to cs pixels) and
// carries black centre marks in the top and bottom margins. Shared rules of the engine in
// interlace.h.
#pragma once

#include "imaging/image.h"

namespace lenticular {

class Interlace;

/// A fraction num / den.
struct Fraction {
  long long num = 0;
  long long den = 1;
  bool operator==(const Fraction&) const = default;
};

/// The fraction nearest to x whose denominator is at most max_den, found from x's shortest
/// decimal text by continued fractions; of two equally near candidates the one with the
/// smaller denominator wins (0.33 → 1/3, 0.5 → 1/2, 1.5 → 3/2). Throws
/// std::invalid_argument unless 0 < x ≤ 1e6 and max_den ≥ 1.
Fraction nearest_fraction(double x, long long max_den);

/// An alignment target and the factor of its calibration.
struct Target {
  imaging::Image image;
  double factor = 1;
};

/// The cell grid a target is drawn on: the canvas's mode, view column width, cell size,
/// margin height and height.
struct TargetGrid {
  imaging::Mode mode = imaging::Mode::RGB;
  int cpw = 1;
  double cs = 1;
  int marginhp = 0;
  int height = 0;
};

/// A target as rows: every row is `row`, except the top and bottom `mark_height` rows,
/// which are `marked_row` (the centre marks drawn in). A print made band by band pastes
/// these rows instead of holding the whole target.
struct TargetRows {
  imaging::Image row;         ///< one row, the calibrated target width
  imaging::Image marked_row;  ///< the same with the centre mark
  int mark_height = 0;
  int height = 0;
  double factor = 1;
  /// Row y of the target (0 ≤ y < height).
  const imaging::Image& at(int y) const {
    return y < mark_height || y >= height - mark_height ? marked_row : row;
  }
};

/// Builds the target for canvas `inter`: nsteps views of int(a + (nsteps − 1) × d) columns,
/// view i white with a black bar a wide at column i × d (drawn at fac times the width,
/// fac being the denominator of d as a fraction up to tenths, then reduced bicubically),
/// interlaced with the canvas's cpw and calibrated from cpw × nsteps to cs pixels per
/// cell. Centre marks int(cs) wide (one more when that centres them exactly) and
/// int(marginhp / 3) high are pasted at the top and bottom. As high as the canvas.
/// Throws std::invalid_argument unless a and d are positive, nsteps ≥ 1 and the target
/// is at least one column wide.
Target target(const Interlace& inter, int nsteps, double a, double d);

/// The rows of that target on `grid`, as target() builds them. Throws as target() does.
TargetRows target_rows(const TargetGrid& grid, int nsteps, double a, double d);

}  // namespace lenticular
