// SPDX-License-Identifier: GPL-3.0-or-later
#include "lenticular/calibration/pitch_pattern.h"

#include <gtest/gtest.h>

#include "lenticular/calibration/pitch_annotation.h"
#include "lenticular/numbers.h"

using namespace lenticular;

namespace {

// Common starting point for the tests: 600 ppi at 40 lpi gives 15 printed pixels per lens. Fields
// not set here keep their defaults, and the fixed date keeps the header independent of the day.
PitchPatternSettings settings_600() {
  PitchPatternSettings s;
  s.ppi = 600;
  s.center_lpi = 40;
  s.patternw = 200;
  s.patternh = 100;
  s.date = "01/02/2026";
  return s;
}

// The CalibrationError a layout throws, as "title: text"; "no error" otherwise.
std::string error_of(const PitchPatternSettings& s) {
  // Only CalibrationError is turned into text; another exception type leaves the function and
  // fails the test.
  try {
    pitch_pattern_layout(s);
  } catch (const CalibrationError& e) {
    return e.title() + ": " + e.what();
  }
  return "no error";
}

}  // namespace

TEST(PitchPattern, LayoutAt600PpiAndPitch40) {
  const PitchPatternLayout l = pitch_pattern_layout(settings_600());
  EXPECT_EQ(l.cpw, 2);
  // 600 / 40 / 2 = 7.5 views, rounded to 8 and then made odd. A cell is 9 views of 2 pixels, 18 in
  // all.
  EXPECT_EQ(l.nim, 9);
  EXPECT_EQ(l.cell_size, 18);
  EXPECT_EQ(l.cs, 18);
  EXPECT_EQ(l.nsteps, 7);
  EXPECT_EQ(l.tpatw, 126);
  // The working density across: 18 pixels per cell × 40 cells per inch. It differs from the 600
  // ppi used for the rows.
  EXPECT_DOUBLE_EQ(l.gamma, 720);
  EXPECT_EQ(l.ruler_width, 144);
  EXPECT_EQ(l.label_font_size, 180);
  EXPECT_EQ(l.dash_period, 567);
  EXPECT_EQ(l.minor_tick, 113);
  EXPECT_EQ(l.division_tick, 170);
  EXPECT_EQ(l.headerhp, 118);
  EXPECT_EQ(l.header_font_size, 94);
  EXPECT_EQ(l.background_white, 4);
  EXPECT_EQ(l.cmh, 59);
  EXPECT_EQ(l.marginhp, 118);
  // 200 mm at 720 ppi is 5669 pixels, cut down to 314 whole cells of 18.
  EXPECT_EQ(l.pattern_widthp, 5652);
  EXPECT_EQ(l.scale.lsd, 2);
  EXPECT_EQ(l.scale.nticks, 5);
  EXPECT_TRUE(l.notes.empty());
  // Frame: what the margins leave, in whole cells; 90 mm high, 2126 rows made odd.
  EXPECT_EQ(l.n_cells * l.cell_size, l.pattern_widthp - l.margin_width);
  EXPECT_DOUBLE_EQ(l.framew, l.n_cells * 18 / 720.0 * 25.4);
  // The 100 mm height loses two 5 mm margins and the 5 mm header, 118 pixels each at 600 ppi.
  EXPECT_DOUBLE_EQ(l.frameh, 85);
  EXPECT_EQ(l.nph, 2008);
  // 85 mm gives 2008 rows; the next odd number has a middle row.
  EXPECT_EQ(l.view_height, 2009);
  EXPECT_EQ(l.npw, l.n_cells * 18);
  // One division is about 15 mm high: the top corners move by about W0 × span / (2 lpic).
  const double span = 0.1 / 15 * 85;
  // The top row is widened by the shift, which lowers its pitch by about 40 × shift / width. That
  // drop must be half the span, hence shift = width × span / 80, turned from mm into pixels at 720
  // ppi.
  EXPECT_NEAR(l.shift, l.framew * span / 80 / 25.4 * 720, 1.0);

  PitchPatternSettings low = settings_600();
  low.contrast = PitchContrast::low;
  low.theme = PitchTheme::dark;
  EXPECT_EQ(pitch_pattern_layout(low).cpw, 2);  // low contrast narrows only the bright theme
  low.theme = PitchTheme::bright;
  // Half the density with one pixel per view instead of two gives the same 7.5 as above.
  low.ppi = 300;
  EXPECT_EQ(pitch_pattern_layout(low).cpw, 1);
  EXPECT_EQ(pitch_pattern_layout(low).nim, 9);  // 300 / 40 = 7.5 → 8 → 9
}

TEST(PitchPattern, ChecksAndNotes) {
  struct Case {
    double ppi, patternw, patternh, scale;
    std::string error;
  };
  const Case cases[] = {
      {100, 200, 100, 0.1, "Error: Printing density must be at least 161 ppi"},
      {120, 200, 100, 0.1, "no error"},  // 1.5 rounds to 2 views
      {600, 200, 100, 0.0009, "Error: Scale is too small"},
      {600, 200, 100, 0, "Error: Scale is too small"},
      {600, 200, 100, 1, "Error: Scale is too big"},
      {600, 200, 100, 0.01, "no error"},
      // The form allows 0.001, but over 85 mm its warp moves the corners by 0.3 pixels.
      {600, 200, 100, 0.001, "Error: Scale is too small"},
      {0, 200, 100, 0.1, "Input error: Printing density must be a positive number, not 0.0"},
      {1e6, 200, 100, 0.1, "Input error: Calibration pattern would be "},
  };
  for (const Case& c : cases) {
    PitchPatternSettings s = settings_600();
    s.ppi = c.ppi;
    s.patternw = c.patternw;
    s.patternh = c.patternh;
    s.scale = c.scale;
    // Only the start of the message is compared, so a row may leave out the end, as the 1e6 row
    // does with the size.
    EXPECT_EQ(error_of(s).substr(0, c.error.size()), c.error) << c.ppi << " " << c.scale;
  }

  // Too narrow and too low: enlarged to three times the margins, with the notes.
  PitchPatternSettings small = settings_600();
  small.patternw = 40;
  small.patternh = 12;
  const PitchPatternLayout l = pitch_pattern_layout(small);
  ASSERT_EQ(l.notes.size(), 2u);
  EXPECT_EQ(l.notes[0].title, "Note");
  // The note rounds the margin to whole mm before tripling it, while the pixel width below is
  // exactly three margins.
  const double margin_mm = round_half_even(l.margin_width / 600.0 * 25.4);
  EXPECT_EQ(l.notes[0].text,
            "Pattern width too small. Increasing to " + format_decimal(3 * margin_mm) + " mm.");
  EXPECT_EQ(l.notes[1], (ToolMessage{"Note", "Pattern height too small. Increasing to 45.0 mm."}));
  EXPECT_EQ(l.pattern_widthp, 3 * l.margin_width);
  // The 45 mm is three times the 15 mm taken by margins and header, which leaves 30 mm for the
  // frame.
  EXPECT_DOUBLE_EQ(l.frameh, 30);
}

TEST(PitchPattern, WarpCornersAndHeader) {
  // Only these three fields are filled in; the corners are worked out from them without a full
  // layout.
  PitchPatternLayout l;
  l.npw = 1000;
  l.nph = 500;
  l.shift = 40;
  // Centre mode splits the shift over both sides: 0.5 - 20 = -19.5 and 1000.5 + 20 = 1020.5 make
  // one edge 1040 wide, and the opposite signs make the other 960.
  const WarpCorners centre = pitch_warp_corners(l, PitchMode::center);
  EXPECT_DOUBLE_EQ(centre.out_x[0], -19.5);
  EXPECT_DOUBLE_EQ(centre.out_x[1], 1020.5);
  EXPECT_DOUBLE_EQ(centre.out_x[2], 20.5);
  EXPECT_DOUBLE_EQ(centre.out_x[3], 980.5);
  EXPECT_DOUBLE_EQ(centre.out_y[3], 499.5);
  EXPECT_DOUBLE_EQ(centre.in_x[1], 1000.5);
  // Edge mode holds the left side at 0.5 and moves the right side by the whole shift, so both
  // widths match centre mode.
  const WarpCorners edge = pitch_warp_corners(l, PitchMode::edge);
  EXPECT_DOUBLE_EQ(edge.out_x[0], 0.5);
  EXPECT_DOUBLE_EQ(edge.out_x[1], 1040.5);
  EXPECT_DOUBLE_EQ(edge.out_x[2], 0.5);
  EXPECT_DOUBLE_EQ(edge.out_x[3], 960.5);

  EXPECT_EQ(pitch_header_text("01/02/2026", 600, "lens A"),
            " 01/02/2026, printing density: 600.0ppi, lens A");
  EXPECT_EQ(pitch_header_text("01/02/2026", 600, ""), " 01/02/2026, printing density: 600.0");
  // Each period starts with floor(567 / 2) = 283 white columns, 0 to 282, and the rest is black.
  // The third period starts at 1134 and is cut off by the width.
  const imaging::Image line = division_line(1200, 567);
  EXPECT_EQ(line.at(0, 0), 255);
  EXPECT_EQ(line.at(282, 3), 255);
  EXPECT_EQ(line.at(283, 0), 0);
  EXPECT_EQ(line.at(567, 0), 255);
  EXPECT_EQ(line.at(1134, 0), 255);  // floor(1200 / 567) + 1 = 3 dashes
}

TEST(PitchPattern, WholePatternAt600Ppi) {
  const PitchPattern p = make_pitch_pattern(settings_600());
  const PitchPatternLayout l = pitch_pattern_layout(settings_600());
  // 720 → 600 pixels per inch: the width shrinks by 5/6 and the realised pitch stays 40.
  EXPECT_EQ(p.hppi, 600);
  // Rows are laid out at 600 ppi from the start, so the height must match exactly: 2008 + 118 + 2
  // × 118 = 2362.
  EXPECT_EQ(p.vppi, 600);
  EXPECT_NEAR(p.lpic, 40, 0.01);
  // 18 pixels × 600 / 720 = 15 per cell, and 600 / 15 gives back 40 lpi. The tolerance allows for
  // a width in whole pixels.
  EXPECT_NEAR(p.cs, 15, 0.01);
  EXPECT_EQ(p.image.height(), l.nph + l.headerhp + 2 * l.marginhp);
  EXPECT_NEAR(p.image.width(), p.ncells * 15, 2);
  EXPECT_EQ(p.title, "calibration pattern");
}
