// SPDX-License-Identifier: GPL-3.0-or-later
// The interlace engine: canvas geometry, background, column interlacing, targets, view
// placement and the centred calibration, with the worked figures of the print layouts.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "imaging/errors.h"
#include "imaging/ops/ops.h"
#include "imaging/parallel.h"
#include "lenticular/interlace/calim_centered.h"
#include "lenticular/interlace/column_interlace.h"
#include "lenticular/interlace/interlace.h"
#include "lenticular/interlace/interlace_detail.h"
#include "lenticular/interlace/seqp.h"
#include "lenticular/interlace/target.h"
#include "lenticular/numbers.h"

namespace {

using imaging::Image;
using imaging::Mode;
using imaging::Sequence;
using lenticular::Interlace;
using lenticular::InterlaceSettings;
using lenticular::TargetPosition;

/// nim grey views, view j filled with sample 10 + j (so every view is told apart).
Sequence flat_views(int nim, int width, int height) {
  Sequence views;
  // Samples from 10 upwards never meet the 0 and 255 of the background, so one pixel tells whether
  // a view was written there and which one; twelve views give 10 to 21.
  for (int j = 0; j < nim; ++j) views.emplace_back(width, height, Mode::L, imaging::Colour{std::uint8_t(10 + j), 0, 0, 255});
  return views;
}

/// Samples of one row of a grey image.
std::vector<int> row_of(const Image& image, int y) {
  std::vector<int> row;
  for (int x = 0; x < image.width(); ++x) row.push_back(image.at(x, y));
  return row;
}

// Expected figures for one layout. They depend on each other: canvas_width is canvas_ncells × cs,
// and canvas_height is fhp plus two margins, so a changed setting usually moves several columns of
// the table.
struct LayoutCase {
  const char* name;
  InterlaceSettings settings;
  int nim;
  int nsteps;
  int cpw, cs, frame_ncells, fhp, marginhp, canvas_ncells, canvas_width, canvas_height;
  // Width after calibration. It is even in each row because the two halves of the canvas are
  // scaled separately and alike.
  int calibrated_width;
  const char* calibrated_cs;   // format_decimal, or rounded where the figure is given rounded
  const char* realised_pitch;
  int pitch_decimals;          // -1: shortest form
};

// First row, traced: 720 / 40 = 18 pixels per lens, shared by 12 views, is 1.5, so cpw 2 and cs
// 24. 100 mm at 40 lpi is 157.48 lenses, so 157 cells. Ext adds a target of 9 cells on both sides:
// 157 + 18 = 175 cells, or 4200 pixels. Ec adds 9 cells once (166) and Int none. Calibration by 18
// / 24 gives 3150.
const LayoutCase layout_cases[] = {
    {"ext_720_40_12views", {720, 300, 40, 100, 80, 5, TargetPosition::Ext}, 12, 9,
     2, 24, 157, 945, 59, 175, 4200, 1063, 3150, "18.0", "40.0", -1},
    {"ext_300_40_4views", {300, 300, 40, 50, 40, 5, TargetPosition::Ext}, 4, 7,
     2, 8, 79, 472, 59, 93, 744, 590, 698, "7.51", "39.97", 2},
    {"ext_720_40.12_12views", {720, 300, 40.12, 100, 80, 5, TargetPosition::Ext}, 12, 9,
     1, 12, 158, 945, 59, 176, 2112, 1063, 3158, "17.95", "40.11", 2},
    {"density_below_half_a_column", {100, 300, 40, 100, 80, 0, TargetPosition::Int}, 12, 7,
     1, 12, 157, 945, 0, 157, 1884, 945, 392, "2.5", "40.1", 1},
    {"ec_adds_one_target", {720, 300, 40, 100, 80, 5, TargetPosition::Ec}, 12, 9,
     2, 24, 157, 945, 59, 166, 3984, 1063, 2988, "18.0", "40.0", -1},
};

// GoogleTest finds this overload by argument-dependent lookup, so a failing case is reported by
// its name and not as a dump of its bytes.
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

class Layout : public ::testing::TestWithParam<LayoutCase> {};

// The checks before calibrate() see whole-pixel cells, those after it see the fractional ones. The
// order matters because calibrate() changes im and cs in place: in the first case cs goes from 24
// to 18.0.
TEST_P(Layout, GeometryAndCalibrationReproduceTheWorkedFigures) {
  const LayoutCase& c = GetParam();
  Interlace inter(c.settings, c.nim, Mode::L, c.nsteps);
  EXPECT_EQ(inter.cpw, c.cpw);
  EXPECT_EQ(inter.cs, c.cs);
  EXPECT_EQ(inter.tpatw, c.nsteps * c.cs);
  EXPECT_EQ(inter.frame_ncells, c.frame_ncells);
  // The count of view cells stays 0 until views are interlaced, which this test never does.
  EXPECT_EQ(inter.int_ncells, 0);
  EXPECT_EQ(inter.fhp, c.fhp);
  EXPECT_EQ(inter.marginhp, c.marginhp);
  EXPECT_EQ(inter.canvas_heightp, c.canvas_height);
  EXPECT_EQ(inter.canvas_ncells, c.canvas_ncells);
  EXPECT_EQ(inter.im.width(), c.canvas_width);
  EXPECT_EQ(inter.im.height(), c.canvas_height);

  inter.calibrate(c.settings.lpi, c.settings.hppi);
  EXPECT_EQ(inter.im.width(), c.calibrated_width);
  EXPECT_EQ(inter.im.width() % 2, 0);
  EXPECT_EQ(inter.im.height(), c.canvas_height);
  // A negative pitch_decimals compares the shortest decimal form; otherwise the value is first
  // rounded as the worked figure is, so 7.505… is compared as 7.51.
  auto shown = [&](double x) {
    return c.pitch_decimals < 0 ? lenticular::format_decimal(x)
                                : lenticular::format_decimal(lenticular::round_half_even(x, c.pitch_decimals));
  };
  EXPECT_EQ(shown(inter.cs), c.calibrated_cs);
  EXPECT_EQ(shown(inter.lpic), c.realised_pitch);
  // The realised pitch is exactly the one the calibrated cells give.
  EXPECT_DOUBLE_EQ(inter.lpic * inter.cs, c.settings.hppi);
}

INSTANTIATE_TEST_SUITE_P(Interlace, Layout, ::testing::ValuesIn(layout_cases),
                         [](const ::testing::TestParamInfo<LayoutCase>& param_info) {
                           std::string name = param_info.param.name;
                           // GoogleTest accepts only letters, digits and underscores in
                           // parameterised test names, hence the dots in a pitch such as 40.12 are
                           // replaced. Case names must still differ afterwards, since duplicates
                           // are refused.
                           std::replace(name.begin(), name.end(), '.', '_');
                           return name;
                         });

TEST(Interlace, CalibrationFactorOf720At40_12WithTwelveViews) {
  Interlace inter({720, 300, 40.12, 100, 80, 5, TargetPosition::Ext}, 12, Mode::L, 9);
  // The lens pitch comes first here, whereas the settings list starts with the printing density.
  // Both are plain numbers, so swapping them would compile.
  inter.calibrate(40.12, 720);
  // 720 / 40.12 / 12 = 1.4955, realised as 3159 / 2112 on this canvas.
  EXPECT_EQ(lenticular::format_decimal(lenticular::round_half_even(inter.cs / 12, 4)), "1.4957");
}

TEST(Seqp, BackgroundPatternsForBothGeometries) {
  struct Row { int nim; const char* center; const char* edge; };
  // Edge makes the first half of the views black, the odd one included: five views give BBBWW.
  // Center puts black between equal white flanks, which leaves no black at all for two views.
  const Row rows[] = {{2, "WW", "BW"},           {3, "WBW", "BBW"},         {4, "WBBW", "BBWW"},
                      {5, "WBBBW", "BBBWW"},     {6, "WWBBWW", "BBBWWW"},   {7, "WWBBBWW", "BBBBWWW"},
                      {8, "WWBBBBWW", "BBBBWWWW"}, {10, "WWWBBBBWWW", "BBBBBWWWWW"}};
  for (const Row& row : rows) {
    for (const auto geo : {lenticular::SeqpGeometry::Center, lenticular::SeqpGeometry::Edge}) {
      const auto views = lenticular::seqp(Mode::RGB, geo, row.nim, 3, 2);
      std::string pattern;
      for (const Image& view : views.im) {
        ASSERT_EQ(view.width(), 3);
        ASSERT_EQ(view.height(), 2);
        // One sample stands for the view: green in the bottom right pixel. A value other than 0 or
        // 255 becomes '?', so it fails the comparison and shows in the message.
        pattern += view.at(2, 1, 1) == 0 ? 'B' : view.at(2, 1, 1) == 255 ? 'W' : '?';
      }
      EXPECT_EQ(pattern, geo == lenticular::SeqpGeometry::Center ? row.center : row.edge) << row.nim << " views";
    }
  }
}

TEST(Interlace, BackgroundFillsTheCanvasWithTheViewPattern) {
  // Two views use the edge geometry (view 0 black), six the centre one (WWBBWW).
  struct Case { int nim; std::string pattern; };
  for (const Case& c : {Case{2, "BW"}, Case{6, "WWBBWW"}, Case{3, "WBW"}}) {
    Interlace inter({100, 100, 40, 12, 10, 2, TargetPosition::Int}, c.nim, Mode::RGBA, 7);
    // The pattern is looked up with x % nim, which holds only while a view column is one pixel
    // wide. At 100 / 40 = 2.5 pixels per lens, two views get 1.25, rounded to 1, and six get 0.42,
    // raised to 1.
    ASSERT_EQ(inter.cpw, 1);
    // The first and last rows lie in the margins and the middle one in the frame, so both parts
    // are covered.
    for (int y : {0, inter.im.height() / 2, inter.im.height() - 1})
      for (int x = 0; x < inter.im.width(); ++x) {
        const std::uint8_t expected = c.pattern[static_cast<std::size_t>(x % c.nim)] == 'B' ? 0 : 255;
        ASSERT_EQ(inter.im.at(x, y, 0), expected) << c.nim << " views, pixel " << x << "," << y;
        ASSERT_EQ(inter.im.at(x, y, 3), 255) << "background must be opaque";
      }
  }
}

TEST(ColumnInterlace, ViewZeroIsTheLeftmostColumnOfEveryCell) {
  Sequence views;
  for (int j = 0; j < 3; ++j) {
    Image view(2, 2, Mode::L);
    // Each sample spells out its origin: hundreds for the view, tens for the source column, units
    // for the row.
    for (int y = 0; y < 2; ++y)
      for (int i = 0; i < 2; ++i) view.at(i, y) = static_cast<std::uint8_t>(100 * j + 10 * i + y);
    views.push_back(std::move(view));
  }
  const Image out = lenticular::interlace(views, 2);
  ASSERT_EQ(out.width(), 12);
  ASSERT_EQ(out.height(), 2);
  // Source column 0 of all three views forms the first cell and column 1 the second. Within a cell
  // the views follow in stored order, two pixels each, so 2 columns × 3 views × 2 pixels make 12.
  EXPECT_EQ(row_of(out, 0), (std::vector<int>{0, 0, 100, 100, 200, 200, 10, 10, 110, 110, 210, 210}));
  EXPECT_EQ(row_of(out, 1), (std::vector<int>{1, 1, 101, 101, 201, 201, 11, 11, 111, 111, 211, 211}));
}

TEST(ColumnInterlace, ClipsAtEveryCanvasEdge) {
  Sequence views;
  for (int j = 0; j < 2; ++j) {
    Image view(2, 3, Mode::L);
    // The added 1 keeps view samples above 0, the value of the blank canvas, so an unwritten pixel
    // cannot pass for a written one.
    for (int y = 0; y < 3; ++y)
      for (int i = 0; i < 2; ++i) view.at(i, y) = static_cast<std::uint8_t>(100 * j + 10 * i + y + 1);
    views.push_back(std::move(view));
  }
  Image canvas(5, 2, Mode::L);
  // Column c covers [-1 + 2c, 1 + 2c); source row 0 lies above the canvas.
  lenticular::interlace(canvas, views, 2, -1, -1);
  // Unclipped, the row would be 2 2 102 102 12 12 112 112 from x = -1. The first 2 falls off on
  // the left, and both pixels of 112 fall off on the right.
  EXPECT_EQ(row_of(canvas, 0), (std::vector<int>{2, 102, 102, 12, 12}));
  EXPECT_EQ(row_of(canvas, 1), (std::vector<int>{3, 103, 103, 13, 13}));

  Image far(4, 2, Mode::L);
  lenticular::interlace(far, views, 2, 10, 5);  // entirely outside: nothing written
  EXPECT_EQ(row_of(far, 0), (std::vector<int>{0, 0, 0, 0}));
}

TEST(ColumnInterlace, RefusesViewsThatDoNotFitTogether) {
  Sequence views = flat_views(2, 4, 4);
  views.emplace_back(5, 4, Mode::L);
  EXPECT_THROW(lenticular::interlace(views, 1), imaging::ImageError);
  // The canvas is wide and high enough for the 8 × 4 result, so its mode is the sole mismatch.
  Image rgb_canvas(40, 4, Mode::RGB);
  EXPECT_THROW(lenticular::interlace(rgb_canvas, flat_views(2, 4, 4), 1, 0, 0), imaging::ImageError);
  EXPECT_THROW(lenticular::interlace(Sequence{}, 1), imaging::ImageError);
  EXPECT_THROW(lenticular::interlace(flat_views(2, 4, 4), 0), imaging::ImageError);
}

TEST(Target, StepAsFractionUpToTenths) {
  struct Row { double d; lenticular::Fraction f; };
  // Denominators stop at 10. 0.15 becomes 1/7, which is nearer than 1/6. In decimals 0.95 is as
  // far from 9/10 as from 1/1, and 1.05 as far from 11/10; the table wants 1/1 for both. 0.07
  // becomes 1/10, not zero.
  const Row rows[] = {{1, {1, 1}},     {0.5, {1, 2}},   {0.33, {1, 3}}, {1.5, {3, 2}},
                      {0.25, {1, 4}},  {0.15, {1, 7}},  {0.66, {2, 3}}, {2.0, {2, 1}},
                      {0.125, {1, 8}}, {0.95, {1, 1}},  {1.05, {1, 1}}, {0.07, {1, 10}}};
  for (const Row& row : rows) EXPECT_EQ(lenticular::nearest_fraction(row.d, 10), row.f) << row.d;
  EXPECT_THROW(lenticular::nearest_fraction(0, 10), std::invalid_argument);
}

TEST(Target, WorkedTargetOf720At40WithTwelveViews) {
  Interlace inter({720, 300, 40, 100, 80, 5, TargetPosition::Ext}, 12, Mode::L, 9);
  const lenticular::Target t = lenticular::target(inter, 9, 1, 1);
  // 9 cells of 9 view columns of 2 pixels = 162 pixels, calibrated to cells of 24.
  EXPECT_EQ(t.image.width(), 216);
  EXPECT_EQ(t.image.height(), 1063);
  // The target is drawn with 9 view columns, but the canvas cell holds 12, so its cells of 18
  // pixels are stretched to 24 to stay in step with the lenses: a factor of 4/3.
  EXPECT_DOUBLE_EQ(t.factor, 216.0 / 162.0);
  // Centre marks 24 × 19 at column 96, top and bottom.
  for (int y : {0, 18, 1044, 1062})
    for (int x = 96; x < 120; ++x) ASSERT_EQ(t.image.at(x, y), 0) << x << "," << y;
  // The marks fill the middle cell of nine, cell 4, hence columns 4 × 24 = 96 to 119. The lower
  // mark starts at 1063 − 19 = 1044, so rows 19 and 1043 are the first ones beyond the marks.
  for (int y : {19, 1043}) EXPECT_GT(t.image.at(96, y), 0) << "mark is 19 rows high";
  // The hairline of cell k is darkest in view column k, which spans 24/9 pixels of the cell.
  for (int k = 0; k < 9; ++k) {
    // Stretching 2 pixels to 2.67 blurs the hairline, so the test looks for the darkest pixel
    // instead of an exact 0. For cell 4 it must lie from 96 + 10 = 106 to 96 + 13 = 109, the
    // divisions rounding down.
    int darkest = k * 24;
    for (int x = k * 24; x < (k + 1) * 24; ++x)
      if (t.image.at(x, 500) < t.image.at(darkest, 500)) darkest = x;
    EXPECT_GE(darkest, k * 24 + k * 24 / 9) << "cell " << k;
    EXPECT_LE(darkest, k * 24 + (k + 1) * 24 / 9) << "cell " << k;
  }
}

TEST(Target, HairlinesSitOnTheCellGrid) {
  // Nine views at cpw 2 make cells of 18 = cpw × nsteps, so the calibration keeps every
  // pixel and each cell k is white except its k-th view column.
  Interlace inter({360, 100, 20, 20, 10, 3, TargetPosition::Ext}, 9, Mode::L, 9);
  ASSERT_EQ(inter.cpw, 2);
  ASSERT_EQ(inter.cs, 18);
  const lenticular::Target t = lenticular::target(inter, 9, 1, 1);
  ASSERT_EQ(t.image.width(), 162);
  const int y = t.image.height() / 2;
  for (int x = 0; x < 162; ++x) {
    // The remainder is taken first, then halved because a view column is 2 pixels wide. Column 40
    // lies in cell 2 at offset 4, which is view column 2, so it is black.
    const int cell = x / 18, view_column = x % 18 / 2;
    EXPECT_EQ(t.image.at(x, y), view_column == cell ? 0 : 255) << "column " << x;
  }
  // Pasted at the left edge, the right edge and the middle, each on a cell boundary.
  inter.paste_targets(9, 1, 1);
  const int w = inter.im.width();
  // Dividing by 18 and multiplying again rounds the centred position down to a cell boundary. Here
  // w is 34 cells or 612 pixels, so 225 becomes 216; off the grid, the hairlines would point at
  // the wrong views.
  const int middle = (w - 162) / 2 / 18 * 18;
  for (int x0 : {0, w - 162, middle}) {
    EXPECT_EQ(x0 % 18, 0);
    EXPECT_TRUE(imaging::crop(inter.im, {x0, 0, x0 + 162, inter.im.height()}) == t.image) << "target at " << x0;
  }
}

TEST(Interlace, TargetsAndViewsLandAtTheWorkedColumns) {
  Interlace inter({720, 300, 40, 100, 80, 5, TargetPosition::Ext}, 12, Mode::L, 9);
  // Targets go on before the views, so that the views cover the middle target inside the frame. In
  // the opposite order it would lie across the picture.
  inter.paste_targets(9, 1, 1);
  const lenticular::Target t = lenticular::target(inter, 9, 1, 1);
  // The right target starts at 4200 − 216 = 3984 and the middle one at half of that, 1992 = 83 ×
  // 24, already on a cell boundary.
  for (int x0 : {0, 3984, 1992})
    EXPECT_TRUE(imaging::crop(inter.im, {x0, 0, x0 + 216, 1063}) == t.image) << "target at " << x0;

  inter.interlace(flat_views(12, 157, 945));
  EXPECT_EQ(inter.int_ncells, 157);
  // Views start at column 216 (after the left target) and row 59 (after the margin).
  EXPECT_EQ(inter.im.at(216, 59), 10);
  EXPECT_EQ(inter.im.at(217, 59), 10);
  EXPECT_EQ(inter.im.at(218, 59), 11);
  // The last pixel of the first cell in the last frame row, 59 + 945 − 1 = 1003, belongs to view
  // 11, whose sample is 21.
  EXPECT_EQ(inter.im.at(216 + 23, 1003), 21);
  EXPECT_EQ(inter.im.at(216 + 157 * 24 - 1, 59), 21);
  EXPECT_NE(inter.im.at(216 + 157 * 24, 59), 10);
  EXPECT_EQ(inter.im.at(215, 59), t.image.at(215, 59));
  // Column 1008 is 42 × 24, the first pixel of a cell and clear of all three targets, where the
  // background is white.
  EXPECT_EQ(inter.im.at(1008, 58), 255) << "the margin row above the frame stays background";
  // The middle target stays visible only in the margins.
  EXPECT_EQ(inter.im.at(1992 + 100, 5), 0);
}

TEST(Interlace, NarrowViewsAreCentredInWholeCellsExtraCellOnTheRight) {
  // 11 frame cells, 8 view cells: offset (11 − 8) // 2 = 1 cell; views 6 rows in a frame of
  // 9 rows: vertical offset round(1.5) = 2 below the margin.
  Interlace inter({90, 254, 30, 9.3133, 9 / 10.0, 0, TargetPosition::Int}, 3, Mode::L, 7);
  ASSERT_EQ(inter.frame_ncells, 11);
  ASSERT_EQ(inter.cs, 3);
  ASSERT_EQ(inter.fhp, 9);
  inter.interlace(flat_views(3, 8, 6));
  // The background repeats W B W every three pixels. The columns probed, 2, 3 and 27, are all
  // white ones, so 255 there means that no view was written.
  EXPECT_EQ(row_of(inter.im, 2).at(2), 255) << "first cell stays background";
  EXPECT_EQ(row_of(inter.im, 2).at(3), 10);
  EXPECT_EQ(row_of(inter.im, 2).at(3 + 8 * 3 - 1), 12);
  EXPECT_EQ(row_of(inter.im, 2).at(3 + 8 * 3), 255) << "two cells stay on the right";
  EXPECT_EQ(row_of(inter.im, 1).at(3), 255);
  EXPECT_EQ(row_of(inter.im, 7).at(3), 10);
  EXPECT_EQ(row_of(inter.im, 8).at(3), 255);
}

TEST(Interlace, WideViewsStartLeftOfTheFrameAndAreClipped) {
  // 13 view cells in an 11-cell frame with internal targets: the views start one cell left
  // of the canvas and the last cell is cut at the right edge.
  Interlace inter({90, 254, 30, 9.3133, 9 / 10.0, 0, TargetPosition::Int}, 3, Mode::L, 7);
  inter.interlace(flat_views(3, 13, 9));
  // The count is that of the views given, including the cells that fall outside the canvas.
  EXPECT_EQ(inter.int_ncells, 13);
  EXPECT_EQ(inter.im.at(0, 0), 10);
  EXPECT_EQ(inter.im.at(32, 8), 12);
}

TEST(Interlace, RefusesImpossibleCanvases) {
  const InterlaceSettings good{720, 300, 40, 100, 80, 5, TargetPosition::Ext};
  // Calls the geometry check alone and returns its refusal as text. An exception of another type
  // is not caught and fails the test.
  auto message = [&](InterlaceSettings s, int nim = 12) {
    try {
      lenticular::canvas_geometry(s, nim, 9);
    } catch (const std::invalid_argument& e) {
      return std::string(e.what());
    }
    return std::string("accepted");
  };
  EXPECT_EQ(message(good), "accepted");
  // Changes one field of a fresh copy of the accepted settings, so each refusal has a single
  // cause.
  auto with = [&](auto change) { InterlaceSettings s = good; change(s); return message(s); };
  EXPECT_EQ(with([](auto& s) { s.hppi = 0; }), "hppi (horizontal printing density) must be positive, not 0.0");
  EXPECT_EQ(with([](auto& s) { s.lpi = -40; }), "lpi (lens pitch) must be positive, not -40.0");
  EXPECT_EQ(with([](auto& s) { s.marginh = -1; }), "marginh (margin height) must be zero or positive, not -1.0");
  EXPECT_EQ(with([](auto& s) { s.pictw = 0.1; }), "pictw (picture width) 0.1 mm is narrower than one lens at 40.0 lpi");
  // 1e7 / 40 / 12 rounds to 20833 pixels per view column, so a cell has 249996 and 175 cells make
  // 43749300.
  EXPECT_EQ(with([](auto& s) { s.hppi = 1e7; }),
            "The print canvas would be 43749300 x 1063 pixels; the largest accepted is 1000000 pixels a side "
            "and 1000 megapixels in all");
  // A size near 1e300 fits no integer type, so it has to be refused while still a floating-point
  // number. The message is searched, not compared whole.
  EXPECT_NE(with([](auto& s) { s.vppi = 1e300; }).find("largest accepted"), std::string::npos);
  EXPECT_NE(with([](auto& s) { s.hppi = 1e300; }).find("largest accepted"), std::string::npos);
}

TEST(CalimCentered, OddWidthLosesItsLastColumnAndUnitRatioKeepsPixels) {
  Image image(7, 3, Mode::RGB);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 7; ++x)
      for (int b = 0; b < 3; ++b) image.at(x, y, b) = static_cast<std::uint8_t>(30 * x + 7 * y + b);
  const lenticular::Calibrated c = lenticular::calim_centered(image, 5, 5);
  EXPECT_EQ(c.factor, 1.0);
  EXPECT_TRUE(c.image == imaging::crop(image, {0, 0, 6, 3}));
}

TEST(CalimCentered, WidthIsTwiceTheRoundedHalf) {
  struct Row { int width; double interden, printden; int expected; double factor; };
  // Width and factor are rounded separately. For 2112, half is 1056 × 1.4955 = 1579.3, so the
  // image gets 2 × 1579 = 3158 columns, while the factor uses the whole width, 3158.5 rounded to
  // 3159. An odd width counts without its last column: 7 becomes 6, hence 8 / 6.
  const Row rows[] = {{4200, 960, 720, 3150, 0.75},          {744, 320, 300, 698, 698.0 / 744},
                      {2112, 481.44, 720, 3158, 3159.0 / 2112}, {7, 3, 4, 8, 8.0 / 6},
                      {2, 1, 1.5, 4, 1.5}};
  for (const Row& row : rows) {
    const lenticular::Calibrated c = lenticular::calim_centered(Image(row.width, 2, Mode::L, imaging::white), row.interden, row.printden);
    EXPECT_EQ(c.image.width(), row.expected) << row.width;
    EXPECT_DOUBLE_EQ(c.factor, row.factor) << row.width;
  }
  EXPECT_THROW(lenticular::calim_centered(Image(1, 2, Mode::L), 1, 1), std::invalid_argument);
  EXPECT_THROW(lenticular::calim_centered(Image(8, 2, Mode::L), 0, 1), std::invalid_argument);
  // 8 pixels at a ratio of 1 / 1000 round to no pixels at all.
  EXPECT_THROW(lenticular::calim_centered(Image(8, 2, Mode::L), 1000, 1), std::invalid_argument);
}

TEST(CalimCentered, HalvesAreResampledAlikeFromTheCentreOutward) {
  // A pattern symmetric about the centre stays symmetric, and only the outer edges meet
  // the white padding: a black image turns grey at its edges, never at its centre.
  Image image(40, 2, Mode::L);
  for (int x = 0; x < 20; ++x)
    for (int y = 0; y < 2; ++y) image.at(x, y) = image.at(39 - x, y) = static_cast<std::uint8_t>((x * 37) % 200);
  const lenticular::Calibrated c = lenticular::calim_centered(image, 4, 3);
  ASSERT_EQ(c.image.width(), 30);
  EXPECT_TRUE(c.image == imaging::mirror_left_right(c.image));

  const lenticular::Calibrated dark = lenticular::calim_centered(Image(40, 1, Mode::L), 4, 3);
  // Columns 14 and 15 are the innermost of the two halves of 15. Padding drawn in at the centre
  // would show as a light seam down the middle of the print.
  EXPECT_EQ(dark.image.at(14, 0), 0);
  EXPECT_EQ(dark.image.at(15, 0), 0);
  EXPECT_GT(dark.image.at(0, 0), 0);
  EXPECT_GT(dark.image.at(29, 0), 0);
}

TEST(CalimCentered, RowStripsGiveTheWholeImageResult) {
  Image image(61, 23, Mode::RGB);
  for (int y = 0; y < 23; ++y)
    for (int x = 0; x < 61; ++x)
      for (int b = 0; b < 3; ++b) image.at(x, y, b) = static_cast<std::uint8_t>((x * 13 + y * 29 + b * 71) % 251);
  const Image whole = lenticular::detail::calim_centered_in_strips(image, 7, 5, 23).image;
  // With 23 rows, strips of 4 leave a last one of 3 and strips of 22 a last one of 1. Equality is
  // exact, so the strip height must not influence a single sample.
  for (int strip : {1, 4, 22})
    EXPECT_TRUE(lenticular::detail::calim_centered_in_strips(image, 7, 5, strip).image == whole) << strip << " rows";
  EXPECT_TRUE(lenticular::calim_centered(image, 7, 5).image == whole);
}

}  // namespace
