// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/flow/synthesis.h"

#include <cmath>

#include "imaging/errors.h"
#include "imaging/parallel.h"
#include "imaging/warp/warp.h"

namespace imaging {

Image blend_by_distance(const Image& f, const Image& g, double t) {
  if (f.width() != g.width() || f.height() != g.height() || f.mode() != g.mode())
    throw ImageError("Cannot blend frames of different sizes or modes");
  Image out = Image::uninitialized(f.width(), f.height(), f.mode());
  const double s = 1.0 - t;
  parallel_for(0, f.height(), [&](std::ptrdiff_t y0, std::ptrdiff_t y1) {
    for (auto y = y0; y < y1; ++y) {
      const std::uint8_t* fr = f.row(static_cast<int>(y));
      const std::uint8_t* gr = g.row(static_cast<int>(y));
      std::uint8_t* o = out.row(static_cast<int>(y));
      // nearbyint rounds ties to even in the default rounding mode.
      for (std::size_t i = 0; i < f.stride(); ++i) o[i] = static_cast<std::uint8_t>(std::nearbyint(t * gr[i] + s * fr[i]));
    }
  }, 16);
  return out;
}

Image synthesize_frame(const Image& a, const Image& b, const FlowField& forward, const FlowField* backward, double t) {
  if (!(t >= 0.0 && t <= 1.0)) throw ImageError("The position of a frame between two views must lie in 0..1");
  if (a.width() != b.width() || a.height() != b.height() || a.mode() != b.mode())
    throw ImageError("Cannot interpolate between views of different sizes or modes");
  const Image f = warp_by_flow(a, forward, t, 3);
  // Without a backward flow, b goes back along the forward one: (1 − t)·(−v) is exactly
  // (t − 1)·v, so no negated copy of the field is needed.
  const Image g = backward ? warp_by_flow(b, *backward, 1.0 - t, 3) : warp_by_flow(b, forward, t - 1.0, 3);
  return blend_by_distance(f, g, t);
}

}  // namespace imaging
