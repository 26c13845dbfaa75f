// SPDX-License-Identifier: GPL-3.0-or-later
#include "lenticular/seqedit/interpolate_job.h"

#include <algorithm>

#include "imaging/resample/resample.h"
#include "lenticular/sequence/sequence_files.h"
#include "lenticular/seqedit/interpolate_time.h"

namespace lenticular {

namespace {

// The pair whose flows the job holds: flows_pair, or the pair of its last stored frame
// between views.
std::optional<int> held_pair(const InterpolationJob& job, const std::vector<double>& c) {
  // Without flows there is no pair to name, even if flows_pair is set.
  if (!job.flows) return std::nullopt;
  if (job.flows_pair) return job.flows_pair;
  std::optional<int> pair;
  // Each stored frame between views overwrites pair, so the last one wins. With 3 views and n_int
  // 5 the positions are 0, 0.5, 1, 1.5 and 2: two or three stored frames give pair 0, four or five
  // give pair 1, because a frame that is a view changes nothing.
  for (std::size_t j = 0; j < job.frames.size() && j < c.size(); ++j)
    if (const FramePlace place = frame_place(c[j]); !place.integral) pair = place.first;
  return pair;
}

// A mean time kept as it grows: the estimate's time counts as one sample.
struct MeanTime {
  double sum = 0;
  long long count = 0;
  explicit MeanTime(double estimate) {
    // An estimate of 0 means nothing was measured; counting it as a sample would drag the mean
    // down.
    if (estimate > 0) add(estimate);
  }
  void add(double seconds) {
    sum += seconds;
    ++count;
  }
  // The fallback avoids dividing by zero while there are no samples.
  double mean(double fallback) const { return count > 0 ? sum / static_cast<double>(count) : fallback; }
};

bool same_shape(const imaging::Image& a, const imaging::Image& b) {
  return a.width() == b.width() && a.height() == b.height() && a.mode() == b.mode();
}

bool fits(const imaging::FlowField& flow, const imaging::Image& view) {
  // The factors are widened before they are multiplied, so the product for a large view is not
  // computed in int.
  const std::size_t n = static_cast<std::size_t>(view.width()) * static_cast<std::size_t>(view.height()) *
                        static_cast<std::size_t>(view.bands());
  return flow.width == view.width() && flow.height == view.height() && flow.channels == view.bands() &&
         flow.v.size() == n && flow.u.size() == n;
}

}  // namespace

// Each test relies on the ones before it, since fail throws: front() needs a view to exist, and
// the later comparisons need a first view with pixels. Keep the order when adding tests.
void check_job(const InterpolationJob& job, const std::string& what) {
  auto fail = [&](const std::string& cause) { throw SequenceError("Error", what + ": " + cause); };
  if (job.views.size() < 2) fail("the input views are missing (at least two are needed)");
  const imaging::Image& first = job.views.front();
  if (first.empty()) fail("the input views have no pixels");
  for (const imaging::Image& view : job.views)
    if (!same_shape(view, first)) fail("the input views differ in size or mode");
  if (job.n_int < 2) fail("at least two frames must be required");
  // Checked before the frame positions are planned: a count from a typing slip or a
  // damaged file must not become an allocation.
  check_sequence_size(job.n_int, first, what);
  // n_int is at least 2 here, so the cast to an unsigned type cannot wrap.
  if (job.frames.size() > static_cast<std::size_t>(job.n_int)) fail("it holds more frames than are required");
  for (const imaging::Image& frame : job.frames)
    if (!same_shape(frame, first)) fail("a stored frame differs from the views in size or mode");
  if (job.flows && (!fits(job.flows->forward, first) || (job.flows->backward && !fits(*job.flows->backward, first))))
    fail("the stored flows do not match the views");
}

InterpolationJob fresh_job(imaging::Sequence views, const InterpolateSettings& settings, const PixelAspect& PAR) {
  InterpolationJob job;
  job.views = std::move(views);
  job.algorithm = settings.algorithm;
  job.n_int = settings.n_int;
  job.PAR = PAR;
  // Runs once the fields it reads are filled in, so a bad set of views or frame count throws
  // before a job reaches the caller.
  check_job(job, "Cannot interpolate");
  return job;
}

JobWork remaining_work(const InterpolationJob& job, std::size_t n_comp) {
  const std::vector<double> c = frame_coordinates(static_cast<int>(job.views.size()), job.n_int);
  std::optional<int> pair = held_pair(job, c);
  JobWork work;
  // Counting starts after the stored frames. With 3 views, n_int 5, two frames stored and the
  // flows of pair 0 held, the positions left are 1, 1.5 and 2: one frame to synthesise and one
  // flow, for pair 1. From an empty job it would be two of each.
  for (std::size_t j = job.frames.size(); j < std::min(n_comp, c.size()); ++j) {
    const FramePlace place = frame_place(c[j]);
    if (place.integral) continue;
    ++work.frames;
    // An empty optional differs from every pair number, so a job that holds no flows counts its
    // first pair too. This mirrors the test in add_frames, and the two must change together or the
    // estimate drifts from the work done.
    if (pair != place.first) {
      ++work.flows;
      pair = place.first;
    }
  }
  return work;
}

std::string intro_text(const InterpolationJob& job, bool resumed) {
  const double seconds =
      job_seconds(remaining_work(job, static_cast<std::size_t>(job.n_int)), job.te_flow, job.te_int);
  if (!resumed) return fresh_intro_text(seconds);
  return resumed_intro_text(static_cast<long long>(job.remaining()), seconds);
}

std::string frame_progress_text(const FrameReport& report, const std::tm& at) {
  return progress_text(report.k, report.n_comp, report.timed, report.seconds_left, at);
}

FlowEngine tvl1_engine() {
  return [](const imaging::Image& a, const imaging::Image& b, InterpolationAlgorithm algorithm,
            imaging::Progress& progress) { return pair_flows(a, b, algorithm, progress); };
}

void measure_estimates(InterpolationJob& job, const FlowEngine& engine, const Clock& clock) {
  check_job(job, "Cannot interpolate");
  // Cleared first so that the early return below leaves both estimates at 0 rather than at old
  // values.
  job.te_flow = job.te_int = 0;
  const std::vector<double> c = frame_coordinates(static_cast<int>(job.views.size()), job.n_int);
  // Finds nothing when the positions all fall on views, as with 5 views and 3 frames at 0, 2 and
  // 4.
  const auto first = std::find_if(c.begin(), c.end(), [](double x) { return !is_integral(x); });
  if (first == c.end()) return;  // every frame is a view: nothing to compute
  const FramePlace place = frame_place(*first);
  const imaging::Image& a = job.views[static_cast<std::size_t>(place.first)];
  // The second view exists: a position between views lies below N − 1, so place.first is at most N
  // − 2.
  const imaging::Image& b = job.views[static_cast<std::size_t>(place.first) + 1];
  // The run needs these flows first; they stay in the job so it does not compute them again.
  double start = clock();
  job.flows = engine(a, b, job.algorithm, imaging::no_progress());
  // No frames are stored yet to derive the pair from, so it is recorded here; held_pair then lets
  // add_frames reuse these flows.
  job.flows_pair = place.first;
  job.te_flow = clock() - start;
  start = clock();
  // The frame is discarded, as only the time it takes is wanted; add_frames makes it again when
  // its turn comes.
  synthesize(a, b, *job.flows, place.t);
  job.te_int = clock() - start;
}

long long add_frames(InterpolationJob& job, std::size_t n_comp, const FlowEngine& engine, const FrameObserver& observer,
                     imaging::Progress& progress, const Clock& clock) {
  check_job(job, "Cannot interpolate");
  const std::size_t n_calculated = job.frames.size();
  // A run never drops stored frames and never passes n_int. std::clamp needs its lower bound not
  // above the upper one, which check_job has just ensured.
  n_comp = std::clamp(n_comp, n_calculated, static_cast<std::size_t>(job.n_int));
  const std::vector<double> c = frame_coordinates(static_cast<int>(job.views.size()), job.n_int);
  FrameReport report;
  report.n_comp = n_comp;
  report.stored = n_calculated;
  report.remaining = static_cast<long long>(job.remaining());
  report.left = remaining_work(job, n_comp);
  // The stored te values seed the means, so a resumed job starts from its earlier timings instead
  // of from nothing.
  MeanTime flow_time(job.te_flow), frame_time(job.te_int);
  std::optional<int> pair = held_pair(job, c);  // the pair whose flows the job holds
  progress.stage("Interpolating...");
  // Past the stored frames each pass appends exactly one frame, so job.frames.size() equals j
  // before the append and frames stay in position order.
  for (std::size_t j = 0; j < n_comp; ++j) {
    // A stop request throws between frames, leaving the job with the complete frames made so far.
    progress.check();
    const FramePlace place = frame_place(c[j]);
    report.taken_over = true;
    if (j < n_calculated) {
      // A stored frame, taken over as it is.
    } else if (place.integral) {
      // A view at a whole position is the frame itself; the two share its pixels.
      job.frames.push_back(job.views[static_cast<std::size_t>(place.view)].share());
    } else {
      const imaging::Image& a = job.views[static_cast<std::size_t>(place.first)];
      const imaging::Image& b = job.views[static_cast<std::size_t>(place.first) + 1];
      // Positions rise with j, so frames of one pair are neighbours and its flows are computed
      // once, then reused until the pair changes.
      if (pair != place.first || !job.flows) {
        const double start = clock();
        // If the engine throws, the assignment does not happen and flows and flows_pair still
        // describe the previous pair. Set flows_pair only after the flows are in place.
        job.flows = engine(a, b, job.algorithm, progress);
        job.flows_pair = place.first;
        flow_time.add(clock() - start);
        // With an estimate of 4 seconds and a first measured time of 2, the mean becomes 3.
        job.te_flow = flow_time.mean(job.te_flow);
        ++report.flows_done;
        report.left.flows = std::max(0LL, report.left.flows - 1);
        pair = place.first;
      }
      const double start = clock();
      job.frames.push_back(synthesize(a, b, *job.flows, place.t));
      frame_time.add(clock() - start);
      job.te_int = frame_time.mean(job.te_int);
      report.left.frames = std::max(0LL, report.left.frames - 1);
      report.taken_over = false;
      report.timed = true;
    }
    report.k = j + 1;
    report.first_of_run = j == 0;
    // Computed after the counts and means are updated, so the time left already excludes the frame
    // just made.
    report.seconds_left = job_seconds(report.left, job.te_flow, job.te_int);
    progress.fraction(static_cast<double>(j + 1) / static_cast<double>(n_comp));
    // Called last, when the frame is in the job and the report is up to date, so an observer sees
    // a consistent state.
    if (observer) observer(job, report);
  }
  return report.flows_done;
}

}  // namespace lenticular
