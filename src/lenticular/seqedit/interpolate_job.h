// SPDX-License-Identifier: GPL-3.0-or-later
// Interpolate, the job: what a job holds (the thirteen items the resume file stores), the
// time estimates, and the frame loop that takes over stored frames and computes the rest,
// one pair's flows at a time.
//
// Estimates come from the job's own work timed on this machine: before a fresh job, the
// flows of the first pair it needs and the synthesis of that pair's first frame, at full
// size (the flows are kept, so the run does not compute them again); while it runs, the
// mean time of the flows and frames made so far. The work left is counted exactly: pairs
// whose flows are still to compute and frames at positions between views.
//
// Flows are computed once per pair of views and serve every frame of that pair; the
// flows of the last pair processed stay in the job so a resumed job does not compute
// them again. The loop reports after every frame and checks for a stop request between
// frames (and inside a flow computation). Frames come out the same whether a job runs in
// one go or is split and resumed.
#pragma once

#include <cstddef>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "imaging/image.h"
#include "imaging/progress.h"
#include "lenticular/clock.h"
#include "lenticular/picture/picture.h"
#include "lenticular/seqedit/interpolate_flow.h"
#include "lenticular/seqedit/interpolate_plan.h"
#include "lenticular/seqedit/interpolate_time.h"

namespace lenticular {

/// A job's state, in the order the resume file stores it.
struct InterpolationJob {
  imaging::Sequence views;   // 1. the input views
  imaging::Sequence frames;  // 2. the frames so far, input views at integral positions included
  InterpolationAlgorithm algorithm = InterpolationAlgorithm::bi_directional;  // 3
  int n_int = 2;                          // 4. frames required
  PixelAspect PAR;                        // 5
  std::string image_format = ".jpg";      // 6. suffix the frames are saved with
  std::filesystem::path first_out;        // 7. the first saved frame; empty until saved
  double te_flow = 0;                     // 8. seconds per pair's flows
  double te_int = 0;                      // 9. seconds per synthesised frame
  std::optional<PairFlows> flows;         // 10–13. flows of the last pair processed
  /// The pair `flows` belong to, when known without the stored frames (the estimate
  /// computed them before any frame); not stored.
  std::optional<int> flows_pair;

  /// Frames required minus frames stored.
  std::size_t remaining() const { return frames.size() >= static_cast<std::size_t>(n_int) ? 0 : static_cast<std::size_t>(n_int) - frames.size(); }
};

/// A fresh job for `views` (at least two, of one size and mode) and the form's settings.
/// Throws SequenceError for fewer than two views, views that differ in size or mode, or
/// n_int below 2.
InterpolationJob fresh_job(imaging::Sequence views, const InterpolateSettings& settings, const PixelAspect& PAR);

/// Checks that a job is consistent (two or more views of one size and mode, frames of that
/// size and mode and not more than n_int, flows of the views' size and bands). Throws
/// SequenceError("Error", `what` + ": " + the cause).
void check_job(const InterpolationJob& job, const std::string& what);

/// Computes the flows of one pair; replaceable so that tests can count or stub them.
using FlowEngine = std::function<PairFlows(const imaging::Image&, const imaging::Image&, InterpolationAlgorithm,
                                           imaging::Progress&)>;
/// The TV-L1 engine (pair_flows).
FlowEngine tvl1_engine();

/// The fresh job's estimates, timed with `clock` on the first unit of its work at full
/// size: the flows of the first pair that holds a frame between views (both directions
/// for bi-directional), kept in the job with flows_pair, and the synthesis of that pair's
/// first frame. Sets te_flow and te_int (both 0 when every frame is a view).
void measure_estimates(InterpolationJob& job, const FlowEngine& engine = tvl1_engine(),
                       const Clock& clock = monotonic_clock());

/// The work left to make frames up to n_comp from what the job holds: its frames, and the
/// flows it holds for the pair of its last frame between views (or flows_pair).
JobWork remaining_work(const InterpolationJob& job, std::size_t n_comp);

/// The intro window's information text: the duration of the whole job for a fresh job
/// (fresh_intro_text), the frames that remain and the seconds they take for a resumed one
/// (resumed_intro_text), from remaining_work and the job's te values.
std::string intro_text(const InterpolationJob& job, bool resumed);

/// What the loop tells after each frame.
struct FrameReport {
  std::size_t k = 0;          // frames that exist now
  std::size_t n_comp = 0;     // frames to have at the end of the run
  std::size_t stored = 0;     // frames the job held when the run began
  long long remaining = 0;    // frames still required when the run began
  bool taken_over = false;    // a stored frame (or a view) rather than a synthesised one
  bool first_of_run = false;  // the loop's first frame
  bool timed = false;         // the run has timed a frame of its own
  long long flows_done = 0;   // flows computed so far in this run
  JobWork left;               // work left to n_comp
  double seconds_left = 0;    // that work at the mean times measured so far
};
using FrameObserver = std::function<void(const InterpolationJob&, const FrameReport&)>;

/// The progress text after a frame (progress_text): the frames that exist against the
/// run's n_comp, the completion time alone until the run has timed a frame, and no
/// estimate once the frames are made. `at` is the local time seconds_left from now.
std::string frame_progress_text(const FrameReport& report, const std::tm& at);

/// add_frames: goes through the positions in order until n_comp frames exist (n_comp at
/// most n_int). A frame at an integral position is that view; a stored frame (one of the
/// job's frames when the loop starts) is taken over; any other frame is synthesised with
/// the flows of its pair, computed first when the pair differs from that of the previous
/// non-integral frame (te_flow becomes the time taken) and taken from the job otherwise.
/// te_flow and te_int become the mean times of the flows and syntheses timed so far (the
/// estimate's counting as one). The job's flows are, at first, those of flows_pair or of
/// the pair of the last stored non-integral frame, as the resume file holds them; a job
/// without them computes them when needed. Returns the flows computed in this run.
long long add_frames(InterpolationJob& job, std::size_t n_comp, const FlowEngine& engine = tvl1_engine(),
                     const FrameObserver& observer = {}, imaging::Progress& progress = imaging::no_progress(),
                     const Clock& clock = monotonic_clock());

}  // namespace lenticular
