// SPDX-License-Identifier: GPL-3.0-or-later
#include "lenticular/calibration/lens_calculators.h"

#include <gtest/gtest.h>

using namespace lenticular;

// Checks the lens calculators from typed entries to finished result lines, so parsing, refusal and
// number formatting are tested together.
TEST(LensCalculators, AnglesFromEntries) {
  struct Case {
    const char *n, *t, *lpi;
    std::vector<std::string> lines;
  };
  const std::string message = calculator_input_message;
  // With the pitch p = 25.4 / lpi, the first row's viewing angle is 2·atan(n·p / (2·t)) =
  // 2·atan(1.5 · 0.635 / 4) = 26.8 degrees. The acceptance angle divides that tangent by n − 1 =
  // 0.5. A refusal still fills two lines, the second one empty.
  const Case cases[] = {
      {"1.5", "2", "40", {"Viewing angle: 26.8 degrees", "Acceptance angle: 50.9 degrees"}},
      {"1.49", "0.46", "75", {"Viewing angle: 57.5 degrees", "Acceptance angle: 96.4 degrees"}},
      {"", "2", "40", {message, ""}},     // a cleared entry
      {"1", "2", "40", {message, ""}},    // acceptance angle divides by n − 1
      {"1.5", "0", "40", {message, ""}},  // zero thickness
      {"1.5", "2", "0", {message, ""}},   // zero density
      {"1.5", "2", "4o", {message, ""}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(angles_result_lines(c.n, c.t, c.lpi), c.lines) << c.n << " " << c.t << " " << c.lpi;
}

TEST(LensCalculators, CalibrationFromEntries) {
  EXPECT_EQ(calibration_result_lines("1.5", "2", "1000", "0.1"),
            std::vector<std::string>{"Relative pitch change: 121.0 ppm"});
  // Compared exactly: the default inputs give 121.0 as a number, not merely as text with one
  // decimal.
  EXPECT_EQ(relative_pitch_change({}), 121.0);
  EXPECT_EQ(calibration_result_lines("1.5", "2", "0", "0.1"),
            std::vector<std::string>{calculator_input_message});
  EXPECT_EQ(calibration_result_lines("x", "2", "1000", "0.1"),
            std::vector<std::string>{calculator_input_message});
  // Odd values are not range-checked: a negative change gives a negative pitch change.
  EXPECT_LT(*relative_pitch_change({1.5, 2, 1000, -0.1}), 0);
}
