// SPDX-License-Identifier: GPL-3.0-or-later
// Grey planes for image alignment: one float per pixel, grey levels 0..255, and the image
// pyramid built from them.
//
// Rules shared by the planes:
// - Coordinates are (x = column, y = row) with pixel centres at whole numbers, as in the
//   warps (warp/map.h).
// - A pyramid level k + 1 is level k smoothed with the binomial kernel [1 4 6 4 1] / 16 in
//   both directions and sampled at every second pixel, so its pixel (i, j) sits at
//   (2i, 2j) of level k: positions scale by exactly 2 per level, with no half-pixel offset.
// - Borders repeat the edge pixel.
// - Rows are computed in parallel; the result is the same for any thread count.
#pragma once

#include <cstddef>
#include <vector>

#include "imaging/image.h"

namespace imaging {

struct Plane {
  int width = 0;
  int height = 0;
  std::vector<float> values;  // row after row

  Plane() = default;
  /// A width × height plane of zeros. Throws ImageError for negative sizes.
  Plane(int width, int height);

  bool empty() const { return width == 0 || height == 0; }
  float* row(int y) { return values.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width); }
  const float* row(int y) const {
    return values.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
  }
  float at(int x, int y) const { return row(y)[x]; }
};

/// The grey levels of an image: L as it is, RGB and RGBA by the ITU-R 601-2 luma weights
/// (alpha ignored), unrounded.
Plane grey_plane(const Image& image);

/// The plane blurred by a Gaussian of `sigma` pixels (truncated at 3 sigma, weights summing
/// to 1). A sigma of 0 or less returns the plane unchanged.
Plane gaussian_blur(const Plane& plane, double sigma);

/// The next pyramid level: binomial smoothing, then every second pixel from (0, 0).
/// A side of n pixels becomes (n + 1) / 2.
Plane half_size(const Plane& plane);

/// `levels` planes: the base and every further level half the size of the one before.
std::vector<Plane> pyramid(Plane base, int levels);

/// The value at (x, y) by Keys' cubic convolution (a = −0.5) when the 4 × 4 neighbourhood
/// lies inside the plane: 1 ≤ x < width − 2 and 1 ≤ y < height − 2. The caller checks.
float sample_cubic(const Plane& plane, double x, double y);

}  // namespace imaging
