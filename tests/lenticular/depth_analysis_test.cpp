// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>

#include "lenticular/numbers.h"
#include "lenticular/picture/picture.h"
#include "lenticular/seqedit/depth_analysis.h"
#include "lenticular/settings/form_model.h"

using namespace lenticular;

// Checks how a parallax in pixels becomes a depth in millimetres, a colour and a required sequence
// length. The fixed quantities come first from depth_quantities, and depth_reading then applies
// them to each parallax. The last test feeds the same calculation from a form filled in inches.
TEST(DepthAnalysis, WorkedExample) {
  // lpi 40, fitted width 200 mm, first view 1000 pixels, 30 degrees, Nr 12.
  const DepthQuantities q = depth_quantities(200, 40, 30, 12, 1000);
  EXPECT_DOUBLE_EQ(q.p, 0.635);
  EXPECT_EQ(round_half_even(q.Rp, 4), 0.5359);
  EXPECT_EQ(round_half_even(q.limit, 2), 14.22);
  EXPECT_DOUBLE_EQ(q.pix2mm, 0.2);
  struct Case {
    long long parallax;
    const char* deviation;
    const char* colour;
    const char* required;
  };
  // Depth is parallax · pix2mm / Rp, rounded: 38 pixels are 7.6 mm, and 7.6 / 0.5359 = 14.18 gives
  // 14. The required length uses that rounded depth without its sign and is truncated: 14 · 0.5359
  // / 0.635 = 11.8 gives 11. At 39 pixels the depth rounds to 15, above the limit of 14.22.
  const Case cases[] = {
      {30, "Deviation from picture plane: 11.0 mm", "darkolivegreen1", "Required length for smoothness: 9"},
      {50, "Deviation from picture plane: 19.0 mm", "firebrick1", "Required length for smoothness: 16"},
      {-50, "Deviation from picture plane: -19.0 mm", "firebrick1", "Required length for smoothness: 16"},
      {0, "Deviation from picture plane: 0.0 mm", "darkolivegreen1", "Required length for smoothness: 0"},
      {-1, "Deviation from picture plane: -0.0 mm", "darkolivegreen1", "Required length for smoothness: 0"},
      {38, "Deviation from picture plane: 14.0 mm", "darkolivegreen1", "Required length for smoothness: 11"},
      {39, "Deviation from picture plane: 15.0 mm", "firebrick1", "Required length for smoothness: 12"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.parallax);
    const DepthReading r = depth_reading(q, c.parallax);
    EXPECT_EQ(r.deviation_text(), c.deviation);
    EXPECT_STREQ(r.colour(), c.colour);
    EXPECT_EQ(r.required_text(), c.required);
  }
  // Negative zero compares equal to zero, so only the sign bit shows that the direction of a tiny
  // parallax is kept.
  EXPECT_TRUE(std::signbit(depth_reading(q, -1).d));
}

TEST(DepthAnalysis, DepthAtTheLimitIsGreen) {
  // A rounded depth equal to the limit is within it; only one above turns red.
  DepthQuantities q;
  // With Rp equal to pix2mm one pixel of parallax is 1 mm of depth, so 12 lands on the limit
  // itself.
  q.p = 0.635;
  q.Rp = 0.635;
  q.limit = 12;
  q.pix2mm = 0.635;
  EXPECT_FALSE(depth_reading(q, 12).beyond);
  EXPECT_TRUE(depth_reading(q, 13).beyond);
}

TEST(DepthAnalysis, FittedWidthAndInchForm) {
  // Fit to vertical: the width pix2mm uses is the fitted one, not the typed one.
  FormModel form(depth_table("", true));
  form.fill_defaults();
  for (const auto& [key, text] : std::vector<std::pair<std::string, std::string>>{
           {"pictw", "10"}, {"picth", "4"}, {"Nr", "12"}, {"viewing_angle", "30"}, {"lpi", "40"}})
    form.set_entry(key, text);
  form.select("Fitting", "fitv");
  ASSERT_TRUE(form.get_settings().ok());
  const DepthSettings s = depth_settings(form.settings_converted());
  EXPECT_EQ(s.pictw, 254);
  EXPECT_EQ(s.Nr, 12);
  // The typed width of 10 inches arrives as 254 mm, but fitting to the height replaces it. Using
  // 254 for the next step would give 0.254 mm per pixel instead of 0.2032.
  const Picture picture = define_picture_no_ui({}, s.pictw, s.picth, s.lpi, s.fitting, 1000, 500);
  EXPECT_EQ(*picture.width, 203.2);  // 101.6 mm high at aspect 2
  EXPECT_DOUBLE_EQ(depth_quantities(*picture.width, s.lpi, s.viewing_angle, s.Nr, 1000).pix2mm, 0.2032);
  form.set_entry("viewing_angle", "181");
  EXPECT_FALSE(form.get_settings().ok());
}
