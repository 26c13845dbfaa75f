// SPDX-License-Identifier: GPL-3.0-or-later
// Weights of one resampling pass, computed once per output position.
//
// The window and weight expressions follow the common imaging libraries operation for
// operation (truncating casts, the +0.5 before the filter call), because our golden
// results are theirs to the bit.
#include <algorithm>
#include <climits>
#include <cmath>
#include <new>
#include <string>

#include "imaging/errors.h"
#include "imaging/resample/filters.h"
#include "imaging/resample/resample_detail.h"

namespace imaging::resample_detail {

namespace {

/// The table for `outputs` outputs with `stride` weights each (all arguments checked).
Coefficients coefficient_table(int in_size, int out_size, int outputs, const FilterKernel& kernel, double scale,
                               double support, int stride) {
  const double filter_scale = std::max(scale, 1.0);
  Coefficients c;
  c.in_size = in_size;
  c.out_size = out_size;
  c.outputs = outputs;
  c.stride = stride;
  c.first.resize(outputs);
  c.count.resize(outputs);
  c.weights.assign(static_cast<std::size_t>(outputs) * stride, 0);
  c.high.assign(c.weights.size(), 0);
  c.low.assign(c.weights.size(), 0);

  std::vector<double> w(stride);
  const double inverse = 1.0 / filter_scale;
  for (int out = 0; out < outputs; ++out) {
    const double centre = (out + 0.5) * scale;
    const int first = std::max(static_cast<int>(centre - support + 0.5), 0);
    const int end = std::min(static_cast<int>(centre + support + 0.5), in_size);
    const int count = end - first;  // ≥ 1: the pixel under the centre is always inside
    double sum = 0.0;
    for (int t = 0; t < count; ++t) {
      w[t] = kernel.weight((t + first - centre + 0.5) * inverse);
      sum += w[t];
    }
    std::int32_t* fixed = &c.weights[static_cast<std::size_t>(out) * stride];
    std::int16_t* high = &c.high[static_cast<std::size_t>(out) * stride];
    std::int16_t* low = &c.low[static_cast<std::size_t>(out) * stride];
    for (int t = 0; t < count; ++t) {
      const double normalised = sum != 0.0 ? w[t] / sum : w[t];
      const double scaled = normalised * (1 << precision_bits);
      fixed[t] = static_cast<std::int32_t>(scaled < 0 ? scaled - 0.5 : scaled + 0.5);
      high[t] = static_cast<std::int16_t>(fixed[t] >> 12);
      low[t] = static_cast<std::int16_t>(fixed[t] & 0xfff);
    }
    c.first[out] = first;
    c.count[out] = count;
  }

  c.pairs.resize(c.weights.size() * 4);
  const auto pair = [](const std::int16_t* two) {
    return static_cast<std::int32_t>(static_cast<std::uint16_t>(two[0]) |
                                     static_cast<std::uint32_t>(static_cast<std::uint16_t>(two[1])) << 16);
  };
  for (std::size_t block = 0; block < c.weights.size() / 8; ++block) {
    std::int32_t* out = &c.pairs[block * 32];
    for (int half = 0; half < 2; ++half) {
      const std::int16_t* split = half == 0 ? &c.high[block * 8] : &c.low[block * 8];
      for (int quad = 0; quad < 2; ++quad) {
        for (int i = 0; i < 4; ++i) {
          out[half * 16 + quad * 8 + i] = pair(split + quad * 4);
          out[half * 16 + quad * 8 + 4 + i] = pair(split + quad * 4 + 2);
        }
      }
    }
  }
  return c;
}

}  // namespace

int Coefficients::input_end() const {
  int end = 0;
  for (int i = 0; i < outputs; ++i) end = std::max(end, first[i] + count[i]);
  return end;
}

Coefficients compute_coefficients(int in_size, int out_size, int outputs, Filter filter) {
  const FilterKernel kernel = filter_kernel(filter);
  // Box coordinates are single precision in the reference libraries; exact below 2^24.
  const double scale = static_cast<double>(static_cast<float>(in_size)) / out_size;
  const double support = kernel.support * std::max(scale, 1.0);
  const double max_taps = std::ceil(support) * 2 + 1;
  // 24 bytes per stored tap (weight, split halves, vector layout): refuse tables that could
  // not be indexed, and turn a failed allocation into a readable error.
  const std::string what = "Cannot resample " + std::to_string(in_size) + " to " + std::to_string(out_size) + " pixels";
  if (max_taps > INT_MAX / 16 || static_cast<double>(outputs) * (max_taps + tap_block) > INT_MAX / 16)
    throw ImageError(what + ": the filter table would be too large");
  const int stride = static_cast<int>((max_taps + tap_block - 1) / tap_block) * tap_block;
  try {
    return coefficient_table(in_size, out_size, outputs, kernel, scale, support, stride);
  } catch (const std::bad_alloc&) {
    throw ImageError(what + ": not enough memory for the filter table");
  }
}

}  // namespace imaging::resample_detail
