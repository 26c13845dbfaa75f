// SPDX-License-Identifier: GPL-3.0-or-later
// Phase correlation: the shift between two planes from the phase of their cross-power
// spectrum. Whitening the spectrum makes the correlation a sharp peak at the shift, so a
// shift of many pixels is found in one step, whatever the brightness of either plane;
// image alignment uses it on a coarse pyramid level for its first guess.
//
// The transforms are Eigen's FFT module (its kissfft back end), which comes with the Eigen
// headers the project already uses; the planes are padded to a power of two.
#pragma once

#include "imaging/align/plane.h"

namespace imaging {

struct PhaseShift {
  double dx = 0;  // pixels, sub-pixel by a parabola through the peak and its neighbours
  double dy = 0;
  /// Height of the correlation peak: 1 for a plane and its exact shifted copy, near 0 for
  /// planes with nothing in common.
  double peak = 0;
};

/// The shift d that carries `a` onto `b`: b(x + dx, y + dy) ≈ a(x, y). The planes must have
/// one size (ImageError otherwise); shifts are found up to half that size either way
/// (larger ones wrap round). Prepare both with `tapered` so that their edges do not
/// correlate.
PhaseShift phase_correlation(const Plane& a, const Plane& b);

/// The plane less its mean, multiplied by a Hann window across its width and its height:
/// its edges fade to zero.
Plane tapered(const Plane& plane);

}  // namespace imaging
