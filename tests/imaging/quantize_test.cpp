// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/ops/quantize.h"

#include <gtest/gtest.h>

#include "imaging/errors.h"
#include "imaging/parallel.h"
#include "support/test_images.h"

using namespace imaging;

namespace {

Image row_of(Mode mode, const std::vector<std::vector<std::uint8_t>>& pixels) {
  Image image(static_cast<int>(pixels.size()), 1, mode);
  for (std::size_t x = 0; x < pixels.size(); ++x)
    for (int b = 0; b < image.bands(); ++b) image.at(static_cast<int>(x), 0, b) = pixels[x][static_cast<std::size_t>(b)];
  return image;
}

}  // namespace

TEST(Quantize, FewColoursAreKeptExactly) {
  const Image image = test_support::few_colour_image(100, 100, Mode::RGB, 256);
  const PaletteImage p = quantize_median_cut(image, 256);
  EXPECT_EQ(p.palette.size(), 256u);
  EXPECT_EQ(p.transparent_index, -1);
  EXPECT_EQ(expand_palette(p), image);
}

TEST(Quantize, MedianCutSplitsAtThePixelMedianAndAverages) {
  // Three black pixels, one (10,0,0), one (200,0,0), three (250,0,0); two colours: the
  // running count reaches half after (10,0,0), so the boxes are {0,0,0,10} and
  // {200,250,250,250} with means 2.5 → 3 and 237.5 → 238 (halves round up).
  const Image image = row_of(Mode::RGB, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {10, 0, 0}, {200, 0, 0}, {250, 0, 0}, {250, 0, 0}, {250, 0, 0}});
  const PaletteImage p = quantize_median_cut(image, 2);
  ASSERT_EQ(p.palette.size(), 2u);
  EXPECT_EQ(p.palette[0], (std::array<std::uint8_t, 3>{3, 0, 0}));
  EXPECT_EQ(p.palette[1], (std::array<std::uint8_t, 3>{238, 0, 0}));
  EXPECT_EQ(p.indices, (std::vector<std::uint8_t>{0, 0, 0, 0, 1, 1, 1, 1}));
}

TEST(Quantize, ManyColoursGiveAFullPaletteAndTheSameResultOnAnyThreadCount) {
  const Image image = test_support::smooth_image(300, 200, Mode::RGB);
  set_thread_count(1);
  const PaletteImage one = quantize_median_cut(image, 256);
  set_thread_count(2);
  const PaletteImage two = quantize_median_cut(image, 256);
  set_thread_count(0);
  EXPECT_EQ(one.indices, two.indices);
  EXPECT_EQ(one.palette, two.palette);
  EXPECT_LE(one.palette.size(), 256u);
  const Image back = expand_palette(one);
  int worst = 0;
  for (std::size_t i = 0; i < back.byte_size(); ++i) worst = std::max(worst, std::abs(back.data()[i] - image.data()[i]));
  EXPECT_LE(worst, 8);
}

TEST(Quantize, EveryEntryIsTheMeanOfItsPixels) {
  // A frame's few thousand colours and a print's million, by colour and by histogram: the
  // colour → entry lookup differs, the rule does not. Each entry is the mean of the pixels
  // mapped to it, so a pixel given a wrong entry shows as a mean that does not match.
  struct Case {
    int width, height;
    PaletteImage (*reduce)(const Image&, int);
  };
  for (const Case& run : {Case{90, 60, quantize_median_cut}, Case{1100, 1000, quantize_median_cut},
                        Case{90, 60, quantize_histogram}, Case{400, 300, quantize_histogram}}) {
    const int width = run.width, height = run.height;
    SCOPED_TRACE(width);
    Image image(width, height, Mode::RGB);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const int i = y * width + x;  // every pixel its own colour
        image.at(x, y, 0) = static_cast<std::uint8_t>(i);
        image.at(x, y, 1) = static_cast<std::uint8_t>(i >> 8);
        image.at(x, y, 2) = static_cast<std::uint8_t>(i >> 16);
      }
    const PaletteImage p = run.reduce(image, 256);
    ASSERT_EQ(p.palette.size(), 256u);
    std::vector<std::array<std::uint64_t, 4>> sums(256);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        auto& sum = sums[p.indices[static_cast<std::size_t>(y) * width + x]];
        for (int c = 0; c < 3; ++c) sum[c] += image.at(x, y, c);
        ++sum[3];
      }
    for (std::size_t e = 0; e < 256; ++e) {
      ASSERT_GT(sums[e][3], 0u) << "entry " << e;
      for (int c = 0; c < 3; ++c)
        EXPECT_EQ(p.palette[e][c], (sums[e][c] + sums[e][3] / 2) / sums[e][3]) << "entry " << e << " band " << c;
    }
  }
}

TEST(Quantize, TheHistogramKeepsFewColoursExactly) {
  // 256 colours, some in one histogram cell (1 and 3 apart), kept exactly in the order the
  // colour-exact reduction gives them; with transparency the last entry is the clear one.
  const Image few = test_support::few_colour_image(100, 100, Mode::RGB, 256);
  EXPECT_EQ(expand_palette(quantize_histogram(few, 256)), few);
  const Image close = row_of(Mode::RGB, {{10, 10, 10}, {11, 10, 10}, {14, 10, 10}, {200, 0, 0}});
  const PaletteImage p = quantize_histogram(close, 4);
  EXPECT_EQ(expand_palette(p), close);
  EXPECT_EQ(p.palette, quantize_median_cut(close, 4).palette);
  const Image clear = row_of(Mode::RGBA, {{1, 2, 3, 255}, {50, 60, 70, 0}, {90, 2, 3, 200}});
  const PaletteImage q = quantize_histogram(clear, 3);
  EXPECT_EQ(q.transparent_index, 2);
  EXPECT_EQ(q.indices, (std::vector<std::uint8_t>{0, 2, 1}));
  // A smooth frame stays close to its colours.
  const Image smooth = test_support::smooth_image(300, 200, Mode::RGB);
  const Image back = expand_palette(quantize_histogram(smooth, 256));
  int worst = 0;
  for (std::size_t i = 0; i < back.byte_size(); ++i) worst = std::max(worst, std::abs(back.data()[i] - smooth.data()[i]));
  EXPECT_LE(worst, 12);
  EXPECT_THROW(quantize_histogram(smooth, 0), ImageError);
}

TEST(Quantize, TransparentPixelsShareTheLastEntry) {
  const Image image = row_of(Mode::RGBA, {{1, 2, 3, 255}, {50, 60, 70, 0}, {1, 2, 3, 200}, {9, 9, 9, 127}});
  const PaletteImage p = quantize_median_cut(image, 2);
  ASSERT_EQ(p.palette.size(), 2u);
  EXPECT_EQ(p.transparent_index, 1);
  EXPECT_EQ(p.palette[0], (std::array<std::uint8_t, 3>{1, 2, 3}));
  EXPECT_EQ(p.indices, (std::vector<std::uint8_t>{0, 1, 0, 1}));
  // Shown as RGBA, the transparent pixels clear; quantising that again gives it back.
  const Image shown = expand_palette(p);
  EXPECT_EQ(shown, row_of(Mode::RGBA, {{1, 2, 3, 255}, {0, 0, 0, 0}, {1, 2, 3, 255}, {0, 0, 0, 0}}));
  EXPECT_EQ(expand_palette(quantize_median_cut(shown, 2)), shown);
  EXPECT_THROW(quantize_median_cut(image, 257), ImageError);
  EXPECT_THROW(quantize_median_cut(Image(), 16), ImageError);
}
