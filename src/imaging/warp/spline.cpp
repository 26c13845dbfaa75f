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
#include <sys/mman.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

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

/// Filters columns [x0, x1) of a plane along its rows, all columns of a row at once. The
/// gain of this direction was applied with the rows' own; `outside` is added at the end.
void filter_columns(double* plane, std::size_t stride, std::size_t rows, std::size_t x0, std::size_t x1,
                    const Poles& p, double outside) {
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
  if (outside != 0.0)
    for (std::size_t r = 0; r < rows; ++r) {
      double* row = plane + r * stride;
      for (std::size_t x = x0; x < x1; ++x) row[x] += outside;
    }
}

}  // namespace

PlaneBuffer::~PlaneBuffer() { std::free(m_data); }

void PlaneBuffer::reserve(std::size_t n) {
  if (n <= m_capacity) return;
  std::free(m_data);
  m_data = nullptr;
  m_capacity = 0;
  if (n > (std::size_t{1} << 60) / sizeof(double)) throw ImageError("Not enough memory to warp the image");
  // Small planes take ordinary memory; large ones are aligned to and advised for 2 MiB pages.
  constexpr std::size_t page = std::size_t{2} << 20;
  const bool large = n * sizeof(double) >= 8 * page;
  const std::size_t bytes = large ? (n * sizeof(double) + page - 1) / page * page : n * sizeof(double);
  m_data = static_cast<double*>(large ? std::aligned_alloc(page, bytes) : std::malloc(bytes));
  if (!m_data) throw ImageError("Not enough memory to warp the image");
#ifdef MADV_HUGEPAGE
  if (large) madvise(m_data, bytes, MADV_HUGEPAGE);
#endif
  m_capacity = n;
}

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

void fill_spline_plane(SplinePlane& plane, const Image& image, int band, int order, double outside) {
  const Poles poles = poles_of(order);
  const double gain = gain_of(poles);
  plane.order = order;
  plane.pad = spline_pad(order);
  plane.outside = outside;
  plane.width = plane.height = 0;
  if (image.empty()) return;
  const int pad = plane.pad;
  plane.width = image.width() + 2 * pad;
  plane.height = image.height() + 2 * pad;
  const auto stride = static_cast<std::size_t>(plane.width);
  const auto rows = static_cast<std::size_t>(plane.height);
  plane.c.reserve(stride * rows);
  double* c = plane.c.data();
  const double* unit = unit_table().value;
  const int bands = image.bands();
  const auto ipad = static_cast<std::size_t>(pad);
  // The padding rows are zero: the horizontal pass leaves them so.
  parallel_for(0, plane.height, [&](std::ptrdiff_t r0, std::ptrdiff_t r1) {
    for (auto r = r0; r < r1; ++r) {
      double* line = c + static_cast<std::size_t>(r) * stride;
      const auto y = r - pad;
      if (y < 0 || y >= image.height()) {
        std::fill(line, line + stride, 0.0);
        continue;
      }
      std::fill(line, line + ipad, 0.0);
      std::fill(line + stride - ipad, line + stride, 0.0);
      const std::uint8_t* src = image.row(static_cast<int>(y)) + band;
      for (int x = 0; x < image.width(); ++x)
        line[static_cast<std::size_t>(x) + ipad] = unit[src[static_cast<std::size_t>(x) * bands]] - outside;
      // The gain of both directions at once, while the row is in cache.
      filter_line(line, stride, poles, gain * gain);
    }
  }, 8);
  parallel_for(0, plane.width, [&](std::ptrdiff_t x0, std::ptrdiff_t x1) {
    filter_columns(c, stride, rows, static_cast<std::size_t>(x0), static_cast<std::size_t>(x1), poles, outside);
  }, 64);
}

}  // namespace imaging::detail
