// SPDX-License-Identifier: GPL-3.0-or-later
// B-spline coefficients of order 2..5 for the image extended by a constant.
//
// Written here because the warps need the exact constant-extension semantics (a position
// just outside blends toward the outside value) and no packaged library offers B-spline
// interpolation of these orders. The recursive prefilter (one causal and one anticausal
// pass per pole, after the gain) runs on the image minus the outside value, padded on each
// side with zeros far enough that the geometric tails of the poles have decayed below
// double precision. A zero signal before the padding makes the causal start exact; the
// anticausal start uses the closed form for a geometric tail. Adding the outside value
// back gives the coefficients of the extended image, which equal the outside value
// beyond the padding.
#include <algorithm>
#include <cmath>

#include "imaging/errors.h"
#include "imaging/parallel.h"
#include "imaging/warp/sampler_detail.h"

namespace imaging::detail {

namespace {

struct Poles {
  int count = 0;
  double z[2] = {0, 0};
};

Poles poles_of(int order) {
  switch (order) {
    case 2: return {1, {std::sqrt(8.0) - 3.0, 0}};
    case 3: return {1, {std::sqrt(3.0) - 2.0, 0}};
    case 4:
      return {2,
              {std::sqrt(664.0 - std::sqrt(438976.0)) + std::sqrt(304.0) - 19.0,
               std::sqrt(664.0 + std::sqrt(438976.0)) - std::sqrt(304.0) - 19.0}};
    case 5:
      return {2,
              {std::sqrt(67.5 - std::sqrt(4436.25)) + std::sqrt(26.25) - 6.5,
               std::sqrt(67.5 + std::sqrt(4436.25)) - std::sqrt(26.25) - 6.5}};
    default: throw ImageError("Spline order " + std::to_string(order) + " is not supported (0 to 5)");
  }
}

double gain_of(const Poles& p) {
  double gain = 1.0;
  for (int i = 0; i < p.count; ++i) gain *= (1.0 - p.z[i]) * (1.0 - 1.0 / p.z[i]);
  return gain;
}

/// Filters one line in place (n ≥ 1). The line holds zeros at both ends.
void filter_line(double* c, std::size_t n, const Poles& p, double gain) {
  for (std::size_t i = 0; i < n; ++i) c[i] *= gain;
  for (int k = 0; k < p.count; ++k) {
    const double z = p.z[k];
    for (std::size_t i = 1; i < n; ++i) c[i] += z * c[i - 1];
    c[n - 1] *= z / (z * z - 1.0);
    for (std::size_t i = n - 1; i-- > 0;) c[i] = z * (c[i + 1] - c[i]);
  }
}

/// Filters columns [x0, x1) of a plane along its rows, all columns of a row at once.
void filter_columns(double* plane, std::size_t stride, std::size_t rows, std::size_t x0, std::size_t x1,
                    const Poles& p, double gain) {
  for (std::size_t r = 0; r < rows; ++r) {
    double* row = plane + r * stride;
    for (std::size_t x = x0; x < x1; ++x) row[x] *= gain;
  }
  for (int k = 0; k < p.count; ++k) {
    const double z = p.z[k];
    for (std::size_t r = 1; r < rows; ++r) {
      double* row = plane + r * stride;
      const double* prev = row - stride;
      for (std::size_t x = x0; x < x1; ++x) row[x] += z * prev[x];
    }
    const double tail = z / (z * z - 1.0);
    double* last = plane + (rows - 1) * stride;
    for (std::size_t x = x0; x < x1; ++x) last[x] *= tail;
    for (std::size_t r = rows - 1; r-- > 0;) {
      double* row = plane + r * stride;
      const double* next = row + stride;
      for (std::size_t x = x0; x < x1; ++x) row[x] = z * (next[x] - row[x]);
    }
  }
}

}  // namespace

const UnitTable& unit_table() {
  static const UnitTable table;
  return table;
}

int spline_pad(int order) {
  const Poles p = poles_of(order);
  const double largest = std::abs(p.z[0]);
  // Tails fall by |z| per sample: stop once they are below 1e-18 of the signal.
  return static_cast<int>(std::ceil(std::log(1e-18) / std::log(largest))) + order;
}

SplinePlane spline_plane(const Image& image, int band, int order, double outside) {
  const Poles poles = poles_of(order);
  const double gain = gain_of(poles);
  SplinePlane plane;
  plane.order = order;
  plane.pad = spline_pad(order);
  plane.outside = outside;
  if (image.empty()) return plane;
  const int pad = plane.pad;
  plane.width = image.width() + 2 * pad;
  plane.height = image.height() + 2 * pad;
  const auto stride = static_cast<std::size_t>(plane.width);
  const auto rows = static_cast<std::size_t>(plane.height);
  try {
    plane.c.assign(stride * rows, 0.0);
  } catch (const std::bad_alloc&) {
    throw ImageError("Not enough memory to warp an image of " + std::to_string(image.width()) + " x " +
                     std::to_string(image.height()) + " pixels");
  }
  const double* unit = unit_table().value;
  const int bands = image.bands();
  parallel_for(0, image.height(), [&](std::ptrdiff_t y0, std::ptrdiff_t y1) {
    for (auto y = y0; y < y1; ++y) {
      double* line = plane.c.data() + static_cast<std::size_t>(y + pad) * stride;
      const std::uint8_t* src = image.row(static_cast<int>(y)) + band;
      for (int x = 0; x < image.width(); ++x) line[x + pad] = unit[src[static_cast<std::size_t>(x) * bands]] - outside;
      filter_line(line, stride, poles, gain);
    }
  }, 8);
  parallel_for(0, plane.width, [&](std::ptrdiff_t x0, std::ptrdiff_t x1) {
    filter_columns(plane.c.data(), stride, rows, static_cast<std::size_t>(x0), static_cast<std::size_t>(x1), poles,
                   gain);
    if (outside != 0.0)
      for (std::size_t r = 0; r < rows; ++r)
        for (auto x = x0; x < x1; ++x) plane.c[r * stride + static_cast<std::size_t>(x)] += outside;
  }, 64);
  return plane;
}

}  // namespace imaging::detail
