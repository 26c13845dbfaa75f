// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "lenticular/imageedit/deghost.h"

using namespace lenticular;

// Checks that deghosting a whole sequence with no ghosting and full levels returns the same bytes,
// and that unusable settings or an empty sequence raise DeghostError.
TEST(DeghostSequence, ZeroCoefficientReproducesTheViews) {
  imaging::Sequence views;
  for (int k = 0; k < 3; ++k) {
    imaging::Image view(5, 4, imaging::Mode::RGBA);
    for (std::size_t i = 0; i < view.byte_size(); ++i) view.data()[i] = static_cast<std::uint8_t>(i * 29 + k * 71);
    views.push_back(std::move(view));
  }
  const CorrectedViews out = deghost_sequence(views, {0.0, 0, 255});
  ASSERT_EQ(out.corrected.size(), views.size());
  for (std::size_t k = 0; k < views.size(); ++k) EXPECT_EQ(out.corrected[k], views[k]) << "view " << k;
  EXPECT_FALSE(out.clipped);
}

TEST(DeghostSequence, RefusesSettingsWithoutAnInverse) {
  imaging::Sequence views;
  views.emplace_back(2, 2, imaging::Mode::L);
  views.emplace_back(2, 2, imaging::Mode::L);
  // The limit applies to the coefficient itself: two views still have an inverse at 0.25, but four
  // cyclic views do not, since alternating views are scaled by 1 - 4g = 0.
  EXPECT_THROW(deghost_sequence(views, {0.25, 0, 250}), DeghostError);
  EXPECT_THROW(deghost_sequence(views, {0.06, 120, 100}), DeghostError);
  EXPECT_THROW(deghost_sequence(views, {0.06, 0, 256}), DeghostError);
  EXPECT_THROW(deghost_sequence({}, {}), DeghostError);
}
