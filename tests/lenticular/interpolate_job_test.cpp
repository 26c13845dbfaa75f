// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "imaging/ops/ops.h"
#include "lenticular/seqedit/interpolate_job.h"
#include "lenticular/seqedit/resume_file.h"
#include "support/golden_png.h"
#include "support/rendered_scene.h"
#include "support/temp_dir.h"

using namespace lenticular;
using imaging::Image;
using imaging::Mode;

namespace {

/// N views of one grey level each (10, 20, …), so an engine can tell which pair it got.
imaging::Sequence level_views(int n) {
  imaging::Sequence views;
  for (int k = 1; k <= n; ++k) views.emplace_back(4, 3, Mode::RGB, imaging::Colour{static_cast<std::uint8_t>(10 * k), 0, 0, 0});
  return views;
}

/// A clock whose time a test moves: every reading adds `tick` seconds.
struct FakeClock {
  double now = 0;
  double tick = 0;
  Clock clock() {
    return [this] { return now += tick; };
  }
};

/// An engine that records the first view of every pair it is asked for and returns zero
/// flows (the frames are then blends of the two views); with a fake clock, each pair's
/// flows take `seconds` on it.
struct CountingEngine {
  std::vector<int> pairs;
  FakeClock* fake = nullptr;
  double seconds = 0;
  FlowEngine engine() {
    return [this](const Image& a, const Image&, InterpolationAlgorithm algorithm, imaging::Progress&) {
      if (fake) fake->now += seconds;
      pairs.push_back(a.at(0, 0) / 10 - 1);
      PairFlows flows{imaging::FlowField(a.width(), a.height(), a.bands()), std::nullopt};
      if (algorithm == InterpolationAlgorithm::bi_directional) flows.backward = flows.forward;
      return flows;
    };
  }
};

InterpolationJob job_of(imaging::Sequence views, int n_int, InterpolationAlgorithm algorithm) {
  return fresh_job(std::move(views), {n_int, algorithm}, PixelAspect{});
}

}  // namespace

TEST(InterpolateJob, FlowsOncePerPairAndViewsUnchanged) {
  struct Case {
    int N, n_int;
    std::vector<int> pairs;  // pairs whose flows are computed, in order
  };
  for (const Case& c : {Case{5, 9, {0, 1, 2, 3}}, Case{9, 5, {}}, Case{3, 4, {0, 1}}, Case{5, 2, {}}, Case{2, 6, {0}}}) {
    SCOPED_TRACE(std::to_string(c.N) + " views to " + std::to_string(c.n_int));
    CountingEngine counting;
    InterpolationJob job = job_of(level_views(c.N), c.n_int, InterpolationAlgorithm::bi_directional);
    std::vector<FrameReport> reports;
    const long long computed = add_frames(job, static_cast<std::size_t>(c.n_int), counting.engine(),
                                          [&](const InterpolationJob&, const FrameReport& r) { reports.push_back(r); });
    EXPECT_EQ(counting.pairs, c.pairs);
    EXPECT_EQ(computed, static_cast<long long>(c.pairs.size()));
    ASSERT_EQ(job.frames.size(), static_cast<std::size_t>(c.n_int));
    EXPECT_EQ(job.frames.front(), job.views.front());
    EXPECT_EQ(job.frames.back(), job.views.back());
    ASSERT_EQ(reports.size(), job.frames.size());
    EXPECT_TRUE(reports.front().first_of_run);
    EXPECT_EQ(reports.back().k, job.frames.size());
  }
  // N = 9 to 5 frames: views 1, 3, 5, 7, 9.
  InterpolationJob job = job_of(level_views(9), 5, InterpolationAlgorithm::unidirectional);
  add_frames(job, 5);
  for (int j = 0; j < 5; ++j) EXPECT_EQ(job.frames[static_cast<std::size_t>(j)].at(0, 0), 10 * (2 * j + 1));
}

TEST(InterpolateJob, ResumedLoopTakesOverStoredFramesAndFlows) {
  // Five views to nine frames: positions 0, 0.5, 1, 1.5, 2, …
  struct Case {
    std::size_t stored;
    std::vector<int> pairs_after;  // pairs the resumed run computes
  };
  // Stored up to 1.5 (inside pair 1), up to the view at 2, or up to the view at 1 after
  // pair 0: every following pair computes its own flows, never one already done.
  for (const Case& c : {Case{4, {2, 3}}, Case{5, {2, 3}}, Case{3, {1, 2, 3}}}) {
    SCOPED_TRACE(c.stored);
    CountingEngine counting;
    InterpolationJob job = job_of(level_views(5), 9, InterpolationAlgorithm::bi_directional);
    add_frames(job, c.stored, counting.engine());
    counting.pairs.clear();
    add_frames(job, 9, counting.engine());
    EXPECT_EQ(counting.pairs, c.pairs_after);
  }
  // Three views to nine frames: positions 0, 0.25, 0.5, 0.75, 1, … Stopping after 0.25 and
  // resuming: 0.5 and 0.75 use the stored flows of pair 0; pair 1 computes its own.
  CountingEngine counting;
  InterpolationJob job = job_of(level_views(3), 9, InterpolationAlgorithm::unidirectional);
  add_frames(job, 2, counting.engine());
  EXPECT_EQ(counting.pairs, (std::vector<int>{0}));
  std::vector<bool> taken;
  add_frames(job, 9, counting.engine(), [&](const InterpolationJob&, const FrameReport& r) { taken.push_back(r.taken_over); });
  EXPECT_EQ(counting.pairs, (std::vector<int>{0, 1}));
  EXPECT_EQ(taken, (std::vector<bool>{true, true, false, false, true, false, false, false, true}));
}

// Interpolate estimated "20 minutes, 33 seconds" for a 12-second job: it timed a reduced
// copy and scaled it, and counted a synthesis for every frame and flows for every pair.
// The estimate now times the job's first pair at full size (on this fake clock each pair's
// flows take 3 s and every reading 0.25 s, so a synthesis takes 0.25 s) and counts the
// work left exactly; the run then takes what was estimated.
TEST(InterpolateJob, EstimateTimesTheFirstUnitAndTheRunTakesIt) {
  FakeClock fake{0, 0.25};
  CountingEngine counting{{}, &fake, 3};
  // Five views to nine frames: 0, 0.5, 1, …, 4: four pairs, four frames between views.
  InterpolationJob job = job_of(level_views(5), 9, InterpolationAlgorithm::bi_directional);
  measure_estimates(job, counting.engine(), fake.clock());
  EXPECT_EQ(counting.pairs, (std::vector<int>{0}));  // the first unit of work, kept
  EXPECT_DOUBLE_EQ(job.te_flow, 3.25);
  EXPECT_DOUBLE_EQ(job.te_int, 0.25);
  EXPECT_EQ(remaining_work(job, 9), (JobWork{3, 4}));  // pair 0's flows are done
  EXPECT_EQ(intro_text(job, false),
            "The time needed for full interpolation is 11 seconds. Choose one of the options below:");  // 10.75 s

  const double start = fake.now;
  std::vector<double> left;
  std::vector<std::string> texts;
  std::tm at{};
  add_frames(
      job, 9, counting.engine(),
      [&](const InterpolationJob&, const FrameReport& r) {
        left.push_back(r.seconds_left);
        texts.push_back(frame_progress_text(r, at));
      },
      imaging::no_progress(), fake.clock());
  EXPECT_EQ(counting.pairs, (std::vector<int>{0, 1, 2, 3}));  // pair 0 not computed again
  // The run takes the estimate on the clock, and a tick for the first reading of each of
  // its seven timings.
  EXPECT_NEAR(fake.now - start, 10.75 + 0.25 * 7, 1e-9);
  EXPECT_DOUBLE_EQ(left[1], 3 * 3.25 + 3 * 0.25);  // after the first frame between views
  EXPECT_DOUBLE_EQ(left.back(), 0);
  EXPECT_EQ(texts.front(), "Estimated completion time: by 00:00:00");  // a view: nothing timed yet
  EXPECT_EQ(texts[1], "2 frames out of 9 computed. Estimated completion time: by 00:00:00");
  EXPECT_EQ(texts.back(), "9 frames computed");  // no estimate after the end

  // Every frame a view: nothing to compute, nothing to estimate.
  InterpolationJob views_only = job_of(level_views(9), 5, InterpolationAlgorithm::unidirectional);
  measure_estimates(views_only, counting.engine(), fake.clock());
  EXPECT_EQ(remaining_work(views_only, 5), (JobWork{0, 0}));
  EXPECT_EQ(intro_text(views_only, false),
            "The time needed for full interpolation is 0 seconds. Choose one of the options below:");
}

// A resumed job: the intro counts what remains from the stored frames and flows, and the
// progress counts every frame that exists, the stored ones included, against the run's
// target, ending without an estimate.
TEST(InterpolateJob, ResumedIntroAndProgressTexts) {
  InterpolationJob job = job_of(level_views(3), 9, InterpolationAlgorithm::unidirectional);
  CountingEngine counting;
  add_frames(job, 2, counting.engine());  // positions 0 and 0.25: pair 0's flows are stored
  job.flows_pair.reset();                 // as read back from the resume file
  job.te_flow = 30;
  job.te_int = 10;
  // 7 frames remain, 5 of them between views; pair 1 still needs its flows: 30 + 50 s.
  EXPECT_EQ(remaining_work(job, 9), (JobWork{1, 5}));
  EXPECT_EQ(intro_text(job, true),
            "7 frames remain to be computed. The time needed to complete the interpolation is 80 seconds. "
            "Choose one of the options below:");

  std::tm at{};
  at.tm_hour = 9;
  std::vector<std::string> texts;
  add_frames(job, 9, counting.engine(), [&](const InterpolationJob&, const FrameReport& r) {
    EXPECT_EQ(r.stored, 2u);
    EXPECT_EQ(r.remaining, 7);
    texts.push_back(frame_progress_text(r, at));
  });
  ASSERT_EQ(texts.size(), 9u);
  const std::string completion = "Estimated completion time: by 09:00:00";
  // Two frames taken over, then the first new one, counted with the stored ones.
  for (std::size_t k = 0; k < 2; ++k) EXPECT_EQ(texts[k], completion) << k;
  EXPECT_EQ(texts[2].substr(0, 28), "3 frames out of 9 computed. ");
  EXPECT_EQ(texts[8], "9 frames computed");
}

// A job split into runs and resumed from its file gives the frames of an uninterrupted run.
TEST(InterpolateJob, ResumeRoundTripMatchesUninterruptedRun) {
  imaging::Sequence views;
  for (int k = 0; k < 3; ++k) views.push_back(test_support::render_view(40, 28, k, 0.05));
  for (const auto algorithm : {InterpolationAlgorithm::bi_directional, InterpolationAlgorithm::unidirectional}) {
    SCOPED_TRACE(algorithm_value(algorithm));
    InterpolationJob whole = job_of(imaging::copy_sequence(views), 7, algorithm);
    add_frames(whole, 7);
    // Stop inside pair 0 (after 1/3), and for bi-directional also at a view (after 1),
    // resuming from the file.
    const bool bi = algorithm == InterpolationAlgorithm::bi_directional;
    for (const std::size_t stop : bi ? std::vector<std::size_t>{2, 4} : std::vector<std::size_t>{2}) {
      test_support::TempDir dir;
      InterpolationJob part = job_of(imaging::copy_sequence(views), 7, algorithm);
      add_frames(part, stop);
      part.first_out = dir / "frame_0.png";
      write_resume_file(resume_file_path(part.first_out), part);
      InterpolationJob resumed = read_resume_file(dir / resume_file_name);
      EXPECT_EQ(resumed.frames.size(), stop);
      add_frames(resumed, 7);
      ASSERT_EQ(resumed.frames.size(), 7u);
      for (std::size_t j = 0; j < 7; ++j) EXPECT_EQ(resumed.frames[j], whole.frames[j]) << "stop " << stop << ", frame " << j;
    }
  }
}

// Frames synthesised halfway between rendered views come closer to the held-out true
// middle views than cross-fades do, in colour and in grey (one band).
TEST(InterpolateJob, SynthesisedFramesApproachHeldOutViews) {
  for (const Mode mode : {Mode::RGB, Mode::L}) {
    imaging::Sequence views;
    for (int k = 0; k < 3; ++k) views.push_back(imaging::convert(test_support::render_view(64, 40, k, 0.04), mode));
    InterpolationJob job = job_of(imaging::copy_sequence(views), 5, InterpolationAlgorithm::bi_directional);
    add_frames(job, 5);
    double flow_db = 0, fade_db = 0;
    for (int k = 0; k < 2; ++k) {
      const Image truth = imaging::convert(test_support::render_view(64, 40, k + 0.5, 0.04), mode);
      flow_db += test_support::psnr(job.frames[static_cast<std::size_t>(2 * k + 1)], truth) / 2;
      fade_db += test_support::psnr(imaging::blend(views[static_cast<std::size_t>(k)], views[static_cast<std::size_t>(k) + 1], 0.5), truth) / 2;
    }
    RecordProperty(imaging::mode_name(mode) + "_flow_db", std::to_string(flow_db));
    RecordProperty(imaging::mode_name(mode) + "_fade_db", std::to_string(fade_db));
    EXPECT_GT(flow_db, fade_db + 2) << imaging::mode_name(mode) << ": " << flow_db << " dB against " << fade_db;
  }
}

// The reference synthesis: both algorithms from stored flows, the blend ties to even.
TEST(InterpolateJob, SynthesisMatchesReference) {
  const std::filesystem::path golden = std::filesystem::path(KORVANE_TEST_DIR) / "golden" / "warp";
  auto floats = [&](const std::string& file) {
    std::ifstream in(golden / file, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<float> values(bytes.size() / 4);
    std::memcpy(values.data(), bytes.data(), values.size() * 4);  // stored little-endian, as this machine
    return values;
  };
  auto png = [&](const std::string& file) { return test_support::read_png((golden / file).string(), Mode::RGB); };
  std::ifstream cases(golden / "cases.txt");
  int count = 0;
  for (std::string line; std::getline(cases, line);) {
    std::istringstream fields(line);
    std::vector<std::string> f;
    for (std::string word; fields >> word;) f.push_back(word);
    if (f.empty() || f[0] != "synthesis") continue;
    ++count;
    SCOPED_TRACE(f[1]);
    const Image a = png(f[4]), b = png(f[5]);
    PairFlows flows{imaging::FlowField(a.width(), a.height(), 3), std::nullopt};
    flows.forward.v = floats(f[9]);
    flows.forward.u = floats(f[10]);
    if (f[2] == "bi_directional") {
      flows.backward = imaging::FlowField(a.width(), a.height(), 3);
      flows.backward->v = floats(f[11]);
      flows.backward->u = floats(f[12]);
    }
    const double t = std::stod(f[3]);
    EXPECT_EQ(interpolate_color(a, flows.forward, t), png(f[6]));
    EXPECT_EQ(synthesize(a, b, flows, t), png(f[8]));
  }
  EXPECT_EQ(count, 3);
}
