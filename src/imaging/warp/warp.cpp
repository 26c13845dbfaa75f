// SPDX-License-Identifier: GPL-3.0-or-later
// A warp is a map times a sampler: the map gives each output pixel its input position,
// the sampler interpolates there. Orders 0 and 1 read the 8-bit samples directly, all
// bands in one pass; orders 2..5 prefilter one band at a time, so that only one plane of
// coefficients is alive at once (a print can be tens of thousands of pixels wide).
#include "imaging/warp/warp.h"

#include <algorithm>
#include <cmath>
#include <limits>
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
    const SplinePlane plane = detail::spline_plane(image, band, order, outside);
    switch (order) {
      case 2: fn(band, [&plane](double x, double y) { return detail::sample_spline<2>(plane, x, y); }); break;
      case 3: fn(band, [&plane](double x, double y) { return detail::sample_spline<3>(plane, x, y); }); break;
      case 4: fn(band, [&plane](double x, double y) { return detail::sample_spline<4>(plane, x, y); }); break;
      default: fn(band, [&plane](double x, double y) { return detail::sample_spline<5>(plane, x, y); }); break;
    }
  }
}

}  // namespace

Image warp_projective(const Image& image, const Projective& output_to_input, int width, int height, int order,
                      double outside) {
  check_order(order);
  if (width < 0 || height < 0)
    throw ImageError("Invalid warp size " + std::to_string(width) + " x " + std::to_string(height));
  if (!(outside >= 0.0 && outside <= 1.0)) throw ImageError("The outside value of a warp must lie in 0..1");
  Image out = Image::uninitialized(width, height, image.mode());
  if (out.empty()) return out;
  const int bands = out.bands();
  const Projective& map = output_to_input;
  for_each_band_sampler(image, order, outside, [&](int band, auto&& sample) {
    parallel_for(0, height, [&](std::ptrdiff_t y0, std::ptrdiff_t y1) {
      for (auto y = y0; y < y1; ++y) {
        std::uint8_t* dst = out.row(static_cast<int>(y)) + band;
        for (int x = 0; x < width; ++x) {
          const Point p = map.map({static_cast<double>(x), static_cast<double>(y)});
          dst[static_cast<std::size_t>(x) * bands] = detail::to_byte(sample(p.x, p.y));
        }
      }
    }, 4);
  });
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
