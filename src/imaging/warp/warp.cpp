// SPDX-License-Identifier: GPL-3.0-or-later
// A warp is a map times a sampler: the map gives each output pixel its input position,
// the sampler interpolates there. Orders 0 and 1 read the 8-bit samples directly, all
// bands in one pass. Orders 2..5 prefilter each band into a plane of doubles; a projective
// warp builds the planes of all bands together when they fit a memory budget, so that a
// pixel's taps serve every band, and one band at a time otherwise (a print can be tens of
// thousands of pixels wide). Displacement warps differ per band and go band by band.
#include "imaging/warp/warp.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "imaging/errors.h"
#include "imaging/parallel.h"
#include "imaging/warp/sampler_detail.h"

namespace imaging {

namespace {

using detail::ByteSource;
using detail::SplinePlane;

void check_order(int order) {
  if (order < 0 || order > 5)
    throw ImageError("Interpolation order " + std::to_string(order) + " is not supported (0 to 5)");
}

ByteSource byte_source(const Image& image, int band, double outside) {
  return {image.empty() ? nullptr : image.data() + band, image.empty() ? 0 : image.width(),
          image.empty() ? 0 : image.height(), image.bands(), outside};
}

/// Calls fn(band, sampler) with a sampler(x, y) for each band; orders 2..5 build the band's
/// coefficient plane first.
template <class Fn>
void for_each_band_sampler(const Image& image, int order, double outside, Fn&& fn) {
  SplinePlane plane;
  for (int band = 0; band < image.bands(); ++band) {
    if (order <= 1) {
      const ByteSource src = byte_source(image, band, outside);
      if (order == 0)
        fn(band, [&src](double x, double y) { return detail::sample_nearest(src, x, y); });
      else
        fn(band, [&src](double x, double y) { return detail::sample_linear(src, x, y); });
      continue;
    }
    if (image.empty()) {
      fn(band, [outside](double, double) { return outside; });
      continue;
    }
    detail::fill_spline_plane(plane, image, band, order, outside);
    switch (order) {
      case 2: fn(band, [&plane](double x, double y) { return detail::sample_spline<2>(plane, x, y); }); break;
      case 3: fn(band, [&plane](double x, double y) { return detail::sample_spline<3>(plane, x, y); }); break;
      case 4: fn(band, [&plane](double x, double y) { return detail::sample_spline<4>(plane, x, y); }); break;
      default: fn(band, [&plane](double x, double y) { return detail::sample_spline<5>(plane, x, y); }); break;
    }
  }
}

/// Input positions of output row y under a projective map: Projective::map with one
/// reciprocal instead of two divisions (positions agree to the last bit or two).
void projective_row(const Matrix3& m, int y, int width, double* xs, double* ys) {
  const double fy = y;
  for (int x = 0; x < width; ++x) {
    const double fx = x;
    const double w = 1.0 / (m[2][0] * fx + m[2][1] * fy + m[2][2]);
    xs[x] = (m[0][0] * fx + m[0][1] * fy + m[0][2]) * w;
    ys[x] = (m[1][0] * fx + m[1][1] * fy + m[1][2]) * w;
  }
}

/// Orders 0 and 1 of a projective warp, all bands of a pixel at once.
template <int Bands>
void warp_bytes(const Image& image, Image& out, const Matrix3& m, int order, double outside) {
  const int width = out.width(), in_w = image.width(), in_h = image.height();
  const std::uint8_t outside_byte = detail::to_byte(outside);
  const double* unit = detail::unit_table().value;
  const std::size_t in_stride = image.stride();
  const std::uint8_t* in = image.data();
  parallel_for(0, out.height(), [&](std::ptrdiff_t y0, std::ptrdiff_t y1) {
    std::vector<double> xs(static_cast<std::size_t>(width)), ys(static_cast<std::size_t>(width));
    for (auto y = y0; y < y1; ++y) {
      projective_row(m, static_cast<int>(y), width, xs.data(), ys.data());
      std::uint8_t* dst = out.row(static_cast<int>(y));
      for (int x = 0; x < width; ++x, dst += Bands) {
        const double px = xs[static_cast<std::size_t>(x)], py = ys[static_cast<std::size_t>(x)];
        if (!detail::usable_position(px, py) || in == nullptr) {
          for (int b = 0; b < Bands; ++b) dst[b] = outside_byte;
          continue;
        }
        if (order == 0) {
          const long long cx = detail::floor_to_int(px + 0.5), cy = detail::floor_to_int(py + 0.5);
          if (cx < 0 || cy < 0 || cx >= in_w || cy >= in_h) {
            for (int b = 0; b < Bands; ++b) dst[b] = outside_byte;
          } else {
            const std::uint8_t* src = in + static_cast<std::size_t>(cy) * in_stride + static_cast<std::size_t>(cx) * Bands;
            for (int b = 0; b < Bands; ++b) dst[b] = src[b];
          }
          continue;
        }
        double wx[2], wy[2];
        const long long ix = detail::spline_weights<1>(px, wx), iy = detail::spline_weights<1>(py, wy);
        if (ix >= 0 && iy >= 0 && ix + 1 < in_w && iy + 1 < in_h) {
          const std::uint8_t* p0 = in + static_cast<std::size_t>(iy) * in_stride + static_cast<std::size_t>(ix) * Bands;
          const std::uint8_t* p1 = p0 + in_stride;
          const double w00 = wy[0], w10 = wy[1];
          for (int b = 0; b < Bands; ++b) {
            // Same products and order of sums as the general sampler.
            double t = unit[p0[b]] * w00 * wx[0];
            t += unit[p0[b + Bands]] * w00 * wx[1];
            t += unit[p1[b]] * w10 * wx[0];
            t += unit[p1[b + Bands]] * w10 * wx[1];
            dst[b] = detail::to_byte(t);
          }
          continue;
        }
        for (int b = 0; b < Bands; ++b) {
          const detail::ByteSource src{in + b, in_w, in_h, Bands, outside};
          dst[b] = detail::to_byte(detail::sample_linear(src, px, py));
        }
      }
    }
  }, 4);
}

/// Orders 2..5 of a projective warp for bands [first, first + planes.size()): the taps of a
/// pixel are computed once and serve every band whose plane is ready.
template <int Order>
void warp_spline_bands(const std::vector<SplinePlane>& planes, int first, Image& out, const Matrix3& m) {
  const int width = out.width(), bands = out.bands();
  const SplinePlane& shape = planes.front();
  parallel_for(0, out.height(), [&](std::ptrdiff_t y0, std::ptrdiff_t y1) {
    std::vector<double> xs(static_cast<std::size_t>(width)), ys(static_cast<std::size_t>(width));
    for (auto y = y0; y < y1; ++y) {
      projective_row(m, static_cast<int>(y), width, xs.data(), ys.data());
      std::uint8_t* dst = out.row(static_cast<int>(y)) + first;
      for (int x = 0; x < width; ++x, dst += bands) {
        const auto taps = detail::spline_taps<Order>(xs[static_cast<std::size_t>(x)], ys[static_cast<std::size_t>(x)],
                                                     shape.pad, shape.width, shape.height);
        for (std::size_t b = 0; b < planes.size(); ++b)
          dst[b] = detail::to_byte(detail::evaluate_spline<Order>(planes[b], taps));
      }
    }
  }, 4);
}

/// Bands whose coefficient planes are built together: all of them while their planes stay
/// under this many bytes, else one at a time.
constexpr double shared_plane_budget = 1.5e9;

}  // namespace

Image warp_projective(const Image& image, const Projective& output_to_input, int width, int height, int order,
                      double outside) {
  check_order(order);
  if (width < 0 || height < 0)
    throw ImageError("Invalid warp size " + std::to_string(width) + " x " + std::to_string(height));
  if (!(outside >= 0.0 && outside <= 1.0)) throw ImageError("The outside value of a warp must lie in 0..1");
  Image out = Image::uninitialized(width, height, image.mode());
  if (out.empty()) return out;
  const Matrix3& m = output_to_input.matrix();
  if (order <= 1 || image.empty()) {
    switch (image.mode()) {
      case Mode::L: warp_bytes<1>(image, out, m, order, outside); break;
      case Mode::RGB: warp_bytes<3>(image, out, m, order, outside); break;
      case Mode::RGBA:
      case Mode::CMYK: warp_bytes<4>(image, out, m, order, outside); break;
    }
    return out;
  }
  const int pad = detail::spline_pad(order);
  const double plane_bytes = (image.width() + 2.0 * pad) * (image.height() + 2.0 * pad) * sizeof(double);
  const int group = plane_bytes * image.bands() <= shared_plane_budget ? image.bands() : 1;
  std::vector<SplinePlane> planes(static_cast<std::size_t>(group));
  for (int first = 0; first < image.bands(); first += group) {
    for (int b = 0; b < group; ++b) detail::fill_spline_plane(planes[static_cast<std::size_t>(b)], image, first + b, order, outside);
    switch (order) {
      case 2: warp_spline_bands<2>(planes, first, out, m); break;
      case 3: warp_spline_bands<3>(planes, first, out, m); break;
      case 4: warp_spline_bands<4>(planes, first, out, m); break;
      default: warp_spline_bands<5>(planes, first, out, m); break;
    }
  }
  return out;
}

Image warp_by_flow(const Image& image, const FlowField& flow, double t, int order, MapClip clip) {
  check_order(order);
  if (!std::isfinite(t)) throw ImageError("The fraction of a displacement warp must be a finite number");
  if (flow.width != image.width() || flow.height != image.height() || flow.channels != image.bands() ||
      flow.v.size() != flow.u.size() || flow.v.size() != image.byte_size())
    throw ImageError("The displacement field (" + std::to_string(flow.width) + " x " + std::to_string(flow.height) +
                     ", " + std::to_string(flow.channels) + " channels) does not fit the image (" +
                     std::to_string(image.width()) + " x " + std::to_string(image.height()) + ", " +
                     std::to_string(image.bands()) + " bands)");
  Image out = Image::uninitialized(image.width(), image.height(), image.mode());
  if (out.empty()) return out;
  const int bands = out.bands();
  const int w = out.width(), h = out.height();
  for_each_band_sampler(image, order, 0.0, [&](int band, auto&& sample) {
    std::uint8_t lo_byte = 255, hi_byte = 0;
    if (clip == MapClip::channel_range) {
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          const std::uint8_t v = image.at(x, y, band);
          lo_byte = std::min(lo_byte, v);
          hi_byte = std::max(hi_byte, v);
        }
    } else {
      lo_byte = 0;
      hi_byte = 255;
    }
    const double hi = detail::unit_table().value[hi_byte];
    // First pass clips to 0..hi and records whether the results span 0; only then does the
    // lower bound become 0, else results below the band's minimum rise to it. Truncation
    // is monotonic, so raising the bytes afterwards equals clipping before.
    std::vector<char> reached_zero(static_cast<std::size_t>(h), 0), reached_above(static_cast<std::size_t>(h), 0);
    parallel_for(0, h, [&](std::ptrdiff_t y0, std::ptrdiff_t y1) {
      for (auto y = y0; y < y1; ++y) {
        std::uint8_t* dst = out.row(static_cast<int>(y)) + band;
        bool zero = false, above = false;
        for (int x = 0; x < w; ++x) {
          const std::size_t i = flow.index(static_cast<int>(y), x, band);
          const double r = static_cast<double>(y) + t * static_cast<double>(flow.v[i]);
          const double c = static_cast<double>(x) + t * static_cast<double>(flow.u[i]);
          const double value = sample(c, r);
          zero = zero || value <= 0.0;
          above = above || value >= 0.0;
          dst[static_cast<std::size_t>(x) * bands] = detail::to_byte(value, 0.0, hi);
        }
        reached_zero[static_cast<std::size_t>(y)] = zero;
        reached_above[static_cast<std::size_t>(y)] = above;
      }
    }, 4);
    const auto any = [](const std::vector<char>& flags) { return std::find(flags.begin(), flags.end(), 1) != flags.end(); };
    const bool lowered = any(reached_zero) && any(reached_above);
    if (lo_byte == 0 || lowered) return;
    parallel_for(0, h, [&](std::ptrdiff_t y0, std::ptrdiff_t y1) {
      for (auto y = y0; y < y1; ++y) {
        std::uint8_t* dst = out.row(static_cast<int>(y)) + band;
        for (int x = 0; x < w; ++x) {
          std::uint8_t& v = dst[static_cast<std::size_t>(x) * bands];
          v = std::max(v, lo_byte);
        }
      }
    }, 16);
  });
  return out;
}

}  // namespace imaging
