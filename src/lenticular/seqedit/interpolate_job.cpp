// SPDX-License-Identifier: GPL-3.0-or-later
#include "lenticular/seqedit/interpolate_job.h"

#include <algorithm>
#include <chrono>

#include "imaging/resample/resample.h"
#include "lenticular/sequence/sequence_files.h"
#include "lenticular/seqedit/interpolate_time.h"

namespace lenticular {

namespace {

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

bool same_shape(const imaging::Image& a, const imaging::Image& b) {
  return a.width() == b.width() && a.height() == b.height() && a.mode() == b.mode();
}

bool fits(const imaging::FlowField& flow, const imaging::Image& view) {
  const std::size_t n = static_cast<std::size_t>(view.width()) * static_cast<std::size_t>(view.height()) *
                        static_cast<std::size_t>(view.bands());
  return flow.width == view.width() && flow.height == view.height() && flow.channels == view.bands() &&
         flow.v.size() == n && flow.u.size() == n;
}

}  // namespace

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
  check_job(job, "Cannot interpolate");
  return job;
}

std::string intro_text(const InterpolationJob& job, bool resumed) {
  const int N = static_cast<int>(job.views.size());
  if (!resumed) return fresh_intro_text(fresh_total(N, job.n_int, job.te_flow, job.te_int));
  const auto remaining = static_cast<long long>(job.remaining());
  const long long run_flows = resumed_run_flows(frame_coordinates(N, job.n_int), job.frames.size(),
                                                static_cast<std::size_t>(job.n_int));
  return resumed_intro_text(remaining, resumed_total(run_flows, remaining, job.te_flow, job.te_int));
}

std::string frame_progress_text(const FrameReport& report, const std::tm& at) {
  const std::size_t made = report.k > report.stored ? report.k - report.stored : 0;
  return progress_text(made <= 1, made, report.remaining, report.seconds_left, at);
}

FlowEngine tvl1_engine() {
  return [](const imaging::Image& a, const imaging::Image& b, InterpolationAlgorithm algorithm,
            imaging::Progress& progress) { return pair_flows(a, b, algorithm, progress); };
}

void measure_estimates(InterpolationJob& job, const FlowEngine& engine) {
  check_job(job, "Cannot interpolate");
  const int W = job.views[0].width(), H = job.views[0].height();
  const EstimateSize size = estimate_size(W, H);
  const imaging::Image a = imaging::resize(job.views[0], size.width, size.height, imaging::Filter::Bicubic);
  const imaging::Image b = imaging::resize(job.views[1], size.width, size.height, imaging::Filter::Bicubic);
  auto start = std::chrono::steady_clock::now();
  const PairFlows flows = engine(a, b, job.algorithm, imaging::no_progress());
  job.te_flow = scale_estimate(seconds_since(start), W, H, size);
  start = std::chrono::steady_clock::now();
  synthesize(a, b, flows, 0.5);
  job.te_int = scale_estimate(seconds_since(start), W, H, size);
}

long long add_frames(InterpolationJob& job, std::size_t n_comp, const FlowEngine& engine, const FrameObserver& observer,
                     imaging::Progress& progress) {
  check_job(job, "Cannot interpolate");
  const std::size_t n_calculated = job.frames.size();
  n_comp = std::clamp(n_comp, n_calculated, static_cast<std::size_t>(job.n_int));
  const std::vector<double> c = frame_coordinates(static_cast<int>(job.views.size()), job.n_int);
  FrameReport report;
  report.n_comp = n_comp;
  report.stored = n_calculated;
  report.remaining = static_cast<long long>(job.remaining());
  report.run_flows = resumed_run_flows(c, n_calculated, n_comp);
  std::optional<int> pair;  // the pair of the previous non-integral frame
  progress.stage("Interpolating...");
  for (std::size_t j = 0; j < n_comp; ++j) {
    progress.check();
    const FramePlace place = frame_place(c[j]);
    report.taken_over = true;
    if (j < n_calculated) {
      // A stored frame; it still tells which pair the stored flows belong to.
      if (!place.integral) pair = place.first;
    } else if (place.integral) {
      // A view at a whole position is the frame itself; the two share its pixels.
      job.frames.push_back(job.views[static_cast<std::size_t>(place.view)].share());
    } else {
      const imaging::Image& a = job.views[static_cast<std::size_t>(place.first)];
      const imaging::Image& b = job.views[static_cast<std::size_t>(place.first) + 1];
      if (pair != place.first || !job.flows) {
        const auto start = std::chrono::steady_clock::now();
        job.flows = engine(a, b, job.algorithm, progress);
        job.te_flow = seconds_since(start);
        ++report.flows_done;
        pair = place.first;
      }
      const auto start = std::chrono::steady_clock::now();
      job.frames.push_back(synthesize(a, b, *job.flows, place.t));
      job.te_int = seconds_since(start);
      report.taken_over = false;
    }
    report.k = j + 1;
    report.first_of_run = j == 0;
    report.seconds_left = time_remaining(report.run_flows, report.flows_done, job.te_flow, n_comp, report.k, job.te_int);
    progress.fraction(static_cast<double>(j + 1) / static_cast<double>(n_comp));
    if (observer) observer(job, report);
  }
  return report.flows_done;
}

}  // namespace lenticular
