// SPDX-License-Identifier: GPL-3.0-or-later
// Automatic alignment of a sequence: the views brought onto the main view, the picture
// plane at zero parallax with the parallax elsewhere kept, the common rectangle, the
// failures and the report.
#include "lenticular/imageedit/align.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "imaging/align/direct_alignment.h"
#include "support/drifted_views.h"

namespace {

using imaging::Matrix3;
using imaging::Motion;
using lenticular::AlignSettings;
using test_support::corner_error;
using test_support::similarity_about;

constexpr int W = 240, H = 180;

Matrix3 translation(double dx, double dy) { return {{{1, 0, dx}, {0, 1, dy}, {0, 0, 1}}}; }

TEST(AlignSequence, BringsEveryViewOntoTheMainViewAndCutsToTheCommonRectangle) {
  // View k shows the scene through truth[k]; the main view (index 2) sees it as it is.
  const Matrix3 truth[] = {similarity_about(120, 90, 1.015, 1.2, 9.5, -4.25),
                           similarity_about(120, 90, 0.99, -0.7, -3.2, 2.6), imaging::identity_matrix(),
                           similarity_about(120, 90, 1, 1.9, 4.1, 6.6)};
  imaging::Sequence views;
  for (std::size_t k = 0; k < 4; ++k) views.push_back(test_support::photo_view(W, H, truth[k], 2, k + 1));
  AlignSettings settings;
  settings.main = 2;
  const lenticular::AlignResult result = lenticular::align_sequence(views, settings, {});
  ASSERT_EQ(result.views.size(), 4u);
  for (std::size_t k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    EXPECT_LT(corner_error(result.alignments[k].matrix, truth[k], W, H), 0.05);
    EXPECT_EQ(result.views[k].width(), result.box.width());
    EXPECT_EQ(result.views[k].height(), result.box.height());
  }
  EXPECT_EQ(result.alignments[2].matrix, imaging::identity_matrix());
  EXPECT_EQ(result.alignments[2].parameters, (std::vector<double>{1, 0, 0, 0}));
  // The box lies where every view has pixels: no black corners in any aligned view.
  EXPECT_GT(result.box.left, 0);
  EXPECT_LT(result.box.right, W);
  for (const imaging::Image& v : result.views)
    for (const auto& [x, y] : {std::pair{0, 0}, {v.width() - 1, 0}, {0, v.height() - 1}, {v.width() - 1, v.height() - 1}})
      EXPECT_GT(v.at(x, y, 0) + v.at(x, y, 1) + v.at(x, y, 2), 0);
  // The views stay as they were.
  EXPECT_EQ(views[0], test_support::photo_view(W, H, truth[0], 2, 1));
}

TEST(AlignSequence, PutsTheRegionAtZeroParallaxAndKeepsTheParallaxElsewhere) {
  // A plane of depth 3 pixels per view step in front of a background of depth −1, with a
  // vertical drift per view. Aligned on the plane, its shift and the drift are gone; the
  // background then moves by −4 pixels per step, as the plane did not.
  const std::vector<test_support::DepthLayer> layers = {{70, 20, 190, 115, 3, 31}, {-1e9, -1e9, 1e9, 1e9, -1, 32}};
  const double drifts[] = {1.35, -0.8, 0, 2.2, -1.7};
  imaging::Sequence views;
  for (int k = 0; k < 5; ++k)
    views.push_back(test_support::layered_view(W, H, layers, k - 2, drifts[k], 2, static_cast<std::uint64_t>(k)));
  for (const Motion model : {Motion::translation, Motion::similarity}) {
    SCOPED_TRACE(imaging::motion_name(model));
    AlignSettings settings;
    settings.model = model;
    settings.region = imaging::Box{80, 28, 180, 108};
    const lenticular::AlignResult result = lenticular::align_sequence(views, settings, {});
    for (int k = 0; k < 5; ++k) {
      SCOPED_TRACE(k);
      const Matrix3& m = result.alignments[static_cast<std::size_t>(k)].matrix;
      // The plane's centre goes back to where the main view shows it.
      const imaging::Point centre = imaging::Projective(m).map({130 + 3.0 * (k - 2), 68 + drifts[k]});
      EXPECT_NEAR(centre.x, 130, 0.05);
      EXPECT_NEAR(centre.y, 68, 0.1);
    }
    if (model != Motion::translation) continue;
    // The background keeps its own parallax against the plane in the aligned views.
    const imaging::Box shift{result.box.left, result.box.top, result.box.right, result.box.bottom};
    const imaging::Box background{10 - shift.left, 122 - shift.top, 230 - shift.left, 172 - shift.top};
    const imaging::AlignmentReference on_background(result.views[2], background);
    const imaging::AlignmentEstimate e = imaging::estimate_alignment(on_background, result.views[4], Motion::translation);
    ASSERT_TRUE(e.converged()) << e.failure;
    EXPECT_NEAR(e.view_to_reference[0][2], 8, 0.1);
    EXPECT_NEAR(e.view_to_reference[1][2], 0, 0.1);
  }
}

TEST(AlignSequence, FailuresNameTheViewAndChangeNothing) {
  imaging::Sequence views;
  for (int k = 0; k < 3; ++k)
    views.push_back(test_support::photo_view(W, H, translation(2.0 * k, -1.0 * k), 2, static_cast<std::uint64_t>(k)));
  imaging::Sequence with_flat = imaging::share_sequence(views);
  with_flat[2] = imaging::Image(W, H, imaging::Mode::RGB, {128, 128, 128, 255});
  try {
    lenticular::align_sequence(with_flat, {}, {});
    FAIL() << "a flat view was aligned";
  } catch (const lenticular::AlignError& e) {
    EXPECT_NE(std::string(e.what()).find("view 3: too little texture"), std::string::npos) << e.what();
  }
  // A region of the main view without texture, one outside the views, one too small.
  imaging::Sequence painted = imaging::copy_sequence(views);
  for (int y = 20; y < 120; ++y)
    for (int x = 20; x < 120; ++x)
      for (int b = 0; b < 3; ++b) painted[1].at(x, y, b) = 60;
  AlignSettings settings;
  settings.region = imaging::Box{30, 30, 110, 110};
  EXPECT_THROW(lenticular::align_sequence(painted, settings, {}), lenticular::AlignError);
  settings.region = imaging::Box{200, 30, 260, 110};
  EXPECT_THROW(lenticular::align_sequence(views, settings, {}), lenticular::AlignError);
  settings.region = imaging::Box{30, 30, 50, 110};
  EXPECT_THROW(lenticular::align_sequence(views, settings, {}), lenticular::AlignError);
  settings = {};
  settings.main = 3;
  EXPECT_THROW(lenticular::align_sequence(views, settings, {}), lenticular::AlignError);
}

TEST(AlignSequence, CommonBoxOfTheAlignedViews) {
  const auto box = [](std::vector<Matrix3> matrices, int order = 1) {
    std::vector<lenticular::ViewAlignment> a;
    for (const Matrix3& m : matrices) a.push_back({m, {}, 0, true, {}});
    return lenticular::common_box(a, 100, 80, order);
  };
  const Matrix3 id = imaging::identity_matrix();
  EXPECT_EQ(box({id, id}), (imaging::Box{0, 0, 100, 80}));
  // A view moved right by 3.5 and up by 2 covers main-view columns 3.5..102.5, rows −2..77.
  EXPECT_EQ(box({id, translation(3.5, -2)}), (imaging::Box{4, 0, 100, 78}));
  EXPECT_EQ(box({translation(-4, 1), id, translation(3, -2)}), (imaging::Box{3, 1, 96, 78}));
  EXPECT_EQ(box({id, translation(3, 0)}, 3), (imaging::Box{4, 1, 99, 79}));
  // A turn of 2 degrees about the centre loses its corners' reach on every side.
  const imaging::Box turned = box({id, similarity_about(49.5, 39.5, 1, 2, 0, 0)});
  EXPECT_EQ(turned, (imaging::Box{2, 2, 98, 78}));
  EXPECT_THROW(box({id, translation(150, 0)}), lenticular::AlignError);
}

TEST(AlignReport, OneObjectPerViewInOrder) {
  std::vector<lenticular::ViewAlignment> alignments(3);
  alignments[0].matrix = translation(1.5, -2);
  alignments[0].parameters = {1.5, -2};
  alignments[0].residual = 1.25;
  alignments[1].parameters = {0, 0};
  alignments[2] = {imaging::identity_matrix(), {}, 0, false, "too little texture in the view"};
  const nlohmann::json report = nlohmann::json::parse(lenticular::alignment_report(alignments));
  ASSERT_EQ(report.size(), 3u);
  EXPECT_EQ(report[0]["view"], 1);
  EXPECT_EQ(report[0]["matrix"], nlohmann::json::parse("[[1,0,1.5],[0,1,-2],[0,0,1]]"));
  EXPECT_EQ(report[0]["parameters"], nlohmann::json::parse("[1.5,-2]"));
  EXPECT_EQ(report[0]["residual"], 1.25);
  EXPECT_EQ(report[0]["converged"], true);
  EXPECT_FALSE(report[0].contains("failure"));
  EXPECT_EQ(report[1]["matrix"], nlohmann::json::parse("[[1,0,0],[0,1,0],[0,0,1]]"));
  EXPECT_TRUE(report[2]["matrix"].is_null());
  EXPECT_EQ(report[2]["converged"], false);
  EXPECT_EQ(report[2]["failure"], "too little texture in the view");
  // The keys come in the stated order.
  const std::string text = lenticular::alignment_report(alignments);
  EXPECT_LT(text.find("\"view\""), text.find("\"matrix\""));
  EXPECT_LT(text.find("\"residual\""), text.find("\"converged\""));
}

TEST(AlignSettings, FromTheFormAndTheMainView) {
  const lenticular::FormTable table = lenticular::align_table(7);
  ASSERT_EQ(table.fields.size(), 1u);
  EXPECT_EQ(table.fields[0].label, "Main view");
  EXPECT_EQ(std::get<long long>(table.fields[0].default_value), 4);
  EXPECT_EQ(table.fields[0].max, 7);
  lenticular::Settings record;
  record.set("main", 5LL);
  record.set("Model", std::string("projective"));
  const AlignSettings settings = lenticular::align_settings(record, 3);
  EXPECT_EQ(settings.model, Motion::projective);
  EXPECT_EQ(settings.main, 4);
  EXPECT_EQ(settings.order, 3);
  EXPECT_EQ(lenticular::main_view({}, 7), 3u);
  EXPECT_EQ(lenticular::main_view({}, 4), 2u);
  EXPECT_EQ(lenticular::main_view(settings, 7), 4u);
  EXPECT_THROW(lenticular::main_view(settings, 4), lenticular::AlignError);
}

}  // namespace
