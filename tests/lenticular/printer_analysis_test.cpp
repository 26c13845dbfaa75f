// SPDX-License-Identifier: GPL-3.0-or-later
#include "lenticular/calibration/printer_analysis.h"

#include <gtest/gtest.h>

#include "lenticular/calibration/bands.h"
#include "lenticular/calibration/calibration_error.h"

using namespace lenticular;
using imaging::Image;
using imaging::Mode;

namespace {

// Runs `body` and returns the CalibrationError it throws (title, text); fails otherwise.
template <class Body>
ToolMessage error_of(Body&& body) {
  try {
    body();
  } catch (const CalibrationError& e) {
    return e.message();
  }
  ADD_FAILURE() << "no CalibrationError";
  return {};
}

}  // namespace

TEST(Bands, GeometryForPatternAndScan) {
  struct Case {
    double pden, sden;
    BandsKind kind;
    int margin2p, core, band_heightp, band_widthp, heightp;
  };
  const Case cases[] = {
      {720, 2400, BandsKind::scan, 189, 300, 678, 17008, 4068},
      {600, 2400, BandsKind::scan, 189, 360, 738, 17008, 4428},
      {720, 0, BandsKind::pattern, 57, 90, 204, 5102, 1224},
  };
  for (const Case& c : cases) {
    const Bands b = make_bands(c.pden, c.sden, c.kind);
    EXPECT_EQ(b.margin2p, c.margin2p) << c.pden << "/" << c.sden;
    EXPECT_EQ(b.min_band_heightp, c.core) << c.pden << "/" << c.sden;
    EXPECT_EQ(b.band_heightp, c.band_heightp) << c.pden << "/" << c.sden;
    EXPECT_EQ(b.band_widthp, c.band_widthp) << c.pden << "/" << c.sden;
    EXPECT_EQ(b.widthp, c.band_widthp) << c.pden << "/" << c.sden;
    EXPECT_EQ(b.heightp, c.heightp) << c.pden << "/" << c.sden;
  }
  EXPECT_EQ(error_of([] { make_bands(0, 2400, BandsKind::scan); }).title, "Input error");
  EXPECT_EQ(error_of([] { make_bands(720, 1e12, BandsKind::scan); }).title, "Input error");
  EXPECT_EQ(error_of([] { make_bands(1e9, 100, BandsKind::scan); }).title, "Input error");  // core < 1 row
}

TEST(PrinterAnalysis, CrossingsDiscardOnesWithinOneColumn) {
  // Half level 0.5. The sample at exactly 0.5 gives a descending crossing at 1 and an
  // ascending one at 1; the next ones are more than a column away and are kept.
  const std::vector<double> vec = {1, 0.5, 1, 0, 0, 1, 1};
  const Crossings down = find_intersections(vec, CrossingDirection::descending);
  const Crossings up = find_intersections(vec, CrossingDirection::ascending);
  EXPECT_EQ(down.positions, (std::vector<double>{1, 2.5}));
  EXPECT_EQ(down.distances, (std::vector<double>{1.5}));
  EXPECT_EQ(up.positions, (std::vector<double>{1, 4.5}));

  // A flat stretch at the half level crosses at both of its ends' samples; the second
  // crossing lies within one column of the first and adds no distance.
  const std::vector<double> flat = {1, 0.5, 0, 0, 1, 1, 0, 0, 1};
  const Crossings d2 = find_intersections(flat, CrossingDirection::descending);
  EXPECT_EQ(d2.positions, (std::vector<double>{1, 5.5}));
  EXPECT_EQ(d2.distances, (std::vector<double>{4.5}));

  // Period: the mean of both directions' mean distances; 2 without two crossings.
  const std::vector<double> grating = {0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0};
  EXPECT_DOUBLE_EQ(profile_period(grating), 4);
  EXPECT_DOUBLE_EQ(profile_period({0, 0, 1, 1, 1}), 2);
}

TEST(PrinterAnalysis, SampleMatrixKeepsTheCombInsideTheProfile) {
  const std::vector<double> vec = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  const SampleMatrix s = calc_smatrix(vec, 3, 3);
  ASSERT_EQ(s.rows, 3);
  ASSERT_EQ(s.cols, 4);
  const std::vector<double> expected = {3, 3, 6, 9,   // phase 0: position 0 takes the next one
                                        1, 4, 7, 9,   // position 10 reads the last sample
                                        2, 5, 8, 8};  // position 11 > n takes position 8
  EXPECT_EQ(s.values, expected);
}

TEST(PrinterAnalysis, ColumnGroupsCutAndUnpaired) {
  // Profile starting inside a group: its end is dropped and the group counts as cut.
  const std::vector<double> cut = {0, 0, 1, 1, 1, 0, 0, 0, 1, 1, 1, 0, 0, 0, 1, 1};
  const auto g = column_groups(cut, 1);
  ASSERT_TRUE(g);
  EXPECT_TRUE(g->cut);
  EXPECT_EQ(g->starts, (std::vector<double>{5.5, 11.5}));
  EXPECT_EQ(g->ends, (std::vector<double>{6.5, 12.5}));

  EXPECT_FALSE(column_groups({1, 1, 0, 0, 1, 1}, 1));  // one group only: blank
  const ToolMessage unpaired = error_of([] { column_groups({1, 0.5, 1, 0, 0, 1, 1}, 1); });
  EXPECT_EQ(unpaired, (ToolMessage{"Scan error", "Scan cannot be analyzed"}));
}

TEST(PrinterAnalysis, ExtinctionOfTheMiddleGroupAndGrades) {
  // Three column groups of 6 cells; at the middle group's phase (rows 40..79) their mean
  // darkness is 0.2, 0.9 and 0.3: extinction 2 × 0.9 / 0.5 = 3.6.
  SampleMatrix s;
  s.rows = 120;
  s.cols = 30;
  s.values.assign(120 * 30, 0.0);
  const struct {
    int first;
    double own, at_middle;
  } groups[] = {{2, 0.9, 0.2}, {11, 0.9, 0.9}, {20, 0.9, 0.3}};
  for (int g = 0; g < 3; ++g)
    for (int c = groups[g].first; c < groups[g].first + 6; ++c)
      for (int p = 0; p < 120; ++p) {
        const bool own_phase = p >= 40 * g && p < 40 * (g + 1);
        const bool middle_phase = p >= 40 && p < 80;
        s.values[p * 30 + c] = middle_phase ? groups[g].at_middle : own_phase ? groups[g].own : 0.1;
      }
  const auto row = grade_band(s);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->images, 3);
  EXPECT_EQ(row->extinction, 3.6);
  EXPECT_EQ(row->grade, "Barely resolved");
  EXPECT_EQ(analysis_table_cells(*row), (std::vector<std::string>{"3", "3.6", "Barely resolved"}));

  // Two groups have no interior group: listed, not graded.
  for (int c = 20; c < 26; ++c)
    for (int p = 0; p < 120; ++p) s.values[p * 30 + c] = 0;
  const auto two = grade_band(s);
  ASSERT_TRUE(two);
  EXPECT_EQ(two->images, 2);
  EXPECT_FALSE(two->extinction);
  EXPECT_EQ(two->grade, "Not graded");

  EXPECT_EQ(grade_for(2.49), "Unresolved");
  EXPECT_EQ(grade_for(2.5), "Barely resolved");
  EXPECT_EQ(grade_for(4.49), "Barely resolved");
  EXPECT_EQ(grade_for(4.5), "Resolved");
}

TEST(PrinterAnalysis, MarginTestAndScanSize) {
  Image scan(40, 30, Mode::L, imaging::Colour{50, 50, 50, 255});
  EXPECT_NO_THROW(test_scan(scan));
  const std::pair<int, int> spots[] = {{17, 0}, {39, 12}, {5, 29}, {0, 20}};
  for (auto [x, y] : spots) {
    Image spotted = scan.copy();
    spotted.at(x, y) = 49;
    EXPECT_EQ(error_of([&] { test_scan(spotted); }),
              (ToolMessage{"Scan error", "Black spots in margin detected. Please scan again"}))
        << x << "," << y;
  }
  // 600 ppi scan of a 300 ppi print: six bands need 5 × 274 + 47 + 180 = 1597 rows.
  const Image short_scan(4300, 1596, Mode::L, imaging::white);
  const ToolMessage small = error_of([&] { analyse_printer_scan(short_scan, {600, 300}, "short"); });
  EXPECT_EQ(small.title, "Scan error");
  EXPECT_NE(small.text.find("1597 rows"), std::string::npos) << small.text;
}

TEST(PrinterAnalysis, ScanDensityStatedByTheFile) {
  using imaging::Resolution;
  EXPECT_NO_THROW(check_scan_density(std::nullopt, 2400));
  EXPECT_NO_THROW(check_scan_density(Resolution{2400.0127, 2399.99}, 2400));  // PNG keeps pixels per metre
  EXPECT_EQ(
      error_of([] {
        check_scan_density(Resolution{1200, 1200}, 2400);
      }),
      (ToolMessage{
          "Scan error",
          "The scan was made at 1200.0 pixels per inch, not at the scanning density of 2400.0 entered"}));
  EXPECT_EQ(error_of([] {
              check_scan_density(Resolution{2400, 600}, 2400);
            }).text.substr(0, 26),
            "The scan was made at 600.0");
}
