// SPDX-License-Identifier: GPL-3.0-or-later
// Nearest-neighbour resampling: each output pixel copies one input pixel.
#include <algorithm>
#include <cstring>

#include "imaging/resample/resample_detail.h"

namespace imaging::resample_detail {

std::vector<int> nearest_positions(int in_size, int out_size, int outputs) {
  // The position starts half a step in and advances by in/out per output in double
  // precision (accumulated, not multiplied, so 2 → 7 maps output 3 to input 0), then is
  // truncated.
  const double step = static_cast<double>(static_cast<float>(in_size)) / out_size;
  std::vector<int> positions(outputs);
  double position = step * 0.5;
  for (int out = 0; out < outputs; ++out) {
    positions[out] = std::clamp(static_cast<int>(position), 0, in_size - 1);
    position += step;
  }
  return positions;
}

namespace {

template <int Bands>
void pick_pixels(const std::uint8_t* src, int, const int* positions, int count, std::uint8_t* dst) {
  for (int i = 0; i < count; ++i)
    std::memcpy(dst + static_cast<std::size_t>(i) * Bands, src + static_cast<std::size_t>(positions[i]) * Bands, Bands);
}

/// RGB pixels move as 4 bytes, the fourth overwritten by the next pixel; only the last
/// pixel of the output, and pixels read from the last input column, move as 3.
template <>
void pick_pixels<3>(const std::uint8_t* src, int src_width, const int* positions, int count, std::uint8_t* dst) {
  for (int i = 0; i < count; ++i) {
    const std::uint8_t* pixel = src + static_cast<std::size_t>(positions[i]) * 3;
    if (i + 1 < count && positions[i] + 1 < src_width)
      std::memcpy(dst + static_cast<std::size_t>(i) * 3, pixel, 4);
    else
      std::memcpy(dst + static_cast<std::size_t>(i) * 3, pixel, 3);
  }
}

}  // namespace

void pick_row(const std::uint8_t* src, int src_width, const int* positions, int count, int bands,
              std::uint8_t pad, std::uint8_t* dst) {
  // Positions only grow, so the ones in the padding are a tail.
  const int inside = static_cast<int>(std::lower_bound(positions, positions + count, src_width) - positions);
  switch (bands) {
    case 1: pick_pixels<1>(src, src_width, positions, inside, dst); break;
    case 3: pick_pixels<3>(src, src_width, positions, inside, dst); break;
    default: pick_pixels<4>(src, src_width, positions, inside, dst); break;
  }
  std::memset(dst + static_cast<std::size_t>(inside) * bands, pad, static_cast<std::size_t>(count - inside) * bands);
}

}  // namespace imaging::resample_detail
