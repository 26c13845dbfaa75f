// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "lenticular/numbers.h"
#include "lenticular/settings/form_model.h"
#include "lenticular/seqedit/interpolate_plan.h"
#include "lenticular/seqedit/interpolate_time.h"

using namespace lenticular;

namespace {

// Checks the arithmetic of interpolating views into frames: positions, flow counts, form settings
// and the time texts. Coordinates from frame_coordinates feed frame_place, fresh_run_flows and
// resumed_run_flows, so a wrong position can also shift the counts. The two helpers turn a
// coordinate vector into values that compare exactly, at three decimals, or into the frames that
// fall on a view. The time tests pass a fixed std::tm, which keeps the expected clock texts
// independent of the current time.
std::vector<double> rounded(const std::vector<double>& values) {
  std::vector<double> r;
  for (double v : values) r.push_back(round_half_even(v, 3));
  return r;
}

// Returns frame indices, not coordinates: 3 views to 4 frames put the integral coordinates 0 and 2
// at frames 0 and 3.
std::vector<int> integral_frames(const std::vector<double>& c) {
  std::vector<int> frames;
  for (std::size_t j = 0; j < c.size(); ++j)
    if (frame_place(c[j]).integral) frames.push_back(static_cast<int>(j));
  return frames;
}

}  // namespace

TEST(InterpolatePlan, FramePositions) {
  struct Case {
    int N, n_int;
    // Frame j lies at j·(N − 1)/(n_int − 1), so 3 views to 4 frames step by 2/3.
    std::vector<double> c;
    std::vector<int> views_at;  // 0-based frames that are views
    long long flows;            // flows(c_last): the count of a full fresh job
  };
  const Case cases[] = {
      {5, 9, {0, 0.5, 1, 1.5, 2, 2.5, 3, 3.5, 4}, {0, 2, 4, 6, 8}, 4},
      {5, 2, {0, 4}, {0, 1}, 4},
      {9, 5, {0, 2, 4, 6, 8}, {0, 1, 2, 3, 4}, 8},
      {3, 4, {0, 0.667, 1.333, 2}, {0, 3}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.N) + " views to " + std::to_string(c.n_int));
    const std::vector<double> coordinates = frame_coordinates(c.N, c.n_int);
    EXPECT_EQ(rounded(coordinates), c.c);
    // Compared without rounding, so the last frame must land exactly on the last view.
    EXPECT_EQ(coordinates.back(), c.N - 1);
    EXPECT_EQ(integral_frames(coordinates), c.views_at);
    EXPECT_EQ(fresh_run_flows(coordinates, coordinates.size()), c.flows);
  }
  const std::vector<double> c = frame_coordinates(3, 4);
  EXPECT_EQ(frame_place(c[1]).first, 0);
  EXPECT_NEAR(frame_place(c[1]).t, 2.0 / 3, 1e-12);
  EXPECT_EQ(frame_place(c[2]).first, 1);
  EXPECT_NEAR(frame_place(c[2]).t, 1.0 / 3, 1e-12);
  // 9e-7 off a whole number still counts as integral, 1e-6 off does not.
  EXPECT_TRUE(is_integral(3.0000009));
  EXPECT_FALSE(is_integral(2.999999));
  EXPECT_THROW(frame_coordinates(1, 5), std::runtime_error);
}

TEST(InterpolatePlan, FlowsPerRun) {
  EXPECT_EQ(flows(0), 0);
  EXPECT_EQ(flows(2), 2);
  EXPECT_EQ(flows(2.5), 3);
  const std::vector<double> c = frame_coordinates(5, 9);
  EXPECT_EQ(fresh_run_flows(c, 4), 2);          // up to 1.5
  // Flows up to the last finished frame are subtracted: frame 3 is at 1.5, which already took 2 of
  // the 4.
  EXPECT_EQ(resumed_run_flows(c, 4, 9), 2);     // 4 − flows(1.5)
  EXPECT_EQ(resumed_run_flows(c, 5, 9), 2);     // 4 − flows(2)
  EXPECT_EQ(resumed_run_flows(c, 4, 6), 1);     // a partial resumed run: up to 2.5
  EXPECT_EQ(frames_after_run(9, 0, std::nullopt), 9u);
  EXPECT_EQ(frames_after_run(9, 0, 4), 4u);
  // The result is the total done, capped at all frames: 4 + 3 = 7, but 4 + 30 stops at 9.
  EXPECT_EQ(frames_after_run(9, 4, 3), 7u);
  EXPECT_EQ(frames_after_run(9, 4, 30), 9u);
  for (const char* bad : {"1", "0", "-3", "2.5", "", "two"}) EXPECT_FALSE(partial_count(bad)) << bad;
  EXPECT_EQ(partial_count(" 2 "), 2);
}

TEST(InterpolatePlan, FormSettings) {
  FormModel form(interpolate_table(""));
  form.fill_defaults();
  form.set_entry("n_int", "24");
  form.select("Interpolation algorithm", "unidirectional");
  ASSERT_TRUE(form.get_settings().ok());
  EXPECT_EQ(interpolate_settings(form.settings_converted()),
            (InterpolateSettings{24, InterpolationAlgorithm::unidirectional}));
  form.set_entry("n_int", "1");
  EXPECT_FALSE(form.get_settings().ok());
}

TEST(InterpolateTime, TotalsAndTexts) {
  // 4 flows · 1.25 s + 9 frames · 0.5 s = 9.5 s.
  EXPECT_DOUBLE_EQ(job_seconds({4, 9}, 1.25, 0.5), 9.5);
  EXPECT_EQ(fresh_intro_text(125),
            "The time needed for full interpolation is 2 minutes, 5 seconds. Choose one of the options below:");
  // 2.5 rounds to the even 2 seconds.
  EXPECT_EQ(resumed_intro_text(5, 2.5),
            "5 frames remain to be computed. The time needed to complete the interpolation is 2 seconds. Choose one of "
            "the options below:");
  // 800 · 3 / 9 = 266.67 is cut down to 266.
  EXPECT_EQ(progress_slider_length(800, 3, 9), 266);
  EXPECT_EQ(partial_label(9), " frames out of 9 and continue later");
}

TEST(InterpolateTime, DurationAndCompletionTexts) {
  std::tm at{};
  // tm_mon counts from 0, so 11 is December.
  at.tm_mon = 11;
  at.tm_mday = 5;
  at.tm_hour = 7;
  at.tm_min = 4;
  at.tm_sec = 9;
  struct Case {
    double d;
    const char* duration;
    const char* completion;
  };
  // For the completion text the duration only picks the wording: a longer one adds the day, then
  // the month. 5000 s is 1 h 23 min 20 s, and the seconds are dropped.
  const Case cases[] = {
      {45, "45 seconds", "by 07:04:09"},
      {125, "2 minutes, 5 seconds", "by 07:04:09"},
      {5000, "1 hours, 23 minutes", "by Day 05, 07:04:09"},
      {90000, "1 days, 1 hours, 0 minutes", "by December-05 07:04:09"},
      {59.5, "60 seconds", "by 07:04:09"},  // seconds are rounded, ties to even
      {0.4, "0 seconds", "by 07:04:09"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(duration_text(c.d), c.duration) << c.d;
    EXPECT_EQ(completion_time_text(c.d, at), c.completion) << c.d;
  }
  EXPECT_EQ(progress_text(1, 9, false, 300, at), "Estimated completion time: by 07:04:09");
  EXPECT_EQ(progress_text(3, 9, true, 300, at), "3 frames out of 9 computed. Estimated completion time: by 07:04:09");
  // The last frame ended with "Estimated completion time: by …" when a time was left over.
  EXPECT_EQ(progress_text(9, 9, true, 12, at), "9 frames computed");
}
