// SPDX-License-Identifier: GPL-3.0-or-later
// Samplers of the warps: nearest neighbour and bilinear straight from the 8-bit samples,
// B-splines of order 2..5 from a plane of prefiltered coefficients. Private to warp/.
//
// The image is extended over the whole plane by the outside value and that extended
// image's interpolant is sampled, so a position just outside blends toward the outside
// value instead of being cut. Values are fractions of 255 (v / 255.0). Tap weights and
// the order of accumulation follow the classic recursive B-spline formulation, so that
// bilinear results agree to the last bit with other implementations of that scheme.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "imaging/image.h"

namespace imaging::detail {

/// Positions beyond this many pixels are outside any image (keeps floor() in range and
/// turns NaN and infinities into "outside").
inline constexpr double position_limit = 1e9;

/// 8-bit sample → fraction of 255, dividing (a multiplication by 1/255 is one ulp off for
/// some values and truncates them one level lower).
struct UnitTable {
  double value[256];
  UnitTable() {
    for (int i = 0; i < 256; ++i) value[i] = i / 255.0;
  }
};
const UnitTable& unit_table();

/// Uninitialised doubles in memory backed by large pages where the system offers them:
/// a plane of a big picture is hundreds of megabytes, and faulting it in 4 KiB pages costs
/// more than filtering it.
class PlaneBuffer {
 public:
  PlaneBuffer() = default;
  PlaneBuffer(const PlaneBuffer&) = delete;
  PlaneBuffer& operator=(const PlaneBuffer&) = delete;
  ~PlaneBuffer();
  /// Makes room for n values, keeping the memory when it is large enough. Throws
  /// ImageError when it cannot be allocated.
  void reserve(std::size_t n);
  double* data() { return m_data; }
  const double* data() const { return m_data; }
  double operator[](std::size_t i) const { return m_data[i]; }

 private:
  double* m_data = nullptr;
  std::size_t m_capacity = 0;
};

/// Prefiltered B-spline coefficients of one band, extended by `pad` samples on each side
/// (beyond which they equal the outside value to double precision).
struct SplinePlane {
  int order = 2;
  int pad = 0;
  int width = 0;   // padded
  int height = 0;  // padded
  double outside = 0;
  PlaneBuffer c;
};

/// Samples on each side that the coefficients of the extended image need.
int spline_pad(int order);

/// Fills `plane` with the coefficients of `band` for order 2..5, exact for the image
/// extended by `outside` (a fraction 0..1). The plane's memory is reused when it is large
/// enough, so the bands of one image share it.
void fill_spline_plane(SplinePlane& plane, const Image& image, int band, int order, double outside);

/// One band of an 8-bit image as a source of fractions; outside value beyond its edges.
struct ByteSource {
  const std::uint8_t* data = nullptr;
  int width = 0;
  int height = 0;
  int bands = 1;
  double outside = 0;
};

inline bool usable_position(double x, double y) {
  return x > -position_limit && x < position_limit && y > -position_limit && y < position_limit;
}

/// floor(x) for |x| < position_limit, without a library call.
inline long long floor_to_int(double x) {
  const auto i = static_cast<long long>(x);
  return x < static_cast<double>(i) ? i - 1 : i;
}

/// First tap and weights of a spline of `Order` at coordinate x (|x| < position_limit).
template <int Order>
inline long long spline_weights(double x, double* w) {
  const long long cell = floor_to_int((Order & 1) ? x : x + 0.5);
  const long long start = cell - Order / 2;
  x -= static_cast<double>(cell);
  double y = x, z = 1.0 - x, t;
  if constexpr (Order == 1) {
    w[0] = 1.0 - x;
  } else if constexpr (Order == 2) {
    w[1] = 0.75 - x * x;
    y = 0.5 - x;
    w[0] = 0.5 * y * y;
  } else if constexpr (Order == 3) {
    // Multiplying by 1/6 instead of dividing changes the last bit only; orders above 1
    // are compared with a tolerance of one level on fragile samples anyway.
    constexpr double sixth = 1.0 / 6.0;
    w[1] = (y * y * (y - 2.0) * 3.0 + 4.0) * sixth;
    w[2] = (z * z * (z - 2.0) * 3.0 + 4.0) * sixth;
    w[0] = z * z * z * sixth;
  } else if constexpr (Order == 4) {
    t = x * x;
    w[2] = t * (t * 0.25 - 0.625) + 115.0 / 192.0;
    y = 1.0 + x;
    constexpr double sixth = 1.0 / 6.0, twenty_fourth = 1.0 / 24.0;
    w[1] = y * (y * (y * (5.0 - y) * sixth - 1.25) + 5.0 / 24.0) + 55.0 / 96.0;
    w[3] = z * (z * (z * (5.0 - z) * sixth - 1.25) + 5.0 / 24.0) + 55.0 / 96.0;
    y = 0.5 - x;
    t = y * y;
    w[0] = t * t * twenty_fourth;
  } else if constexpr (Order == 5) {
    constexpr double twelfth = 1.0 / 12.0, twenty_fourth = 1.0 / 24.0, hundred_twentieth = 1.0 / 120.0;
    t = y * y;
    w[2] = t * (t * (0.25 - y * twelfth) - 0.5) + 0.55;
    t = z * z;
    w[3] = t * (t * (0.25 - z * twelfth) - 0.5) + 0.55;
    y += 1.0;
    w[1] = y * (y * (y * (y * (y * twenty_fourth - 0.375) + 1.25) - 1.75) + 0.625) + 0.425;
    z += 1.0;
    w[4] = z * (z * (z * (z * (z * twenty_fourth - 0.375) + 1.25) - 1.75) + 0.625) + 0.425;
    y = 1.0 - x;
    t = y * y;
    w[0] = y * t * t * hundred_twentieth;
  }
  // The weights add up to 1: the last one takes the remainder.
  w[Order] = 1.0;
  for (int i = 0; i < Order; ++i) w[Order] -= w[i];
  return start;
}

/// Nearest neighbour: pixel (floor(y + 0.5), floor(x + 0.5)).
inline double sample_nearest(const ByteSource& s, double x, double y) {
  if (!usable_position(x, y)) return s.outside;
  const long long fx = floor_to_int(x + 0.5), fy = floor_to_int(y + 0.5);
  if (fx < 0 || fy < 0 || fx >= s.width || fy >= s.height) return s.outside;
  const std::size_t i = (static_cast<std::size_t>(fy) * static_cast<std::size_t>(s.width) +
                         static_cast<std::size_t>(fx)) * static_cast<std::size_t>(s.bands);
  return unit_table().value[s.data[i]];
}

/// Bilinear in the extended image.
inline double sample_linear(const ByteSource& s, double x, double y) {
  if (!usable_position(x, y)) return s.outside;
  double wx[2], wy[2];
  const long long x0 = spline_weights<1>(x, wx), y0 = spline_weights<1>(y, wy);
  if (x0 + 1 < 0 || y0 + 1 < 0 || x0 >= s.width || y0 >= s.height) return s.outside;
  const double* unit = unit_table().value;
  double t = 0.0;
  for (int i = 0; i < 2; ++i) {
    const long long yy = y0 + i;
    const bool row_in = yy >= 0 && yy < s.height;
    for (int j = 0; j < 2; ++j) {
      const long long xx = x0 + j;
      double coeff = s.outside;
      if (row_in && xx >= 0 && xx < s.width)
        coeff = unit[s.data[(static_cast<std::size_t>(yy) * static_cast<std::size_t>(s.width) +
                             static_cast<std::size_t>(xx)) * static_cast<std::size_t>(s.bands)]];
      coeff *= wy[i];
      coeff *= wx[j];
      t += coeff;
    }
  }
  return t;
}

/// Where a spline of `Order` samples a plane of the given padding and padded size: first
/// tap (in plane coordinates) and weights; `outside` when no tap reaches the plane.
template <int Order>
struct SplineTaps {
  bool outside = true;
  long long x0 = 0, y0 = 0;
  double wx[Order + 1], wy[Order + 1];
};

template <int Order>
inline SplineTaps<Order> spline_taps(double x, double y, int pad, int width, int height) {
  SplineTaps<Order> t;
  if (!usable_position(x, y)) return t;
  t.x0 = spline_weights<Order>(x, t.wx) + pad;
  t.y0 = spline_weights<Order>(y, t.wy) + pad;
  t.outside = t.x0 + Order < 0 || t.y0 + Order < 0 || t.x0 >= width || t.y0 >= height;
  return t;
}

/// The spline value of a plane at prepared taps (planes of one image share their taps).
template <int Order>
inline double evaluate_spline(const SplinePlane& p, const SplineTaps<Order>& taps) {
  if (taps.outside) return p.outside;
  const long long x0 = taps.x0, y0 = taps.y0;
  const double* wx = taps.wx;
  const double* wy = taps.wy;
  const std::size_t stride = static_cast<std::size_t>(p.width);
  double t = 0.0;
  if (x0 >= 0 && y0 >= 0 && x0 + Order < p.width && y0 + Order < p.height) {
    const double* base = p.c.data() + static_cast<std::size_t>(y0) * stride + static_cast<std::size_t>(x0);
    // Column sums first, over contiguous coefficients, which the compiler vectorises.
    double col[Order + 1];
    for (int j = 0; j <= Order; ++j) col[j] = base[j] * wy[0];
    for (int i = 1; i <= Order; ++i) {
      const double* row = base + static_cast<std::size_t>(i) * stride;
      for (int j = 0; j <= Order; ++j) col[j] += row[j] * wy[i];
    }
    for (int j = 0; j <= Order; ++j) t += col[j] * wx[j];
    return t;
  }
  for (int i = 0; i <= Order; ++i) {
    const long long yy = y0 + i;
    const bool row_in = yy >= 0 && yy < p.height;
    for (int j = 0; j <= Order; ++j) {
      const long long xx = x0 + j;
      const double coeff = row_in && xx >= 0 && xx < p.width
                               ? p.c[static_cast<std::size_t>(yy) * stride + static_cast<std::size_t>(xx)]
                               : p.outside;
      t += coeff * wy[i] * wx[j];
    }
  }
  return t;
}

/// B-spline of `Order` from its coefficient plane.
template <int Order>
inline double sample_spline(const SplinePlane& p, double x, double y) {
  return evaluate_spline<Order>(p, spline_taps<Order>(x, y, p.pad, p.width, p.height));
}

/// A fraction back to 8 bits: clipped to lo..hi, ×255, snapped when within 1e-9 of a whole
/// number, truncated.
inline std::uint8_t to_byte(double t, double lo = 0.0, double hi = 1.0) {
  t = t < lo ? lo : (t > hi ? hi : t);
  double v = t * 255.0;
  const double whole = static_cast<double>(static_cast<int>(v + 0.5));
  if (std::abs(v - whole) < 1e-9) v = whole;
  return static_cast<std::uint8_t>(v);
}

}  // namespace imaging::detail
