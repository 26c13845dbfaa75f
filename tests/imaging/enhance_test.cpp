// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "imaging/errors.h"
#include "imaging/ops/enhance.h"
#include "imaging/parallel.h"

using namespace imaging;

namespace {

// Checks in-place brightness and contrast on small images whose results can be worked out by hand,
// then on larger patterned ones where a second run or a copy serves as the reference. Since the
// adjusters overwrite their argument, the tests take deep copies before calling them. The thread
// count is a setting that outlasts the call, so tests that change it put it back to 0 at the end.
Image grey_row(std::initializer_list<int> values) {
  Image im(static_cast<int>(values.size()), 1, Mode::L);
  int x = 0;
  for (int v : values) im.at(x++, 0) = static_cast<std::uint8_t>(v);
  return im;
}

}  // namespace

TEST(Enhance, BrightnessAndContrastTable) {
  struct Case { const char* what; Image in; double b, c; std::vector<int> want; };
  Case cases[] = {
      {"brightness 2 limits 200 to 255", grey_row({200, 100, 0}), 2.0, 1.0, {255, 200, 0}},
      {"brightness 0 gives black", grey_row({200, 100, 7}), 0.0, 1.0, {0, 0, 0}},
      // Mean 100: 200 → 150 and 0 → 50.
      {"contrast 0.5 around the mean", grey_row({200, 0, 100, 100}), 1.0, 0.5, {150, 50, 100, 100}},
      {"contrast 0 gives the mean", grey_row({200, 0, 100, 101}), 1.0, 0.0, {100, 100, 100, 100}},
      // Truncation: 0.5 × 255 = 127.5 → 127; contrast 1.5 around 64: 127 → 158.5 → 158, 1 → −30.5 → 0.
      {"fractions are truncated", grey_row({255, 2}), 0.5, 1.5, {158, 0}},
      // Brightness first: {50, 100} has mean 75 after halving; contrast 2 gives 25 and 125.
      {"mean taken after brightness", grey_row({100, 200}), 0.5, 2.0, {25, 125}},
  };
  // Taken by non-const reference because both steps edit the case's own image. In the contrast 0
  // case the mean is 401 / 4 = 100.25, which becomes 100 for every pixel.
  for (Case& c : cases) {
    apply_brightness(c.in, c.b);
    apply_contrast(c.in, c.c);
    for (int x = 0; x < c.in.width(); ++x) EXPECT_EQ(c.in.at(x, 0), c.want[static_cast<std::size_t>(x)]) << c.what;
  }
}

TEST(Enhance, MeanUsesLumaRoundedHalfUp) {
  // Pixel lumas 76 (pure red 255) and 0: mean 38.
  Image rgb(2, 1, Mode::RGB);
  // Only red is set; the second pixel stays zero. 255 × 0.299 = 76.2 gives luma 76, and (76 + 0) /
  // 2 = 38.
  rgb.at(0, 0, 0) = 255;
  EXPECT_EQ(mean_grey_level(rgb), 38);
  // 1 and 2: mean 1.5 rounds up to 2; 1, 1, 2: 1.33 rounds to 1.
  EXPECT_EQ(mean_grey_level(grey_row({1, 2})), 2);
  EXPECT_EQ(mean_grey_level(grey_row({1, 1, 2})), 1);
}

TEST(Enhance, AlphaIsUntouchedAndIdentityIsExact) {
  Image im(5, 4, Mode::RGBA);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 5; ++x)
      for (int b = 0; b < 4; ++b) im.at(x, y, b) = static_cast<std::uint8_t>(x * 40 + y * 13 + b * 7);
  const Image original = im.copy();
  // Factor 1 must return each byte exactly, so truncation may not lose a level on the way.
  apply_brightness(im, 1.0);
  apply_contrast(im, 1.0);
  EXPECT_EQ(im, original);
  apply_brightness(im, 1.7);
  apply_contrast(im, 0.3);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(im.at(x, y, 3), original.at(x, y, 3));
  EXPECT_THROW(apply_brightness(im, -0.1), ImageError);
}

TEST(Enhance, SameResultForOneAndTwoThreads) {
  Image im(61, 97, Mode::RGB);
  // The values run from 0 to 250 and repeat every 251 bytes, which does not line up with the
  // 61-pixel rows.
  for (std::size_t i = 0; i < im.byte_size(); ++i) im.data()[i] = static_cast<std::uint8_t>(i * 37 % 251);
  Image one = im.copy(), two = im.copy();
  set_thread_count(1);
  apply_contrast(one, 1.37);
  set_thread_count(2);
  apply_contrast(two, 1.37);
  set_thread_count(0);
  EXPECT_EQ(one, two);
}

// An image that shares its pixels is adjusted in place on every core: it gets its own
// pixels first, and the image it shared them with keeps the old ones.
TEST(Enhance, AdjustingASharedImageInPlaceLeavesTheOtherAlone) {
  Image im(800, 600, Mode::RGB);
  for (std::size_t i = 0; i < im.byte_size(); ++i) im.data()[i] = static_cast<std::uint8_t>(i * 37 % 251);
  const Image before = im.copy();
  Image expected = im.copy();
  apply_brightness(expected, 1.5);
  set_thread_count(2);
  // Each round needs a new share, because the first write gives the adjusted image its own pixels.
  // Repeating makes a fault that depends on thread timing more likely to show.
  for (int round = 0; round < 20; ++round) {
    Image adjusted = im.share();
    apply_brightness(adjusted, 1.5);
    ASSERT_EQ(adjusted, expected);
    ASSERT_EQ(im, before);
  }
  set_thread_count(0);
}
