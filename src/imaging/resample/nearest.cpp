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

void pick_row(const std::uint8_t* src, int src_width, const int* positions, int count, int bands,
              std::uint8_t pad, std::uint8_t* dst) {
  for (int i = 0; i < count; ++i, dst += bands) {
    if (positions[i] >= src_width)
      std::memset(dst, pad, bands);
    else
      std::memcpy(dst, src + static_cast<std::size_t>(positions[i]) * bands, bands);
  }
}

}  // namespace imaging::resample_detail
