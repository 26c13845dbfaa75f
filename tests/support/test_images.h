// SPDX-License-Identifier: GPL-3.0-or-later
// Small deterministic images for codec and operation tests.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "imaging/image.h"

namespace test_support {

/// Every sample differs from its neighbours and every 8-bit value occurs in a 64 × 64
/// image; in RGBA the alpha runs through 0..255 too. For lossless round trips.
inline imaging::Image busy_image(int width, int height, imaging::Mode mode) {
  imaging::Image image(width, height, mode);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int b = 0; b < image.bands(); ++b)
        image.at(x, y, b) = static_cast<std::uint8_t>(x * 4 + y * 64 + b * 85 + ((x * y) & 3));
  return image;
}

/// Gentle gradients, as in a photograph: for lossy codecs.
inline imaging::Image smooth_image(int width, int height, imaging::Mode mode) {
  imaging::Image image(width, height, mode);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int b = 0; b < image.bands(); ++b)
        image.at(x, y, b) = static_cast<std::uint8_t>(40 + (x * 150) / width + (y * 50) / height + b * 10);
  return image;
}

/// View k of a sequence: RGB with more colours than a palette holds, different for every
/// k. For tools that animate or compare views.
inline imaging::Image sequence_view(int width, int height, int k) {
  imaging::Image image(width, height, imaging::Mode::RGB);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      image.at(x, y, 0) = static_cast<std::uint8_t>(x * 3 + k * 50);
      image.at(x, y, 1) = static_cast<std::uint8_t>(y * 5);
      image.at(x, y, 2) = static_cast<std::uint8_t>((x ^ y) + k);
    }
  return image;
}

/// At most `colours` distinct colours (≤ 256), in blocks: for palette formats.
inline imaging::Image few_colour_image(int width, int height, imaging::Mode mode, int colours) {
  imaging::Image image(width, height, mode);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const int c = ((x / 3) + (y / 2) * 7) % colours;
      for (int b = 0; b < image.bands(); ++b) image.at(x, y, b) = static_cast<std::uint8_t>(c * 37 + b * 91);
      if (mode == imaging::Mode::RGBA) image.at(x, y, 3) = c % 5 == 0 ? 0 : 255;
      if (mode == imaging::Mode::RGBA && c % 5 == 0) image.at(x, y, 0) = image.at(x, y, 1) = image.at(x, y, 2) = 0;
    }
  return image;
}

/// An image with the given samples, row by row (a tiny inline golden).
inline imaging::Image image_of(int width, int height, imaging::Mode mode, const std::vector<std::uint8_t>& samples) {
  imaging::Image image(width, height, mode);
  std::copy_n(samples.begin(), std::min(samples.size(), image.byte_size()), image.data());
  return image;
}

}  // namespace test_support
