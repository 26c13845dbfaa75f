// SPDX-License-Identifier: GPL-3.0-or-later
// Row kernels of the two separable passes, and the premultiplied-alpha conversions.
//
// Sums are kept in 32-bit unsigned arithmetic (wrapping, so no overflow is undefined) and
// read back as signed before the shift: the result is the exact integer sum whenever it
// fits in 32 bits, which the 22-bit weights guarantee for 8-bit samples.
#include <algorithm>

#include "imaging/resample/convolve_x86.h"
#include "imaging/resample/resample_detail.h"

namespace imaging::resample_detail {

namespace {

// Half an output unit in the weights' fixed-point scale. Each sum starts from it, so the
// truncating shift in clip8 rounds to nearest.
constexpr std::uint32_t rounding = 1u << (precision_bits - 1);

// Expects a sum that already includes `rounding`. Negative weights can push a sum below 0 or past
// 255, so both ends are clamped before the narrowing cast, which would turn 256 into 0.
inline std::uint8_t clip8(std::uint32_t sum) {
  const auto value = static_cast<std::int32_t>(sum);
  if (value <= 0) return 0;
  if (value >= (1 << (precision_bits + 8))) return 255;
  return static_cast<std::uint8_t>(value >> precision_bits);
}

template <int Bands>
void convolve_row_bands(const std::uint8_t* in, std::uint8_t* out, const Coefficients& c) {
  for (int o = 0; o < c.outputs; ++o) {
    const std::uint8_t* pixel = in + static_cast<std::size_t>(c.first[o]) * Bands;
    const std::int32_t* weight = &c.weights[static_cast<std::size_t>(o) * c.stride];
    std::uint32_t sum[Bands];
    for (int b = 0; b < Bands; ++b) sum[b] = rounding;
    for (int t = 0; t < c.count[o]; ++t, pixel += Bands) {
      // A negative weight becomes its value modulo 2^32: −1 × 10 adds 2^32 − 10, which clip8 reads
      // back as −10.
      const auto w = static_cast<std::uint32_t>(weight[t]);
      for (int b = 0; b < Bands; ++b) sum[b] += pixel[b] * w;
    }
    for (int b = 0; b < Bands; ++b) out[o * Bands + b] = clip8(sum[b]);
  }
}

}  // namespace

void convolve_row_scalar(const std::uint8_t* in, std::uint8_t* out, const Coefficients& c, int bands) {
  switch (bands) {
    case 1: convolve_row_bands<1>(in, out, c); break;
    case 3: convolve_row_bands<3>(in, out, c); break;
    // Any other count runs as four bands, so `bands` must be 1, 3 or 4.
    default: convolve_row_bands<4>(in, out, c); break;
  }
}

#if KORVANE_RESAMPLE_X86
namespace {
// Probed once at start-up, so choosing a kernel costs each row only a branch.
const bool avx2 = has_avx2();
const bool avx512 = has_avx512();
}
#endif

void convolve_row(const std::uint8_t* in, std::uint8_t* out, const Coefficients& c, int bands) {
#if KORVANE_RESAMPLE_X86
  if (avx512) return convolve_row_avx512(in, out, c, bands);
  if (avx2) return convolve_row_avx2(in, out, c, bands);
#endif
  convolve_row_scalar(in, out, c, bands);
}

void convolve_rows(const std::uint8_t* const* rows, const std::int32_t* weights, int taps,
                   std::size_t samples, std::uint8_t* out, std::uint32_t* accumulator) {
#if KORVANE_RESAMPLE_X86
  // This path leaves `accumulator` untouched, but the choice falls at run time, so callers still
  // provide room for `samples` sums.
  if (avx2) return convolve_rows_avx2(rows, weights, taps, samples, out);
#endif
  convolve_rows_scalar(rows, weights, taps, samples, out, accumulator);
}

void convolve_rows_scalar(const std::uint8_t* const* rows, const std::int32_t* weights, int taps,
                          std::size_t samples, std::uint8_t* out, std::uint32_t* sum) {
  // Overwrites whatever the previous call left, so the buffer can be reused without clearing.
  std::fill(sum, sum + samples, rounding);
  for (int t = 0; t < taps; ++t) {
    const std::uint8_t* row = rows[t];
    const auto w = static_cast<std::uint32_t>(weights[t]);
    for (std::size_t s = 0; s < samples; ++s) sum[s] += row[s] * w;
  }
  for (std::size_t s = 0; s < samples; ++s) out[s] = clip8(sum[s]);
}

void premultiply_row(const std::uint8_t* in, std::uint8_t* out, int pixels) {
  for (int x = 0; x < pixels; ++x, in += 4, out += 4) {
    const unsigned alpha = in[3];
    for (int b = 0; b < 3; ++b) {
      // Divides by 255 with rounding, using shifts only: 200 at alpha 128 gives t = 25728, then
      // (100 + 25728) >> 8 = 100.
      const unsigned t = in[b] * alpha + 128;
      out[b] = static_cast<std::uint8_t>(((t >> 8) + t) >> 8);
    }
    out[3] = static_cast<std::uint8_t>(alpha);
  }
}

void unpremultiply_row(std::uint8_t* row, int pixels) {
  for (int x = 0; x < pixels; ++x, row += 4) {
    const unsigned alpha = row[3];
    // Alpha 0 would divide by zero, and 255 would change nothing.
    if (alpha == 0 || alpha == 255) continue;
    // Bands are rounded and clipped separately from alpha, so a colour may exceed it: 120 at alpha
    // 100 gives 306, held at 255. The division truncates.
    for (int b = 0; b < 3; ++b) row[b] = static_cast<std::uint8_t>(std::min(255u, 255u * row[b] / alpha));
  }
}

}  // namespace imaging::resample_detail
