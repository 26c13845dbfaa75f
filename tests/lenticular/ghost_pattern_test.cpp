// SPDX-License-Identifier: GPL-3.0-or-later
#include "lenticular/calibration/ghost_pattern.h"

#include <gtest/gtest.h>

#include "lenticular/calibration/deghost_matrix.h"
#include "lenticular/interlace/interlace_form.h"

using namespace lenticular;

namespace {

// Checks the de-ghost test pattern from its settings to its finished views. The layout step turns
// the settings into g values and pixel sizes, the base views draw one disc per view from that
// layout, the level search picks a black and white pair for a given g, and make_deghost_pattern
// combines these into corrected rows and a hand-over for the interlace tool. Tests build their
// settings through the helper here and then change single fields, so its fixed 720, 80 and 40
// stand behind the pixel numbers expected below.
GhostPatternSettings settings_for(double gmin, double dg, int nsp, int nim = 2) {
  GhostPatternSettings s;
  s.hppi = 720;
  s.vppi = 80;
  s.lpic = 40;
  s.gmin = gmin;
  s.dg = dg;
  s.nsp = nsp;
  s.nim = nim;
  return s;
}

}  // namespace

TEST(GhostPattern, RowsAndTheirLabels) {
  struct Case {
    double gmin, dg;
    int nsp;
    std::vector<double> g;
    std::string warning;
  };
  // The limit of 0.2 is inclusive: from 0.05 in steps of 0.05 the fourth value is 0.2 and stays,
  // while from 0 in steps of 0.03 the eighth would be 0.21 and is dropped.
  const Case cases[] = {
      {0, 0.03, 7, {0, 0.03, 0.06, 0.09, 0.12, 0.15, 0.18}, ""},
      {0,
       0.03,
       9,
       {0, 0.03, 0.06, 0.09, 0.12, 0.15, 0.18},
       "Number of g values reduced to 7 in order not to exceed the maximum g value of 0.2"},
      {0.05,
       0.05,
       10,
       {0.05, 0.1, 0.15, 0.2},
       "Number of g values reduced to 4 in order not to exceed the maximum g value of 0.2"},
      {0.2,
       0.03,
       7,
       {0.2},
       "Number of g values reduced to 1 in order not to exceed the maximum g value of 0.2"},
  };
  for (const Case& c : cases) {
    const GhostPatternLayout layout = ghost_pattern_layout(settings_for(c.gmin, c.dg, c.nsp));
    // Vector equality compares the doubles exactly, so a value carrying rounding error, such as 3
    // * 0.05 landing just beside 0.15, would fail here.
    EXPECT_EQ(layout.g_values, c.g) << c.gmin << " " << c.dg << " " << c.nsp;
    // The layout reports the reduced row count, not the one asked for: 9 requested rows come back
    // as 7.
    EXPECT_EQ(layout.nsp, static_cast<int>(c.g.size()));
    if (c.warning.empty()) {
      EXPECT_TRUE(layout.messages.empty());
    } else {
      ASSERT_EQ(layout.messages.size(), 1u);
      EXPECT_EQ(layout.messages[0], (ToolMessage{"Warning", c.warning}));
    }
  }
}

TEST(GhostPattern, GeometryAt40LpiAnd80Ppi) {
  const GhostPatternSettings s = settings_for(0, 0.03, 7);
  const GhostPatternLayout layout = ghost_pattern_layout(s);
  // These numbers hang together: 50 at 40 per inch is 1.25 inches, or 31.75 mm, which at 80 ppi
  // gives 100 pixel rows. Two views side by side double that to 63.5 mm and 200 pixels.
  EXPECT_EQ(layout.nol, 50);
  EXPECT_DOUBLE_EQ(layout.seqh, 31.75);
  EXPECT_DOUBLE_EQ(layout.seqw, 63.5);
  EXPECT_DOUBLE_EQ(layout.seqh * layout.nsp, 222.25);
  EXPECT_EQ(layout.seqhp, 100);
  EXPECT_EQ(layout.gap, 3);
  EXPECT_EQ(layout.font_size, 25);

  // Disc of radius 12.5 around (50, 50), strictly inside: 489 pixels, in cell i of view i.
  const imaging::Sequence base = ghost_base_views(s, layout);
  ASSERT_EQ(base.size(), 2u);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(base[i].width(), 200);
    EXPECT_EQ(base[i].height(), 100);
    int dark = 0;
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 200; ++x)
        if (base[i].at(x, y) == 0) {
          ++dark;
          // Integer division maps a column to its 100-pixel cell, so a dark pixel of view 1 left
          // of column 100 fails.
          EXPECT_EQ(x / 100, i);
        }
    EXPECT_EQ(dark, 489);
  }
  EXPECT_EQ(base[0].at(50, 50), 0);
  EXPECT_EQ(base[0].at(50, 37), 255);  // 13 from the centre: outside
  EXPECT_EQ(base[0].at(50, 38), 0);    // 12 from the centre: inside

  // The interlace tool reads the hand-over as it reads its own form.
  const GhostPattern pattern = make_deghost_pattern(s);
  // The height handed over is 7 * 31.75 = 222.25 mm; the 3-pixel gaps between rows are not counted
  // in it.
  EXPECT_EQ(interlace_print_settings(pattern.handover, imaging::Filter::Lanczos),
            (InterlacePrintSettings{720, 40, 63.5, 222.25, 5, Direction::LR, TargetPosition::Ext,
                                    imaging::Filter::Lanczos}));
  EXPECT_EQ(pattern.handover.text("title"), "ghost pattern");
  EXPECT_EQ(pattern.handover.number("vppi"), 80);
}

TEST(GhostPattern, LevelSearch) {
  struct Case {
    int nim;
    double g;
    GhostPatternType type;
    GhostLevels levels;
  };
  // With g = 0 there is nothing to correct and the full range 0 to 255 remains; a larger g narrows
  // the pair. The last case finds no pair free of clipping, so its flag is false and the levels
  // are the last ones tried.
  const Case cases[] = {
      {2, 0.0, GhostPatternType::BOW, {0, 255, true}},   {2, 0.18, GhostPatternType::BOW, {50, 210, true}},
      {2, 0.06, GhostPatternType::WOB, {52, 242, true}}, {3, 0.06, GhostPatternType::BOW, {50, 241, true}},
      {3, 0.06, GhostPatternType::WOB, {52, 229, true}}, {3, 0.12, GhostPatternType::BOW, {54, 201, false}},
  };
  for (const Case& c : cases) {
    // The base views depend on the number of views and the type, so layout and views are built
    // anew for each case.
    GhostPatternSettings s = settings_for(0, 0.03, 7, c.nim);
    s.type = c.type;
    const GhostPatternLayout layout = ghost_pattern_layout(s);
    EXPECT_EQ(ghost_levels(ghost_base_views(s, layout), c.g), c.levels) << c.nim << " views, g " << c.g;
  }
}

TEST(GhostPattern, CorrectedRowsAndBlackRowsWhenClipping) {
  // Defaults with two views: levels (50, 210); the row for g = 0 is the base pattern only
  // level-mapped (white 210, disc 50); rows are 100 high with 3 black rows between them.
  const GhostPattern p = make_deghost_pattern(settings_for(0, 0.03, 7));
  EXPECT_EQ(p.levels, (GhostLevels{50, 210, true}));
  EXPECT_TRUE(p.messages.empty());
  ASSERT_EQ(p.views.size(), 2u);
  EXPECT_EQ(p.views[0].width(), 200);
  // 7 rows of 100 and 6 gaps of 3 make 718; there is no gap after the last row.
  EXPECT_EQ(p.views[0].height(), 718);
  EXPECT_EQ(p.black_rows, std::vector<bool>(7, false));
  EXPECT_EQ(p.views[0].at(150, 99), 210);
  EXPECT_EQ(p.views[0].at(50, 50), 50);
  EXPECT_EQ(p.views[1].at(150, 50), 50);
  EXPECT_EQ(p.views[0].at(150, 101), 0);  // the gap
  // Row 6 (g = 0.18) is corrected: the background stays at the white level, the disc goes
  // darker than the black level, and the other view's cell shows the counter-ghost.
  const int top6 = 6 * 103;
  // Row 6 starts at 6 * (100 + 3) = 618, so this probes row 717, the last of the image.
  EXPECT_EQ(p.views[0].at(150, top6 + 99), 210);
  EXPECT_LT(p.views[0].at(50, top6 + 50), 50);
  EXPECT_GT(p.views[1].at(50, top6 + 50), 210);

  // Three views with g up to 0.18 cannot avoid clipping: the error, and the rows that
  // clip with the last pair tried stay black.
  const GhostPattern q = make_deghost_pattern(settings_for(0, 0.03, 7, 3));
  ASSERT_EQ(q.messages.size(), 1u);
  EXPECT_EQ(q.messages[0], (ToolMessage{"Processing error", "g value is too high"}));
  EXPECT_EQ(q.levels, (GhostLevels{54, 201, false}));
  // The row for g = 0 needs no correction and cannot clip, so it survives even when the search
  // fails.
  EXPECT_FALSE(q.black_rows.front());
  EXPECT_TRUE(q.black_rows.back());
  EXPECT_EQ(q.views[0].at(150, top6 + 99), 0);
}

TEST(GhostPattern, RejectsSettingsThatMakeNoPattern) {
  // Returns a plain text when nothing is thrown, so wrongly accepted settings show up as a
  // readable mismatch. An exception of another type is not caught and fails the test.
  const auto title_of = [](const GhostPatternSettings& s) {
    try {
      ghost_pattern_layout(s);
    } catch (const CalibrationError& e) {
      return e.title() + ": " + e.what();
    }
    return std::string("no error");
  };
  EXPECT_EQ(title_of(settings_for(0.25, 0.03, 7)),
            "Input error: Minimum g value must not exceed the maximum g value of 0.2");
  GhostPatternSettings zero_pitch = settings_for(0, 0.03, 7);
  zero_pitch.lpic = 0;
  EXPECT_EQ(title_of(zero_pitch), "Input error: Measured pitch must be a positive number, not 0.0");
  // The refusal comes from the layout call alone, before base views of that size are drawn.
  GhostPatternSettings huge = settings_for(0, 0.03, 7, 50);
  huge.vppi = 1e5;
  // Compares just the 36 characters of the fixed opening, leaving the rest of the message free to
  // change.
  EXPECT_EQ(title_of(huge).substr(0, 36), "Input error: De-ghost pattern would ");
  EXPECT_EQ(title_of(settings_for(0, 0, 7)), "Input error: g increment must be a positive number, not 0.0");
}
