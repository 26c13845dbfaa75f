// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "imaging/errors.h"
#include "imaging/image.h"
#include "imaging/ops/ops.h"
#include "imaging/parallel.h"

using namespace imaging;

namespace {

Image ramp(int w, int h, Mode mode) {
  Image im(w, h, mode);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int b = 0; b < im.bands(); ++b) im.at(x, y, b) = static_cast<std::uint8_t>(x * 10 + y * 3 + b);
  return im;
}

}  // namespace

TEST(Image, NewImagesAreZeroAndColoursAreOpaque) {
  Image zero(3, 2, Mode::RGBA);
  for (std::size_t i = 0; i < zero.byte_size(); ++i) EXPECT_EQ(zero.data()[i], 0);
  Image black_rgba(2, 2, Mode::RGBA, black);
  EXPECT_EQ(black_rgba.at(1, 1, 0), 0);
  EXPECT_EQ(black_rgba.at(1, 1, 3), 255);
  Image white_l(2, 2, Mode::L, white);
  EXPECT_EQ(white_l.at(1, 1), 255);
  EXPECT_THROW(Image(-1, 2, Mode::L), ImageError);
}

TEST(Image, CopyIsExplicitAndIndependent) {
  Image a = ramp(4, 3, Mode::RGB);
  Image b = a.copy();
  EXPECT_EQ(a, b);
  b.at(0, 0) = 99;
  EXPECT_NE(a, b);
  Image moved = std::move(a);
  EXPECT_TRUE(a.empty());
  EXPECT_EQ(moved.width(), 4);
}

TEST(Ops, CropOutsideIsZeroInEveryBand) {
  Image im(4, 3, Mode::RGBA, white);
  Image c = crop(im, {-1, -1, 2, 1});
  ASSERT_EQ(c.width(), 3);
  ASSERT_EQ(c.height(), 2);
  for (int b = 0; b < 4; ++b) {
    EXPECT_EQ(c.at(0, 0, b), 0);
    EXPECT_EQ(c.at(2, 0, b), 0);
    EXPECT_EQ(c.at(1, 1, b), 255);
  }
  Image far = crop(im, {10, 10, 12, 11});
  EXPECT_EQ(far.at(1, 0, 3), 0);
  EXPECT_THROW(crop(im, {2, 0, 1, 1}), ImageError);
}

TEST(Ops, PasteClipsAndReplaces) {
  Image dst(4, 4, Mode::L);
  Image src(3, 3, Mode::L, white);
  paste(dst, src, 2, -1);
  EXPECT_EQ(dst.at(1, 0), 0);
  EXPECT_EQ(dst.at(2, 0), 255);
  EXPECT_EQ(dst.at(3, 1), 255);
  EXPECT_EQ(dst.at(3, 2), 0);
  Image rgb(1, 1, Mode::RGB);
  EXPECT_THROW(paste(dst, rgb, 0, 0), ImageError);
}

TEST(Ops, MirrorTwiceIsIdentity) {
  Image im = ramp(5, 2, Mode::RGB);
  Image m = mirror_left_right(im);
  EXPECT_EQ(m.at(0, 1, 2), im.at(4, 1, 2));
  EXPECT_EQ(mirror_left_right(m), im);
}

TEST(Ops, BlendTruncatesAndSnapsWholeValues) {
  Image a(1, 1, Mode::L), b(1, 1, Mode::L);
  a.at(0, 0) = 10;
  b.at(0, 0) = 13;
  EXPECT_EQ(blend(a, b, 0.5).at(0, 0), 11);   // 11.5 truncated
  EXPECT_EQ(blend(a, b, 1.0 / 3).at(0, 0), 11);  // 11 exactly, not 10.999…
  EXPECT_EQ(blend(a, b, 2.0).at(0, 0), 16);
  EXPECT_EQ(blend(a, a, 0.7), a);
}

TEST(Ops, GreyUsesRec601RoundedHalfUp) {
  struct Case { std::uint8_t r, g, b, l; };
  // 255·(0.299+0.587+0.114) = 255; (1,1,1) → 1; (100,0,0) → 29.9 → 30; (0,0,5) → 0.57 → 1.
  for (const Case c : {Case{255, 255, 255, 255}, Case{1, 1, 1, 1}, Case{100, 0, 0, 30}, Case{0, 0, 5, 1},
                       Case{0, 10, 0, 6}}) {
    Image im(1, 1, Mode::RGB);
    im.at(0, 0, 0) = c.r;
    im.at(0, 0, 1) = c.g;
    im.at(0, 0, 2) = c.b;
    EXPECT_EQ(to_grey(im).at(0, 0), c.l) << int(c.r) << "," << int(c.g) << "," << int(c.b);
  }
}

TEST(Ops, ModeConversions) {
  Image l(1, 1, Mode::L);
  l.at(0, 0) = 77;
  Image rgba = convert(l, Mode::RGBA);
  EXPECT_EQ(rgba.at(0, 0, 1), 77);
  EXPECT_EQ(rgba.at(0, 0, 3), 255);
  rgba.at(0, 0, 3) = 10;
  Image rgb = convert(rgba, Mode::RGB);
  EXPECT_EQ(rgb.bands(), 3);
  EXPECT_EQ(rgb.at(0, 0, 2), 77);
  EXPECT_EQ(convert(rgb, Mode::L).at(0, 0), 77);
}

TEST(Parallel, CoversTheRangeOnceAndRethrows) {
  std::vector<int> hits(1000, 0);
  parallel_for(0, 1000, [&](std::ptrdiff_t b, std::ptrdiff_t e) {
    for (auto i = b; i < e; ++i) ++hits[static_cast<std::size_t>(i)];
  });
  for (int h : hits) EXPECT_EQ(h, 1);
  EXPECT_THROW(parallel_for(0, 100, [](std::ptrdiff_t, std::ptrdiff_t) { throw ImageError("x"); }), ImageError);
}
