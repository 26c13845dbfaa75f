// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <cmath>

#include "imaging/errors.h"
#include "imaging/ops/ops.h"
#include "imaging/parallel.h"

namespace imaging {

Image blend(const Image& in1, const Image& in2, double alpha) {
  if (in1.mode() != in2.mode() || in1.width() != in2.width() || in1.height() != in2.height())
    throw ImageError("Cannot blend images of different sizes or modes");
  // The pixels may start uninitialized because the loop writes every sample, alpha included.
  Image out = Image::uninitialized(in1.width(), in1.height(), in1.mode());
  // One table per pair would be 64 K entries; the per-sample formula is cheap enough.
  parallel_for(0, in1.height(), [&](std::ptrdiff_t y0, std::ptrdiff_t y1) {
    for (auto y = y0; y < y1; ++y) {
      const std::uint8_t* a = in1.row(static_cast<int>(y));
      const std::uint8_t* b = in2.row(static_cast<int>(y));
      std::uint8_t* o = out.row(static_cast<int>(y));
      for (std::size_t i = 0; i < in1.stride(); ++i) {
        // The samples are subtracted as ints, so the difference can be negative.
        double v = a[i] + alpha * (static_cast<int>(b[i]) - static_cast<int>(a[i]));
        const double whole = std::round(v);
        // The cast below truncates, so rounding noise would cost a level: 0 blended toward 100 at
        // alpha 0.29 gives 28.999999999999996, which must become 29, not 28.
        if (std::abs(v - whole) < 1e-9) v = whole;
        // Must precede the cast, which is undefined for values outside 0..255.
        v = std::clamp(v, 0.0, 255.0);
        o[i] = static_cast<std::uint8_t>(v);
      }
    }
  }, 16);
  return out;
}

}  // namespace imaging
