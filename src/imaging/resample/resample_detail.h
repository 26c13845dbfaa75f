// SPDX-License-Identifier: GPL-3.0-or-later
// Private pieces of the resampler: the fixed-point coefficients of one pass and the row
// kernels that apply them. Shared by resize.cpp, nearest.cpp and the tests.
//
// Arithmetic: weights are normalised in double precision, then stored with 22 fraction
// bits (rounded half away from zero); a sample is 2^21 + Σ pixel × weight in 32-bit
// integers, shifted right by 22 and clipped to 0..255. Integer sums are exact, so every
// kernel variant (scalar or vector) gives the same bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "imaging/resample/resample.h"

namespace imaging::resample_detail {

inline constexpr int precision_bits = 22;
/// Weights of one output are stored in blocks of this many taps (zero-filled), so vector
/// kernels never need a remainder loop.
inline constexpr int tap_block = 8;
/// Bytes a source row must have readable past the last pixel any output reads.
inline constexpr int row_slack = 64;

/// The weights of one pass from `in_size` to `out_size` positions, for the first
/// `outputs` output positions.
struct Coefficients {
  int in_size = 0;
  int out_size = 0;
  int outputs = 0;
  int stride = 0;                      // weights stored per output, a multiple of tap_block
  std::vector<int> first;              // first input read by each output
  std::vector<int> count;              // inputs read by each output (≥ 1)
  std::vector<std::int32_t> weights;   // outputs × stride, 22 fraction bits
  std::vector<std::int16_t> high;      // weights split as high × 2^12 + low, low in 0..4095,
  std::vector<std::int16_t> low;       //   for the 16-bit multiply-add kernels
  /// The split weights laid out for the colour kernels, per output and block of 8 taps
  /// t..t+7, as 32-bit pairs (w[i], w[i+1]): high for t..t+3 (4 × pair t, 4 × pair t+2),
  /// high for t+4..t+7, then the same two for low.
  std::vector<std::int32_t> pairs;     // outputs × stride × 4
  /// One past the last input position any output reads.
  int input_end() const;
};

/// Coefficients with pixel centres aligned, the support widened by the reduction factor
/// and the weights renormalised over the inputs that exist. Throws ImageError when the
/// table would not fit in memory.
Coefficients compute_coefficients(int in_size, int out_size, int outputs, Filter filter);

/// Source positions of nearest-neighbour sampling for the first `outputs` outputs.
std::vector<int> nearest_positions(int in_size, int out_size, int outputs);

/// dst[i] = pixel positions[i] of `src`, or `pad` in every band where the position is at
/// or past `src_width`. Positions must not decrease (as nearest_positions gives them).
void pick_row(const std::uint8_t* src, int src_width, const int* positions, int count, int bands,
              std::uint8_t pad, std::uint8_t* dst);

/// One row of the horizontal pass. `in` is the source row (`bands` samples per pixel) and
/// must be readable for row_slack bytes past the last pixel read; writes c.outputs pixels.
void convolve_row(const std::uint8_t* in, std::uint8_t* out, const Coefficients& c, int bands);
/// The same in portable scalar code (the reference the vector kernels are tested against).
void convolve_row_scalar(const std::uint8_t* in, std::uint8_t* out, const Coefficients& c, int bands);

/// One output row of the vertical pass: out[s] = Σ rows[t][s] × weights[t] for `taps`
/// rows and `samples` samples. `accumulator` has room for `samples` values.
void convolve_rows(const std::uint8_t* const* rows, const std::int32_t* weights, int taps,
                   std::size_t samples, std::uint8_t* out, std::uint32_t* accumulator);
/// The same in portable scalar code.
void convolve_rows_scalar(const std::uint8_t* const* rows, const std::int32_t* weights, int taps,
                          std::size_t samples, std::uint8_t* out, std::uint32_t* accumulator);

/// RGBA to premultiplied alpha and back, rounded as the 8-bit premultiplied modes of the
/// common imaging libraries do (255 × c / a truncated on the way back; alpha 0 and 255
/// keep their colour).
void premultiply_row(const std::uint8_t* in, std::uint8_t* out, int pixels);
void unpremultiply_row(std::uint8_t* row, int pixels);

}  // namespace imaging::resample_detail
