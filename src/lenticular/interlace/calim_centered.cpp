// SPDX-License-Identifier: GPL-3.0-or-later
// Centred calibration. The resampling is horizontal only, so each row is independent: the
// image is processed in strips of rows, and each half of a strip is resampled against
// virtual white padding (resize_width_padded computes only the kept columns). Neither a
// padded copy nor a full copy of either half is ever built.
#include "lenticular/interlace/calim_centered.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>

#include "imaging/parallel.h"
#include "imaging/resample/resample.h"
#include "lenticular/interlace/interlace_detail.h"
#include "lenticular/numbers.h"

namespace lenticular {

namespace {

using imaging::Image;

// About this many bytes of input per half and strip: large enough that the per-strip set-up
// of the resampler is negligible, small enough to stay a fraction of a big print.
constexpr std::size_t strip_bytes = 16u << 20;

template <int Bands>
void mirror_pixels(const std::uint8_t* in, std::uint8_t* out, int count) {
  for (int x = 0; x < count; ++x)
    std::memcpy(out + static_cast<std::size_t>(count - 1 - x) * Bands, in + static_cast<std::size_t>(x) * Bands, Bands);
}

/// Copies `count` columns from (src_x, src_y + r) to (dst_x, dst_y + r) for r in [0, rows),
/// mirrored left to right when asked: one parallel pass instead of crop, mirror and paste.
void copy_columns(const Image& src, int src_x, int src_y, Image& dst, int dst_x, int dst_y, int count,
                  int rows, bool mirrored) {
  imaging::parallel_for(0, rows, [&](std::ptrdiff_t begin, std::ptrdiff_t end) {
    for (std::ptrdiff_t r = begin; r < end; ++r) {
      const std::uint8_t* in = src.pixel(src_x, src_y + static_cast<int>(r));
      std::uint8_t* out = dst.pixel(dst_x, dst_y + static_cast<int>(r));
      if (!mirrored) {
        std::memcpy(out, in, static_cast<std::size_t>(count) * static_cast<std::size_t>(src.bands()));
        continue;
      }
      switch (src.mode()) {
        case imaging::Mode::L: mirror_pixels<1>(in, out, count); break;
        case imaging::Mode::RGB: mirror_pixels<3>(in, out, count); break;
        case imaging::Mode::RGBA:
        case imaging::Mode::CMYK: mirror_pixels<4>(in, out, count); break;
      }
    }
  }, 16);
}

}  // namespace

Calibrated calim_centered(const Image& inter, double interden, double printden) {
  const std::size_t row_bytes = std::max<std::size_t>(inter.stride() / 2, 1);
  const auto strip = std::clamp<std::size_t>(strip_bytes / row_bytes, 1, static_cast<std::size_t>(std::max(inter.height(), 1)));
  return detail::calim_centered_in_strips(inter, interden, printden, static_cast<int>(strip));
}

CalibrationSize calibration_size(int width, double interden, double printden) {
  if (!(std::isfinite(interden) && interden > 0) || !(std::isfinite(printden) && printden > 0))
    throw std::invalid_argument("Cannot calibrate from density " + format_decimal(interden) + " to " +
                                format_decimal(printden) + ": densities must be positive");
  const double r = printden / interden;
  // An odd width loses its last column, so both halves are equally wide.
  const int n = width / 2;
  if (n < 1)
    throw std::invalid_argument("Cannot calibrate an image " + std::to_string(width) +
                                " pixel wide: it needs at least 2 columns");
  const double p1 = 2.0 * n;
  const double p2 = round_half_even(p1 * r);
  const double m = round_half_even(n * r);
  if (p2 < 1 || m < 1 || 2 * m > std::numeric_limits<int>::max())
    throw std::invalid_argument("Cannot calibrate an image " + std::to_string(width) + " pixels wide by " +
                                format_decimal(r));
  return {n, static_cast<int>(m), p2 / p1, p1, p2};
}

Calibrated detail::calim_centered_in_strips(const Image& inter, double interden, double printden, int strip) {
  const CalibrationSize size = calibration_size(inter.width(), interden, printden);
  const int n = size.half;
  const int kept = size.kept;
  const double p1 = size.p1;
  const double p2 = size.p2;
  Calibrated result{Image::uninitialized(2 * kept, inter.height(), inter.mode()), size.factor};

  strip = std::max(strip, 1);
  for (int y = 0; y < inter.height(); y += strip) {
    const int rows = std::min(strip, inter.height() - y);
    Image half = Image::uninitialized(n, rows, inter.mode());
    // Left half mirrored, so the centre of the image is its column 0 and it is resampled
    // from the centre outward, like the right half.
    copy_columns(inter, 0, y, half, 0, 0, n, rows, true);
    Image left = imaging::resize_width_padded(half, static_cast<int>(p1), static_cast<int>(p2), kept,
                                              imaging::Filter::Bicubic, 255);
    copy_columns(left, 0, 0, result.image, 0, y, kept, rows, true);
    copy_columns(inter, n, y, half, 0, 0, n, rows, false);
    Image right = imaging::resize_width_padded(half, static_cast<int>(p1), static_cast<int>(p2), kept,
                                               imaging::Filter::Bicubic, 255);
    copy_columns(right, 0, 0, result.image, kept, y, kept, rows, false);
  }
  return result;
}

}  // namespace lenticular
