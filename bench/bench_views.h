// SPDX-License-Identifier: GPL-3.0-or-later
// Views for the benchmarks: RGB samples that change from one to the next (no run of equal
// values for a codec or a kernel to take a shortcut on), different per `seed`.
#pragma once

#include <cstdint>

#include "imaging/image.h"

namespace bench {

inline imaging::Image patterned_view(int width, int height, int seed) {
  imaging::Image image(width, height, imaging::Mode::RGB);
  for (std::size_t i = 0; i < image.byte_size(); ++i)
    image.data()[i] = static_cast<std::uint8_t>(i * 37 + static_cast<std::size_t>(seed));
  return image;
}

}  // namespace bench
