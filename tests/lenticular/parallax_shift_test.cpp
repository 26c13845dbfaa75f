// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "imaging/errors.h"
#include "imaging/ops/ops.h"
#include "imaging/resample/resample.h"
#include "lenticular/seqedit/parallax_measurement.h"
#include "lenticular/seqedit/parallax_shift.h"
#include "lenticular/sequence/sequence_files.h"
#include "support/test_images.h"

using namespace lenticular;
using imaging::Image;
using imaging::Mode;

TEST(ParallaxShift, WorkedWindows) {
  struct Case {
    int W, N, f;
    double shift;
    long long step, window;
    int out;
    std::vector<long long> lefts;  // of every view
  };
  const Case cases[] = {
      {100, 5, 2, 10, 5, 180, 90, {0, 5, 10, 15, 20}},
      {100, 5, 2, -10, 5, 180, 90, {20, 15, 10, 5, 0}},
      {100, 11, 1, 5, 0, 100, 100, {}},   // 0.5 rounds to step 0: unchanged
      {100, 11, 1, 15, 2, 80, 80, {}},    // 1.5 → 2
      {100, 11, 1, 25, 2, 80, 80, {}},    // 2.5 → 2, ties to even
      {100, 2, 2, -7.5, 15, 185, 92, {15, 0}},  // Balance with front 7, back 8
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("N " + std::to_string(c.N) + ", shift " + std::to_string(c.shift));
    const ShiftGeometry g = shift_geometry(c.W, c.N, c.f, c.shift);
    EXPECT_EQ(g.step, c.step);
    EXPECT_EQ(g.window, c.window);
    EXPECT_EQ(g.output_width, c.out);
    for (std::size_t i = 0; i < c.lefts.size(); ++i) EXPECT_EQ(g.left(static_cast<int>(i)), c.lefts[i]) << i;
  }
  EXPECT_EQ(balance_shift(7, 8), -7.5);
  EXPECT_EQ(balance_shift(8, 7), -7.5);  // front above back: the plane still lies midway
  EXPECT_EQ(focus_shift(-12), 12);
  EXPECT_THROW(shift_geometry(100, 5, 2, 500), SequenceError);  // no window left
  EXPECT_THROW(shift_geometry(100, 1, 2, 5), SequenceError);
  EXPECT_THROW(shift_geometry(100, 5, 6, 5), SequenceError);
}

TEST(ParallaxShift, ViewsCroppedFromTheUpsampledView) {
  imaging::Sequence views;
  for (int k = 0; k < 5; ++k) views.push_back(test_support::smooth_image(100, 6, Mode::RGB));
  views[3] = test_support::busy_image(100, 6, Mode::RGB);
  const imaging::Sequence shifted = parallax_shifted(views, {-10, 2});
  ASSERT_EQ(shifted.size(), 5u);
  for (std::size_t i = 0; i < 5; ++i) {
    const Image wide = imaging::resize(views[i], 200, 6, imaging::Filter::Bicubic);
    const int left = 20 - 5 * static_cast<int>(i);
    const Image expected = imaging::resize(imaging::crop(wide, {left, 0, left + 180, 6}), 90, 6, imaging::Filter::Bicubic);
    EXPECT_EQ(shifted[i], expected) << i;
  }
  // Step 0 (focus with the slider left at 0): the views unchanged.
  EXPECT_EQ(parallax_shifted(views, {0, 2})[3], views[3]);
}

TEST(ParallaxMeasurement, ReadoutAndOverlay) {
  EXPECT_EQ(parallax_readout(-1, 1.5), -1);
  EXPECT_EQ(parallax_readout(7, 1.5), 10);
  EXPECT_EQ(parallax_measurement(3.9, 2.5), 7);  // T(3) × 2.5 = 7.5 → 7
  EXPECT_EQ(parallax_slider_range(101), (SliderRange{-50, 50}));
  EXPECT_EQ(measurement_scale({10, 5, 2.0, 1.9, 2.1}, 1), 2.0);
  EXPECT_EQ(measurement_scale({10, 5, 2.0, 1.9, 2.1}, 0.5), 1.9);
  EXPECT_EQ(parallax_room(800, 600), (ViewerRoom{800, 420}));
  EXPECT_EQ(depth_room(800, 600), (ViewerRoom{800, 380}));

  const Image first = test_support::image_of(3, 1, Mode::L, {10, 20, 31});
  const Image last = test_support::image_of(3, 1, Mode::L, {100, 100, 100});
  // Slid by 1: the first view's content moves left and black enters on the right.
  EXPECT_EQ(parallax_overlay(first, last, 1), test_support::image_of(3, 1, Mode::L, {60, 65, 50}));
  EXPECT_EQ(parallax_overlay(first, last, -1), test_support::image_of(3, 1, Mode::L, {50, 55, 60}));

  // The in-place overlay is the slid crop blended half and half, at every offset up to
  // sliding the first view out entirely.
  const Image a = test_support::busy_image(37, 5, Mode::RGB);
  const Image b = imaging::mirror_left_right(a);
  for (const int s : {-40, -37, -18, -1, 0, 1, 18, 36, 37, 40})
    EXPECT_EQ(parallax_overlay(a, b, s), imaging::blend(imaging::crop(a, {s, 0, s + 37, 5}), b, 0.5)) << s;
  EXPECT_THROW(parallax_overlay(a, first, 0), imaging::ImageError);

  // Views with alpha: the uncovered strip is opaque black blended with the last view, so
  // it stays as dark and as opaque as with views without alpha.
  const Image first_rgba = test_support::image_of(2, 1, Mode::RGBA, {10, 20, 30, 255, 50, 60, 70, 255});
  const Image last_rgba = test_support::image_of(2, 1, Mode::RGBA, {200, 100, 40, 255, 90, 80, 60, 128});
  EXPECT_EQ(parallax_overlay(first_rgba, last_rgba, 1),
            test_support::image_of(2, 1, Mode::RGBA, {125, 80, 55, 255, 45, 40, 30, 191}));
  EXPECT_EQ(parallax_overlay(first_rgba, last_rgba, -1),
            test_support::image_of(2, 1, Mode::RGBA, {100, 50, 20, 255, 50, 50, 45, 191}));
}

TEST(ParallaxMeasurement, OverlayThumbnailsOfFirstAndLastView) {
  imaging::Sequence views;
  for (int k = 0; k < 3; ++k) views.push_back(test_support::busy_image(300, 200, Mode::RGB));
  views.back() = imaging::mirror_left_right(views.back());
  const OverlayThumbnails t = overlay_thumbnails(views, {150, 150}, 1);
  EXPECT_EQ(t.geometry, thumbnail_geometry(300, 200, 150, 150));
  EXPECT_EQ(t.first, imaging::resize(views.front(), 150, 100, imaging::Filter::Bicubic));
  EXPECT_EQ(t.last, imaging::resize(views.back(), 150, 100, imaging::Filter::Bicubic));
  EXPECT_THROW(overlay_thumbnails(imaging::Sequence{}, {150, 150}, 1), SequenceError);
}
