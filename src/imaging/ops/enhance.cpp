// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/ops/enhance.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "imaging/errors.h"
#include "imaging/ops/ops.h"
#include "imaging/parallel.h"

namespace imaging {

namespace {

using Table = std::array<std::uint8_t, 256>;

/// from + factor × (v − from) for every 8-bit v, limited and truncated like blend().
Table blend_table(double from, double factor) {
  Table table{};
  for (int v = 0; v < 256; ++v) {
    double x = from + factor * (v - from);
    const double whole = std::round(x);
    if (std::abs(x - whole) < 1e-9) x = whole;
    table[static_cast<std::size_t>(v)] = static_cast<std::uint8_t>(std::clamp(x, 0.0, 255.0));
  }
  return table;
}

/// Applies the table to the colour bands of every pixel; alpha keeps its value.
void map_colour_bands(Image& image, const Table& table) {
  require_colour_mode(image.mode(), "Brightness and contrast");
  const int colour_bands = image.mode() == Mode::RGBA ? 3 : image.bands();
  const int step = image.bands();
  // The image gets pixels of its own here, on one thread, before its rows are shared out
  // (an image sharing its pixels must not first be written from several threads).
  std::uint8_t* const pixels = image.data();
  const std::size_t stride = image.stride();
  parallel_for(0, image.height(), [&](std::ptrdiff_t y0, std::ptrdiff_t y1) {
    for (auto y = y0; y < y1; ++y) {
      std::uint8_t* row = pixels + stride * static_cast<std::size_t>(y);
      for (int x = 0; x < image.width(); ++x)
        for (int b = 0; b < colour_bands; ++b) row[x * step + b] = table[row[x * step + b]];
    }
  }, 16);
}

void check_factor(double factor, const char* what) {
  if (!std::isfinite(factor) || factor < 0)
    throw ImageError(std::string(what) + " factor must be a number of at least 0");
}

}  // namespace

int mean_grey_level(const Image& image) {
  if (image.empty()) return 0;
  // Whole-number sums per row range add up the same whichever way the rows are split.
  std::vector<std::uint64_t> row_sums(static_cast<std::size_t>(image.height()));
  parallel_for(0, image.height(), [&](std::ptrdiff_t y0, std::ptrdiff_t y1) {
    for (auto y = y0; y < y1; ++y) {
      const std::uint8_t* row = image.row(static_cast<int>(y));
      std::uint64_t sum = 0;
      if (image.mode() == Mode::L) {
        for (int x = 0; x < image.width(); ++x) sum += row[x];
      } else {
        const int step = image.bands();
        for (int x = 0; x < image.width(); ++x) {
          const std::uint8_t* p = row + static_cast<std::ptrdiff_t>(x) * step;
          sum += luma(p[0], p[1], p[2]);
        }
      }
      row_sums[static_cast<std::size_t>(y)] = sum;
    }
  }, 64);
  std::uint64_t total = 0;
  for (const std::uint64_t sum : row_sums) total += sum;
  const std::uint64_t count = static_cast<std::uint64_t>(image.width()) * static_cast<std::uint64_t>(image.height());
  // Half up on the exact quotient: floor(total / count + 1/2).
  return static_cast<int>((2 * total + count) / (2 * count));
}

void apply_brightness(Image& image, double factor) {
  check_factor(factor, "Brightness");
  if (factor == 1) return;
  map_colour_bands(image, blend_table(0, factor));
}

void apply_contrast(Image& image, double factor) {
  check_factor(factor, "Contrast");
  if (factor == 1) return;
  map_colour_bands(image, blend_table(mean_grey_level(image), factor));
}

}  // namespace imaging
