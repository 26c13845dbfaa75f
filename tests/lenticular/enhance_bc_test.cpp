// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "lenticular/imageedit/enhance_bc.h"

using namespace lenticular;

TEST(EnhanceBC, SlidersAndSequence) {
  EXPECT_EQ(factor_from_slider(100), 1.0);
  EXPECT_EQ(factor_from_slider(50), 0.5);
  imaging::Sequence views;
  views.emplace_back(2, 1, imaging::Mode::L);
  views.emplace_back(2, 1, imaging::Mode::L);
  views[0].at(0, 0) = 200;  // mean 100
  views[1].at(0, 0) = 100;  // mean 50: each view turns around its own mean
  const auto out = enhance_sequence(views, {1.0, 0.5});
  EXPECT_EQ(out[0].at(0, 0), 150);
  EXPECT_EQ(out[0].at(1, 0), 50);
  EXPECT_EQ(out[1].at(0, 0), 75);
  EXPECT_EQ(out[1].at(1, 0), 25);
  EXPECT_EQ(views[0].at(0, 0), 200);  // the input stays as it was
}
