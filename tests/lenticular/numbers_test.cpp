// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "lenticular/numbers.h"
#include "lenticular/units.h"

using namespace lenticular;

// Results are compared with EXPECT_EQ, not a tolerance, so rounding to two places must give the
// very double that the literal stands for.
TEST(Numbers, RoundHalfEven) {
  EXPECT_EQ(round_half_even(2.5), 2);
  EXPECT_EQ(round_half_even(3.5), 4);
  EXPECT_EQ(round_half_even(-2.5), -2);
  // Rounding happens in one step: going through 1.5 first would give 2.
  EXPECT_EQ(round_half_even(1.4955), 1);
  EXPECT_EQ(round_half_even(2.675, 2), 2.67);  // 2.675 is stored just below
  EXPECT_EQ(round_half_even(0.125, 2), 0.12);  // exact tie goes to even
  EXPECT_EQ(round_half_even(0.375, 2), 0.38);
  EXPECT_EQ(round_half_even(10 / 25.4, 2), 0.39);
  // Rounds toward minus infinity, where the built-in -3 / 2 gives -1.
  EXPECT_EQ(floor_div(-3, 2), -2);
  EXPECT_EQ(floor_div(3, 2), 1);
  EXPECT_EQ(truncate_to_int(-2.7), -2);
  // A value 1e-10 away from 255 counts as noise and snaps, while one 0.01 away is kept.
  EXPECT_EQ(snap_whole(254.9999999999), 255);
  EXPECT_EQ(snap_whole(254.99), 254.99);
}

TEST(Numbers, Mm2pix) {
  EXPECT_EQ(mm2pix(100, 40), 157);   // 157.48
  EXPECT_EQ(mm2pix(80, 300), 945);   // 944.88
  EXPECT_EQ(mm2pix(5, 300), 59);     // 59.06
  EXPECT_EQ(mm2pix(25.4 * 2.5, 1), 2);  // tie to even
  EXPECT_EQ(mm2pix(25.4 * 3.5, 1), 4);
}

TEST(Numbers, FormatDecimal) {
  struct Case { double x; const char* text; };
  // Whole values keep a ".0", and the exponent form starts at 1e16 and at 1e-5, so 0.0001 is still
  // written out.
  for (const Case c : {Case{254, "254.0"}, Case{12.35, "12.35"}, Case{0.1, "0.1"}, Case{1, "1.0"},
                       Case{-0.5, "-0.5"}, Case{228.6, "228.6"}, Case{1e16, "1e+16"}, Case{1e-5, "1e-05"},
                       Case{123456789012345.0, "123456789012345.0"}, Case{0.0001, "0.0001"},
                       Case{720.0 / (80 / 25.4), "228.6"}, Case{0.0, "0.0"}})
    EXPECT_EQ(format_decimal(c.x), c.text) << c.x;
}

TEST(Numbers, Parsing) {
  EXPECT_EQ(parse_whole(" 3 "), 3);
  EXPECT_EQ(parse_whole("-12"), -12);
  // Spaces around the number are accepted, but not between the sign and the digits.
  for (const char* bad : {"2.5", "", "1e3", "+", "3a", "1,5", " - 3"}) EXPECT_FALSE(parse_whole(bad)) << bad;
  EXPECT_EQ(parse_decimal(" 0.06 "), 0.06);
  EXPECT_EQ(parse_decimal("-2"), -2);
  EXPECT_EQ(parse_decimal(".5"), 0.5);
  EXPECT_EQ(parse_decimal("1e3"), 1000);
  // strtod alone would accept "inf", "nan" and "0x10", so these need a check of their own.
  for (const char* bad : {"inf", "nan", "1,5", "", "abc", "--5", "0x10", "1e", "-inf", "."})
    EXPECT_FALSE(parse_decimal(bad)) << bad;
}
