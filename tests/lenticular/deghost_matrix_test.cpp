// SPDX-License-Identifier: GPL-3.0-or-later
#include "lenticular/calibration/deghost_matrix.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "imaging/parallel.h"

using namespace lenticular;
using imaging::Image;
using imaging::Mode;
using imaging::Sequence;

namespace {

// These tests pin down the ghosting model: calc_gm gives the matrix that mixes neighbouring views,
// compute_corrected maps samples into the output levels and applies the inverse mix, and
// simulated_view predicts one view as it is seen after the mix. Grey one-pixel views make the
// arithmetic traceable by hand, while larger patterned views compare different routes to the same
// result. Those comparisons are exact to the byte, so the thread count, the skipped simulation and
// the single-view route must not change any rounding.
Sequence grey_views(std::initializer_list<int> values, int width = 1, int height = 1) {
  Sequence views;
  for (int v : values) {
    const auto s = static_cast<std::uint8_t>(v);
    views.emplace_back(width, height, Mode::L, imaging::Colour{s, s, s, s});
  }
  return views;
}

// Views with varied content: view k holds (x · 37 + y · 11 + k · 90) mod 256 in every band.
Sequence varied_views(int n, int width, int height, Mode mode) {
  Sequence views;
  for (int k = 0; k < n; ++k) {
    Image im(width, height, mode);
    // The band offset makes the bands of one pixel differ: pixel (0, 0) of view 1 holds 90, 140,
    // 190, 240 in RGBA. A result written to the wrong band, pixel or view therefore shows up in
    // the comparisons.
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        for (int b = 0; b < im.bands(); ++b)
          im.at(x, y, b) = static_cast<std::uint8_t>((x * 37 + y * 11 + k * 90 + b * 50) % 256);
    views.push_back(std::move(im));
  }
  return views;
}

}  // namespace

TEST(GhostMatrix, TwoViewsAndCyclicNeighbours) {
  // With two views the left and right neighbour are the same view, so g is counted once and the
  // diagonal is 1 - g. From the four-view case on, it is 1 - 2g.
  const Eigen::MatrixXd two = calc_gm(2, 0.1);
  EXPECT_DOUBLE_EQ(two(0, 0), 0.9);
  EXPECT_DOUBLE_EQ(two(0, 1), 0.1);
  EXPECT_DOUBLE_EQ(two(1, 0), 0.1);

  const Eigen::MatrixXd four = calc_gm(4, 0.05);
  EXPECT_DOUBLE_EQ(four(0, 0), 0.9);
  EXPECT_DOUBLE_EQ(four(0, 1), 0.05);
  EXPECT_DOUBLE_EQ(four(0, 3), 0.05);  // view 0 and the last view are neighbours
  EXPECT_DOUBLE_EQ(four(0, 2), 0.0);
  // Rows that sum to one leave a pixel that is equal in all views unchanged by the mix, and so by
  // its inverse.
  for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(four.row(i).sum(), 1.0);

  EXPECT_TRUE(calc_gm(5, 0).isIdentity());
  EXPECT_TRUE(calc_gm(1, 0.1).isIdentity());
  EXPECT_THROW(calc_gm(0, 0.1), std::invalid_argument);
  EXPECT_THROW(calc_gm(3, -0.1), std::invalid_argument);
}

TEST(ComputeCorrected, WorkedExampleClipsTo229And25) {
  // The levels map 255 and 0 to 235 and 20. The inverse gives (0.9 · 235 - 0.1 · 20) / 0.8 =
  // 261.875 and (0.9 · 20 - 0.1 · 235) / 0.8 = -6.875, which are clipped to 255 and 0. Mixing
  // these again gives 229.5 and 25.5, truncated rather than rounded.
  const CorrectedViews r = compute_corrected(calc_gm(2, 0.1), grey_views({255, 0}), 20, 235);
  EXPECT_TRUE(r.clipped);
  EXPECT_EQ(r.corrected[0].at(0, 0), 255);
  EXPECT_EQ(r.corrected[1].at(0, 0), 0);
  EXPECT_EQ(r.simulated[0].at(0, 0), 229);
  EXPECT_EQ(r.simulated[1].at(0, 0), 25);
  EXPECT_TRUE(correction_clips(calc_gm(2, 0.1), distinct_view_vectors(grey_views({255, 0})), 20, 235));
}

TEST(ComputeCorrected, LevelsCasesWithoutClipping) {
  struct Case {
    int n;
    double g;
    int l1, l2;
    // The list does not own its numbers. Their storage lives as long as the cases array because
    // that array is initialised in place with braces; a Case copied out to live longer would point
    // to dead storage.
    std::initializer_list<int> values;
    std::vector<int> corrected, simulated;
  };
  const Case cases[] = {
      // g = 0 with full levels leaves the views as they are.
      {3, 0.0, 0, 255, {0, 128, 255}, {0, 128, 255}, {0, 128, 255}},
      // A uniform pixel only goes through the level mapping: 20 + 215/255 · 100 = 104.3.
      {3, 0.15, 20, 235, {100, 100, 100}, {104, 104, 104}, {104, 104, 104}},
      // Two views, g = 0.1: m = (133, 100) → c = (137.125, 95.875), seen as m again.
      {2, 0.1, 20, 235, {135, 95}, {137, 95}, {133, 100}},
  };
  for (const Case& c : cases) {
    // The simulation starts from the clipped values before they are cut to whole numbers. In the
    // last case 137.125 and 95.875 mix back to 133 and 100, while the stored 137 and 95 would give
    // only 132 and 99.
    const CorrectedViews r = compute_corrected(calc_gm(c.n, c.g), grey_views(c.values), c.l1, c.l2);
    EXPECT_FALSE(r.clipped) << c.n << " views, g " << c.g;
    for (int k = 0; k < c.n; ++k) {
      EXPECT_EQ(r.corrected[k].at(0, 0), c.corrected[k]) << "view " << k << ", g " << c.g;
      EXPECT_EQ(r.simulated[k].at(0, 0), c.simulated[k]) << "view " << k << ", g " << c.g;
    }
  }
}

TEST(ComputeCorrected, AllBandsIncludingAlphaAndAnyThreadCount) {
  const Sequence views = varied_views(4, 300, 130, Mode::RGBA);  // wide enough for two threads
  const Eigen::MatrixXd gm = calc_gm(4, 0.08);
  // The thread count is a setting outside the call and holds until it is set again, so it is put
  // back to 0 before the later checks.
  imaging::set_thread_count(1);
  const CorrectedViews one = compute_corrected(gm, views, 30, 220);
  imaging::set_thread_count(2);
  const CorrectedViews two = compute_corrected(gm, views, 30, 220);
  imaging::set_thread_count(0);
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(one.corrected[k].mode(), Mode::RGBA);
    EXPECT_TRUE(one.corrected[k] == two.corrected[k]);
    EXPECT_TRUE(one.simulated[k] == two.simulated[k]);
  }
  // Without the simulated print the corrected views and the flag are the same.
  const CorrectedViews bare = compute_corrected(gm, views, 30, 220, imaging::no_progress(), Simulation::skip);
  EXPECT_TRUE(bare.simulated.empty());
  EXPECT_EQ(bare.clipped, one.clipped);
  for (int k = 0; k < 4; ++k) EXPECT_TRUE(bare.corrected[k] == one.corrected[k]);
  // Alpha is corrected like the colour bands: it is no longer the input alpha.
  EXPECT_NE(one.corrected[0].at(5, 5, 3), views[0].at(5, 5, 3));
  EXPECT_EQ(one.clipped, correction_clips(gm, distinct_view_vectors(views), 30, 220));
}

TEST(SimulatedView, EqualsTheFullCorrectionViewByView) {
  // One view alone, two views, and the cyclic rule with and without clipping levels.
  struct Case {
    int n;
    double g;
    int l1, l2;
  };
  for (const Case c :
       {Case{1, 0.1, 0, 255}, Case{2, 0.1, 20, 235}, Case{3, 0.2, 0, 250}, Case{5, 0.06, 30, 200}}) {
    const Sequence views = varied_views(c.n, 70, 9, Mode::RGBA);
    const Eigen::MatrixXd gm = calc_gm(c.n, c.g);
    const CorrectedViews all = compute_corrected(gm, views, c.l1, c.l2);
    for (int k = 0; k < c.n; ++k)
      EXPECT_TRUE(simulated_view(gm, views, c.l1, c.l2, k) == all.simulated[k])
          << c.n << " views, view " << k;
  }
  // Flat views: every sample after the first repeats the last vector.
  const Sequence flat = grey_views({10, 250, 90}, 6, 3);
  // The inverse asks for -150, 450 and 50, so the first two views clip to 0 and 255. The repeated
  // vectors are thus checked on clipped values too.
  const CorrectedViews flat_all = compute_corrected(calc_gm(3, 0.2), flat, 0, 255);
  EXPECT_TRUE(flat_all.clipped);
  for (int k = 0; k < 3; ++k)
    EXPECT_TRUE(simulated_view(calc_gm(3, 0.2), flat, 0, 255, k) == flat_all.simulated[k]);

  // The view index must lie in 0 to n - 1, and the lower level may not exceed the upper one.
  EXPECT_THROW(simulated_view(calc_gm(2, 0.1), grey_views({1, 2}), 0, 255, 2), std::invalid_argument);
  EXPECT_THROW(simulated_view(calc_gm(2, 0.1), grey_views({1, 2}), 0, 255, -1), std::invalid_argument);
  EXPECT_THROW(simulated_view(calc_gm(2, 0.1), grey_views({1, 2}), 100, 50, 0), std::invalid_argument);
}

TEST(ComputeCorrected, RejectsBadInput) {
  const Eigen::MatrixXd gm = calc_gm(2, 0.1);
  EXPECT_THROW(compute_corrected(gm, {}, 0, 255), std::invalid_argument);
  EXPECT_THROW(compute_corrected(gm, grey_views({1, 2, 3}), 0, 255), std::invalid_argument);
  EXPECT_THROW(compute_corrected(gm, grey_views({1, 2}), 200, 100), std::invalid_argument);
  EXPECT_THROW(compute_corrected(gm, grey_views({1, 2}), 0, 256), std::invalid_argument);
  Sequence mixed = grey_views({1, 2});
  mixed[1] = Image(2, 1, Mode::L);
  EXPECT_THROW(compute_corrected(gm, mixed, 0, 255), std::invalid_argument);
  // At g = 0.5 both rows are (0.5, 0.5), so the determinant 1 - 2g is 0 and no inverse exists.
  EXPECT_THROW(compute_corrected(calc_gm(2, 0.5), grey_views({1, 2}), 0, 255), std::invalid_argument);
}
