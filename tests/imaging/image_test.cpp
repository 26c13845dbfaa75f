// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "imaging/errors.h"
#include "imaging/image.h"
#include "imaging/ops/ops.h"
#include "imaging/parallel.h"

using namespace imaging;

namespace {

// Checks the image type, its pixel sharing, the basic operations and the parallel loop. Most tests
// start from a ramp whose samples depend on column, row and band, so a misplaced pixel shows up as
// a wrong value; large ramps wrap modulo 256. The sharing tests compare buffer addresses as well
// as contents, since equal pixels alone cannot tell a share from a copy. They read addresses
// through a const reference, because non-const access counts as a write and would separate the
// images.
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
  // Alpha is zero too, so an image made without a colour is fully transparent, whereas one made
  // with black below has alpha 255.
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
  // Reading the moved-from image is deliberate: a move must leave its source empty.
  EXPECT_TRUE(a.empty());
  EXPECT_EQ(moved.width(), 4);
}

namespace {

/// The buffer an image reads from, without giving it pixels of its own.
const std::uint8_t* buffer(const Image& image) { return image.data(); }

}  // namespace

TEST(SharedImage, SharesPixelsUntilWrittenAndConstAccessNeverCopies) {
  // Both images are const so that the const accessors are chosen; the non-const ones would detach
  // the pixels.
  const Image a = ramp(5, 4, Mode::RGBA);
  const Image b = a.share();
  EXPECT_EQ(a, b);
  EXPECT_EQ(buffer(a), buffer(b));
  EXPECT_TRUE(a.shares_pixels() && b.shares_pixels());
  // Reading through every const accessor keeps one buffer.
  EXPECT_EQ(b.row(2), a.row(2));
  // This compares addresses, not samples: equal pointers prove that both images still read one
  // buffer.
  EXPECT_EQ(b.pixel(1, 3), a.pixel(1, 3));
  EXPECT_EQ(b.at(4, 3, 3), a.at(4, 3, 3));
  EXPECT_EQ(buffer(a), buffer(b));

  const Image deep = a.copy();
  EXPECT_EQ(deep, a);
  EXPECT_NE(buffer(deep), buffer(a));
  EXPECT_FALSE(deep.shares_pixels());

  const Sequence views = [] {
    Sequence made;
    // The widths 3, 4 and 5 differ, so a sequence helper that mixed up its elements would fail.
    for (int k = 0; k < 3; ++k) made.push_back(ramp(3 + k, 2, Mode::L));
    return made;
  }();
  const Sequence shared = share_sequence(views);
  const Sequence copied = copy_sequence(views);
  ASSERT_EQ(shared.size(), 3u);
  for (std::size_t i = 0; i < views.size(); ++i) {
    EXPECT_EQ(shared[i], views[i]);
    EXPECT_EQ(buffer(shared[i]), buffer(views[i]));
    EXPECT_EQ(copied[i], views[i]);
    EXPECT_NE(buffer(copied[i]), buffer(views[i]));
  }
}

TEST(SharedImage, WritingEitherSideThroughAnyAccessorLeavesTheOtherAlone) {
  // Each writer must really change the picture. The samples of the 4 × 4 ramp reach at most 30 + 9
  // + 2 = 41, so 201 to 204 cannot already be there, and the fill turns the first pixel from 0, 1,
  // 2 into 1, 2, 3.
  const std::vector<std::pair<const char*, std::function<void(Image&)>>> writers{
      {"data", [](Image& im) { im.data()[7] = 201; }},
      {"row", [](Image& im) { im.row(2)[1] = 202; }},
      {"pixel", [](Image& im) { im.pixel(3, 1)[2] = 203; }},
      {"at", [](Image& im) { im.at(0, 3, 1) = 204; }},
      {"fill", [](Image& im) { im.fill({1, 2, 3, 4}); }},
  };
  const Image before = ramp(4, 4, Mode::RGB);
  for (const auto& [name, write] : writers) {
    for (const bool write_the_share : {false, true}) {
      SCOPED_TRACE(std::string(name) + (write_the_share ? ", the share written" : ", the first written"));
      Image first = before.copy();
      Image second = first.share();
      Image& written = write_the_share ? second : first;
      const Image& kept = write_the_share ? first : second;
      // Noted before the write, because the side that writes has to move to a new buffer while the
      // other stays where it is. Pointers held into the kept image therefore remain valid.
      const std::uint8_t* kept_buffer = buffer(kept);
      write(written);
      EXPECT_EQ(kept, before);
      EXPECT_NE(written, before);
      EXPECT_EQ(buffer(kept), kept_buffer);
      EXPECT_NE(buffer(written), kept_buffer);
      EXPECT_FALSE(written.shares_pixels());
      EXPECT_FALSE(kept.shares_pixels());
      // An image that owns its pixels is written in place, without another copy.
      const std::uint8_t* own = buffer(written);
      write(written);
      EXPECT_EQ(buffer(written), own);
    }
  }
}

TEST(SharedImage, CopiesMovesAndDestructionInAnyOrderKeepThePixels) {
  const Image expected = ramp(6, 5, Mode::RGB);
  // Every order in which three images over one buffer can be let go.
  std::vector<int> order{0, 1, 2};
  // The order starts sorted, so next_permutation visits all six orders before it returns false.
  do {
    SCOPED_TRACE(::testing::PrintToString(order));
    // Optionals let each image be destroyed at a chosen moment instead of at the end of the scope.
    std::vector<std::optional<Image>> held(3);
    held[0] = expected.copy();
    held[1] = held[0]->share();
    Image moved = held[1]->share();
    held[2] = std::move(moved);
    EXPECT_TRUE(moved.empty());
    const Image deep = held[2]->copy();
    for (const int k : order) {
      // The address is taken from the image about to go; the ones left must still read that same
      // buffer, with its contents intact. After the last reset only the deep copy remains to be
      // checked.
      const std::uint8_t* before = buffer(*held[static_cast<std::size_t>(k)]);
      held[static_cast<std::size_t>(k)].reset();
      for (const auto& image : held)
        if (image) {
          EXPECT_EQ(*image, expected);
          EXPECT_EQ(buffer(*image), before);
        }
    }
    EXPECT_EQ(deep, expected);
  } while (std::next_permutation(order.begin(), order.end()));

  // Move-assigning over a shared image lets go of its share only.
  Image a = expected.copy();
  Image b = a.share();
  b = ramp(2, 2, Mode::L);
  EXPECT_FALSE(a.shares_pixels());
  EXPECT_EQ(a, expected);
}

TEST(SharedImage, SharesWrittenOnSeveralThreadsEachGetTheirOwnPixels) {
  const Image source = ramp(300, 200, Mode::RGB);
  Sequence views;
  for (int k = 0; k < 16; ++k) views.push_back(source.share());
  // Each task writes only its own view, but all of them start on the source's buffer, so the
  // detaching itself happens concurrently. The first non-const row call gives the view its pixels
  // and the later rows reuse them.
  parallel_for_each(0, static_cast<std::ptrdiff_t>(views.size()), [&](std::ptrdiff_t k) {
    Image& view = views[static_cast<std::size_t>(k)];
    for (int y = 0; y < view.height(); ++y) view.row(y)[0] = static_cast<std::uint8_t>(k);
  });
  Image expected = source.copy();
  for (std::size_t k = 0; k < views.size(); ++k) {
    // One expected image serves all views: each round overwrites the same first byte of every row,
    // so nothing of the previous round is left.
    for (int y = 0; y < expected.height(); ++y) expected.row(y)[0] = static_cast<std::uint8_t>(k);
    EXPECT_EQ(views[k], expected) << "view " << k;
    EXPECT_NE(buffer(views[k]), buffer(source));
  }
  EXPECT_EQ(source, ramp(300, 200, Mode::RGB));
  // Once all 16 views have detached, the source is the sole owner again.
  EXPECT_FALSE(source.shares_pixels());
}

TEST(Ops, CropOutsideIsZeroInEveryBand) {
  Image im(4, 3, Mode::RGBA, white);
  // The box is left, top, right, bottom with the last two exclusive: 2 − (−1) = 3 wide and 1 −
  // (−1) = 2 high. Output (1, 1) is therefore input (0, 0), and the top row and left column lie
  // outside.
  Image c = crop(im, {-1, -1, 2, 1});
  ASSERT_EQ(c.width(), 3);
  ASSERT_EQ(c.height(), 2);
  for (int b = 0; b < 4; ++b) {
    EXPECT_EQ(c.at(0, 0, b), 0);
    EXPECT_EQ(c.at(2, 0, b), 0);
    EXPECT_EQ(c.at(1, 1, b), 255);
  }
  // A box entirely outside is valid and gives zeros; only a box whose right edge is left of its
  // left edge throws here.
  Image far = crop(im, {10, 10, 12, 11});
  EXPECT_EQ(far.at(1, 0, 3), 0);
  EXPECT_THROW(crop(im, {2, 0, 1, 1}), ImageError);
}

TEST(Ops, PasteClipsAndReplaces) {
  Image dst(4, 4, Mode::L);
  Image src(3, 3, Mode::L, white);
  // The source would cover columns 2 to 4 and rows −1 to 1; clipping leaves columns 2 and 3 of
  // rows 0 and 1.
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

TEST(Ops, QuarterTurnsGoTheirWayAndFourGiveTheInputBack) {
  const Image im = ramp(5, 2, Mode::RGBA);
  const Image cw = turn_quarter(im, Turn::Clockwise);
  const Image ccw = turn_quarter(im, Turn::CounterClockwise);
  ASSERT_EQ(cw.width(), 2);
  ASSERT_EQ(cw.height(), 5);
  // Clockwise the bottom-left corner goes to the top left; counter-clockwise the top right.
  EXPECT_EQ(cw.at(0, 0, 3), im.at(0, 1, 3));
  EXPECT_EQ(ccw.at(0, 0, 3), im.at(4, 0, 3));
  EXPECT_EQ(turn_quarter(cw, Turn::CounterClockwise), im);
  Image four = im.copy();
  for (int i = 0; i < 4; ++i) four = turn_quarter(four, Turn::Clockwise);
  EXPECT_EQ(four, im);
}

TEST(Ops, BlendTruncatesAndSnapsWholeValues) {
  Image a(1, 1, Mode::L), b(1, 1, Mode::L);
  a.at(0, 0) = 10;
  b.at(0, 0) = 13;
  EXPECT_EQ(blend(a, b, 0.5).at(0, 0), 11);   // 11.5 truncated
  EXPECT_EQ(blend(a, b, 1.0 / 3).at(0, 0), 11);  // 11 exactly, not 10.999…
  // Factors above 1 extrapolate: 10 + 2 × (13 − 10) = 16.
  EXPECT_EQ(blend(a, b, 2.0).at(0, 0), 16);
  EXPECT_EQ(blend(a, a, 0.7), a);
}

TEST(Ops, GreyUsesRec601RoundedHalfUp) {
  // The green case gives 10 × 0.587 = 5.87, which rounds to 6.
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
  // A low alpha shows that going to RGB drops the band without scaling the colours: they stay 77.
  rgba.at(0, 0, 3) = 10;
  Image rgb = convert(rgba, Mode::RGB);
  EXPECT_EQ(rgb.bands(), 3);
  EXPECT_EQ(rgb.at(0, 0, 2), 77);
  EXPECT_EQ(convert(rgb, Mode::L).at(0, 0), 77);
}

TEST(Parallel, CoversTheRangeOnceAndRethrows) {
  std::vector<int> hits(1000, 0);
  // The chunks update the counters without a lock, which is only correct if their ranges do not
  // overlap. A skipped index would leave 0 and a repeated one 2.
  parallel_for(0, 1000, [&](std::ptrdiff_t b, std::ptrdiff_t e) {
    for (auto i = b; i < e; ++i) ++hits[static_cast<std::size_t>(i)];
  });
  for (int h : hits) EXPECT_EQ(h, 1);
  // The exception thrown inside the loop body must reach the caller with its type kept.
  EXPECT_THROW(parallel_for(0, 100, [](std::ptrdiff_t, std::ptrdiff_t) { throw ImageError("x"); }), ImageError);
}
