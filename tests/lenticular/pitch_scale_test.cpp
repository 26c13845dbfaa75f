// SPDX-License-Identifier: GPL-3.0-or-later
#include "lenticular/calibration/pitch_scale.h"

#include <gtest/gtest.h>

using namespace lenticular;

TEST(PitchScale, TickRule) {
  struct Case {
    int k;
    TickRule rule;
  };
  const Case cases[] = {{10, {10, 5}}, {12, {12, 3}}, {15, {15, 3}}, {18, {18, 3}},  {16, {16, 4}},
                        {20, {20, 4}}, {11, {12, 3}}, {13, {12, 3}}, {14, {15, 3}},  {17, {18, 3}},
                        {19, {20, 4}}, {49, {50, 5}}, {5, {5, 5}},   {100, {100, 4}}};
  for (const Case& c : cases) EXPECT_EQ(tick_rule(c.k), c.rule) << c.k;
}

TEST(PitchScale, DivisionDecimalsAndLabels) {
  struct Case {
    double dlpi;
    int lsd;
    double dlpir;
    int nticks;
    double step;
  };
  const Case cases[] = {{0.1, 2, 0.1, 5, 0.02},         {0.13, 2, 0.12, 3, 0.04}, {0.05, 3, 0.05, 5, 0.01},
                        {0.0013, 4, 0.0012, 3, 0.0004}, {0.999, 2, 1.0, 4, 0.25}, {0.019, 3, 0.02, 4, 0.005}};
  for (const Case& c : cases) {
    const PitchScale s = pitch_scale(c.dlpi);
    EXPECT_EQ(s.lsd, c.lsd) << c.dlpi;
    EXPECT_DOUBLE_EQ(s.dlpir, c.dlpir) << c.dlpi;
    EXPECT_EQ(s.nticks, c.nticks) << c.dlpi;
    EXPECT_DOUBLE_EQ(s.tick_step, c.step) << c.dlpi;
  }
  EXPECT_EQ(pitch_label(40, 2), "40.0");
  EXPECT_EQ(pitch_label(40 - 0.1, 2), "39.9");
  EXPECT_EQ(pitch_label(39.95, 2), "39.95");
  EXPECT_EQ(pitch_label(40 - 0.1 - 0.1 - 0.1, 2), "39.7");  // repeated subtraction leaves noise
}

TEST(PitchScale, MarksFollowThePitchOfEachRow) {
  // 1001 rows, 2000 wide, shift 20 at pitch 40: row 500 shows 40, the top row
  // 40 × 2000 / 2020 = 39.60, the bottom row 40 × 2000 / 1980 = 40.40. Divisions of 0.1
  // with 5 ticks: 39.7 … 40.0 upward (39.6 lies beyond the top), 40.0 … 40.4 downward.
  const PitchScale scale = pitch_scale(0.1);
  const ScaleMarks marks = scale_marks(scale, 1001, 2000, 20, 40);
  std::vector<std::string> labels;
  for (const DivisionMark& d : marks.divisions) labels.push_back(d.label);
  EXPECT_EQ(labels, (std::vector<std::string>{"40.0", "39.9", "39.8", "39.7", "40.0", "40.1", "40.2", "40.3",
                                              "40.4"}));
  EXPECT_EQ(marks.divisions[0].row, 500);
  EXPECT_EQ(marks.divisions[4].row, 500);  // the middle division, drawn by both passes
  // y = H · npw · (lpic − v) / (2 · shift · v) = 1000 · 2000 · 0.1 / (40 · 39.9) = 125.31
  EXPECT_EQ(marks.divisions[1].row, 374);
  EXPECT_EQ(marks.divisions[5].row, 624);  // 500 + 124.69
  // Each division's own tick sits one row higher than the division.
  EXPECT_EQ(marks.ticks[0], (TickMark{499, true}));
  int division_ticks = 0;
  for (const TickMark& t : marks.ticks) {
    EXPECT_GE(t.row, -8);
    EXPECT_LT(t.row, 1001);
    division_ticks += t.division;
  }
  EXPECT_EQ(division_ticks, 9);
  EXPECT_THROW(scale_marks(scale, 1001, 2000, 0, 40), std::invalid_argument);
  EXPECT_THROW(scale_marks(scale, 1001, 2000, 2000, 40), std::invalid_argument);
}
