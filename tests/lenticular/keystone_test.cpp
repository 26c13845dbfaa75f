// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>

#include "lenticular/imageedit/keystone.h"
#include "support/golden_png.h"

using namespace lenticular;

namespace {

// Square pixels, 1000 × 750, film width 36 mm at 36 mm focal length (t = 0.5), α = 10°, three views.
KeystoneSettings worked_example(const std::string& direction) {
  // t is half the film width over the focal length, 36 / (2 · 36) = 0.5. Horizontal fitting takes
  // it from the width, so the film height keeps its default.
  KeystoneSettings s;
  s.cfl = 36;
  s.angamp = 10;
  s.film_width = 36;
  s.fitting = KeystoneFitting::horizontal;
  s.direction = direction;
  return s;
}

// Corners are compared by index in the order top left, top right, bottom left, bottom right; the
// same outline listed clockwise would fail.
void expect_corners(const Corners& actual, const Corners& expected, double tolerance, const std::string& what) {
  for (std::size_t k = 0; k < 4; ++k) {
    EXPECT_NEAR(actual[k].x, expected[k].x, tolerance) << what << " corner " << k;
    EXPECT_NEAR(actual[k].y, expected[k].y, tolerance) << what << " corner " << k;
  }
}

// The left edge, at x = −39.2, is 821.3 high and the right one 690.1, both centred on y = 375.
// Corners may lie outside the 1000 × 750 frame.
const Corners view0_trapezoid{imaging::Point{-39.221272139213006, -35.65472206878173},
                              imaging::Point{953.0667672581883, 29.9579606737429},
                              imaging::Point{-39.221272139213006, 785.6547220687818},
                              imaging::Point{953.0667672581883, 720.042039326257}};
// View 0 mirrored about x = 500: 1000 − 953.07 = 46.93 and 1000 + 39.22 = 1039.22.
const Corners view2_trapezoid{imaging::Point{46.93323274181177, 29.9579606737429},
                              imaging::Point{1039.221272139213, -35.65472206878173},
                              imaging::Point{46.93323274181177, 720.042039326257},
                              imaging::Point{1039.221272139213, 785.6547220687818}};

imaging::Sequence patterned_views(int count, int width, int height, imaging::Mode mode) {
  imaging::Sequence views;
  for (int k = 0; k < count; ++k) {
    imaging::Image view(width, height, mode);
    // The cast wraps modulo 256. The k term gives the views of one sequence different bytes, so
    // views that were swapped or repeated would not compare equal.
    for (std::size_t i = 0; i < view.byte_size(); ++i) view.data()[i] = static_cast<std::uint8_t>(i * 31 + k * 57);
    views.push_back(std::move(view));
  }
  return views;
}

}  // namespace

TEST(Keystone, WorkedExampleBothDirections) {
  struct Case { const char* direction; std::vector<double> angles; const Corners* first; const Corners* last; };
  // RL flips the sign of the angles, so the outer views trade trapezoids while the common
  // rectangle and the crop box stay the same.
  const Case cases[] = {{"LR", {-10, 0, 10}, &view0_trapezoid, &view2_trapezoid},
                        {"RL", {10, 0, -10}, &view2_trapezoid, &view0_trapezoid}};
  for (const Case& c : cases) {
    const Viewport v = make_viewport(worked_example(c.direction), 3, 1000, 750, 1);
    EXPECT_EQ(v.angles, c.angles) << c.direction;
    EXPECT_DOUBLE_EQ(v.tanth, 0.5);
    expect_corners(compcoor(v, 0), *c.first, 1e-9, std::string(c.direction) + " view 0");
    // The middle view has angle 0, so its corners must be those of the untouched frame.
    expect_corners(compcoor(v, 1), v.coors, 1e-9, std::string(c.direction) + " middle view");
    expect_corners(compcoor(v, 2), *c.last, 1e-9, std::string(c.direction) + " view 2");
    const RectD rect = common_rect(v);
    EXPECT_NEAR(rect.left, 33.42185209908562, 1e-8) << c.direction;
    EXPECT_NEAR(rect.top, 30.382666920827024, 1e-8) << c.direction;
    EXPECT_NEAR(rect.right, 966.5781479009149, 1e-8) << c.direction;
    EXPECT_NEAR(rect.bottom, 719.617333079173, 1e-8) << c.direction;
    // The box has whole-pixel edges, 33.42 becoming 33 and 966.58 becoming 967, which gives the
    // width 967 − 33 = 934.
    const imaging::Box box = keystone_crop_box(v);
    EXPECT_EQ(box, (imaging::Box{33, 30, 967, 720})) << c.direction;
    EXPECT_EQ(box.width(), 934);
    EXPECT_EQ(box.height(), 690);
  }
  // The first view's transform is the one of the reference homography.
  const Viewport v = make_viewport(worked_example("LR"), 3, 1000, 750, 1);
  const imaging::Projective first = view_transform(v, 0);
  const auto& m = first.matrix();
  EXPECT_NEAR(m[0][0], 1.1735218031285117, 1e-12);
  EXPECT_NEAR(m[1][0], 0.07130944413756383, 1e-12);
  // The perspective term, multiplied by x in the denominator. Corner (1000, 0) gets 1 + 0.19016
  // and lands at x = (1173.52 − 39.22) / 1.19016 = 953.07, the second corner of view0_trapezoid.
  // The value is small, hence the tighter tolerance.
  EXPECT_NEAR(m[2][0], 0.00019015851770016968, 1e-15);
}

TEST(Keystone, WholeCorrectionGivesTheCommonRectangle) {
  // Same geometry as the worked example, so each view must come out at the size of that crop box.
  const KeystoneResult result = correct_keystone(patterned_views(3, 1000, 750, imaging::Mode::L),
                                                 worked_example("LR"), PixelAspect{});
  ASSERT_EQ(result.views.size(), 3u);
  for (const auto& view : result.views) {
    EXPECT_EQ(view.width(), 934);
    EXPECT_EQ(view.height(), 690);
  }
  EXPECT_EQ(result.PAR, PixelAspect{});
}

TEST(Keystone, ZeroAmplitudeKeepsTheViews) {
  KeystoneSettings s = worked_example("LR");
  // With no amplitude each view's angle is 0 and the common rectangle is the whole frame, so the
  // pixels must come back bit for bit, alpha included.
  s.angamp = 0;
  for (const imaging::Mode mode : {imaging::Mode::L, imaging::Mode::RGB, imaging::Mode::RGBA}) {
    const imaging::Sequence views = patterned_views(3, 40, 30, mode);
    const KeystoneResult result = correct_keystone(views, s, PixelAspect{});
    ASSERT_EQ(result.views.size(), views.size());
    for (std::size_t k = 0; k < views.size(); ++k) EXPECT_EQ(result.views[k], views[k]) << imaging::mode_name(mode);
  }
}

TEST(Keystone, RectifyMatchesTheReferenceWarps) {
  // The keystone goldens warp one view at −10° with t = 0.5 (horizontal fitting, square pixels).
  const struct { const char* input; const char* expected; const char* fragile; } cases[] = {
      {"in_p00_edges_L_37x29.png", "exp_p00_keystone_t0.5_a-10_o1.png", "frag_p00_keystone_t0.5_a-10_o1.png"},
      {"in_p01_edges_RGB_64x48.png", "exp_p01_keystone_t0.5_a-10_o1.png", "frag_p01_keystone_t0.5_a-10_o1.png"},
      {"in_p02_edges_RGBA_37x29.png", "exp_p02_keystone_t0.5_a-10_o1.png", "frag_p02_keystone_t0.5_a-10_o1.png"},
  };
  const std::string dir = std::string(KORVANE_TEST_DIR) + "/golden/warp/";
  for (const auto& c : cases) {
    // The mode is read from the input's file name. The underscores on both sides keep "_L_" and
    // "_RGBA_" from matching an RGB name, which falls through to the last branch.
    const imaging::Mode mode = std::string(c.input).find("_L_") != std::string::npos     ? imaging::Mode::L
                               : std::string(c.input).find("_RGBA_") != std::string::npos ? imaging::Mode::RGBA
                                                                                         : imaging::Mode::RGB;
    const imaging::Image input = test_support::read_png(dir + c.input, mode);
    const imaging::Image expected = test_support::read_png(dir + c.expected, mode);
    const imaging::Image fragile = test_support::read_png(dir + c.fragile, mode);
    // Three views in direction LR put view 0 at −10°, the angle of the goldens; the size comes
    // from each input.
    const Viewport v = make_viewport(worked_example("LR"), 3, input.width(), input.height(), 1);
    const imaging::Image actual = rectify(input, view_transform(v, 0));
    ASSERT_EQ(actual.mode(), expected.mode());
    // Mismatches are counted and checked once per file, so a bad warp gives one failure instead of
    // one per pixel.
    int off = 0;
    // Exact, except ±1 where the reference value lies within 1e-4 of a level (fragile mask).
    for (int y = 0; y < input.height(); ++y)
      for (int x = 0; x < input.width(); ++x)
        for (int b = 0; b < input.bands(); ++b) {
          const int allowed = fragile.at(x, y, b) == 255 ? 1 : 0;
          if (std::abs(actual.at(x, y, b) - expected.at(x, y, b)) > allowed) ++off;
        }
    EXPECT_EQ(off, 0) << c.expected;
  }
}

TEST(Keystone, NonSquarePixelsAreSquaredAndRestored) {
  EXPECT_EQ(square_size(1000, 375, 2), std::make_pair(2000, 375));  // wider pixels: width grows
  // Below 1 the height grows instead, 750 / 0.5 = 1500, so squaring adds pixels in either case and
  // drops none.
  EXPECT_EQ(square_size(1000, 750, 0.5), std::make_pair(1000, 1500));
  EXPECT_EQ(square_size(640, 480, 1), std::make_pair(640, 480));
  // The width stays and the height is multiplied by the aspect, 375 · 2 = 750. The aspect then
  // follows from the sizes: (2000 / 375) · (750 / 2000) = 2.
  const RestoredAspect r = restored_aspect(2000, 375, 2);
  EXPECT_EQ(r.width, 2000);
  EXPECT_EQ(r.height, 750);
  EXPECT_DOUBLE_EQ(r.PAR, 2.0);
  // 333 × 0.5 = 166.5 rounds to 166 (ties to even), so the aspect moves a little.
  const RestoredAspect odd = restored_aspect(500, 333, 0.5);
  EXPECT_EQ(odd.height, 166);
  // This reduces to 166 / 333, about 0.4985 instead of 0.5.
  EXPECT_DOUBLE_EQ(odd.PAR, 500.0 / 333 * 166 / 500);

  KeystoneSettings s = worked_example("LR");
  s.angamp = 0;
  const KeystoneResult result =
      correct_keystone(patterned_views(2, 40, 15, imaging::Mode::RGB), s, PixelAspect::decimal(2));
  // 40 × 15 at aspect 2 is squared to 80 × 15, left whole by the zero amplitude, then restored to
  // a height of 15 · 2 = 30.
  EXPECT_EQ(result.views.front().width(), 80);
  EXPECT_EQ(result.views.front().height(), 30);
  EXPECT_EQ(result.PAR, PixelAspect::decimal(2.0));
}

TEST(Keystone, RefusesWhatTheModelCannotTake) {
  struct Case { const char* what; double cfl, angamp, film_width, film_height; KeystoneFitting fitting; };
  // Here t is film width / (2 · focal length): 100 / 20 = 5 and 72 / 36 = 2. The zero film height
  // row also switches to vertical fitting, which is where the height matters. In doubles sin 30°
  // can fall just under 0.5, so the horizon row needs a check with some margin below 1.
  const Case cases[] = {
      {"amplitude 90", 36, 90, 36, 24, KeystoneFitting::horizontal},
      {"amplitude above 90", 36, 120, 36, 24, KeystoneFitting::horizontal},
      {"zero film width", 36, 10, 0, 24, KeystoneFitting::horizontal},
      {"zero film height", 36, 10, 36, 0, KeystoneFitting::vertical},
      {"zero focal length", 0, 10, 36, 24, KeystoneFitting::horizontal},
      // t = 5: t·sin 30° = 2.5, the frame's edge is behind the outer cameras.
      {"field of view too wide", 10, 30, 100, 24, KeystoneFitting::horizontal},
      // t = 2: t·sin 30° is 1 up to rounding, the frame's edge at the horizon.
      {"edge at the horizon", 18, 30, 72, 24, KeystoneFitting::horizontal},
      // t = 1 near 90°: the outer views' trapezoids degenerate, nothing is shared.
      {"no common rectangle", 18, 89.95, 36, 24, KeystoneFitting::horizontal},
  };
  for (const Case& c : cases) {
    KeystoneSettings s;
    s.cfl = c.cfl;
    s.angamp = c.angamp;
    s.film_width = c.film_width;
    s.film_height = c.film_height;
    s.fitting = c.fitting;
    EXPECT_THROW(correct_keystone(patterned_views(3, 20, 15, imaging::Mode::L), s, PixelAspect{}), KeystoneError)
        << c.what;
  }
  // With a focal length of 18, t = 1 and t·sin 89.9° is about 0.9999985, still short of the
  // horizon. The refusal must therefore come from the missing common rectangle, which is why the
  // message is checked and not just the exception type.
  for (const double angamp : {89.9, 89.95}) {
    KeystoneSettings narrow = worked_example("LR");
    narrow.cfl = 18;
    narrow.angamp = angamp;
    try {
      (void)keystone_crop_box(make_viewport(narrow, 3, 1000, 750, 1));
      // FAIL returns from the test, so the second amplitude is not tried once the first was
      // accepted.
      FAIL() << angamp << " was accepted";
    } catch (const KeystoneError& e) {
      EXPECT_NE(std::string(e.what()).find("no rectangle in common"), std::string::npos) << e.what();
    }
  }
}
