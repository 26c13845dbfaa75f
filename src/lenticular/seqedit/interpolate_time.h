// SPDX-License-Identifier: GPL-3.0-or-later
// Interpolate, time: the durations and completion times shown before and while a job
// runs, and the texts of the intro window and the progress label. The estimates
// themselves are measured on the job's own work (interpolate_job.h).
//
// Seconds are real numbers. R rounds to whole seconds, ties to even; T truncates toward
// zero; "mod" is the floor remainder. Unit words are always
// plural ("1 hours"). Completion times are local wall-clock times with English month
// names, whatever the locale.
#pragma once

#include <cstddef>
#include <ctime>
#include <string>

namespace lenticular {

/// Work a job still has to do: pair flows to compute and frames to synthesise (frames at
/// whole positions are views and cost nothing).
struct JobWork {
  long long flows = 0;
  long long frames = 0;
  bool operator==(const JobWork&) const = default;
};

/// The seconds that work takes at te_flow seconds a pair's flows and te_int a frame.
double job_seconds(const JobWork& work, double te_flow, double te_int);

/// The duration text of d seconds: "2 days, 1 hours, 0 minutes", "1 hours, 23 minutes",
/// "2 minutes, 5 seconds" or "45 seconds", the largest non-zero unit deciding.
std::string duration_text(double d);

/// The completion time text for a job that ends at `at` (local time), d seconds from now:
/// "by December-15 14:05:09" when d is a day or more, "by Day 15, 14:05:09" when an hour
/// or more, "by 14:05:09" otherwise.
std::string completion_time_text(double d, const std::tm& at);
/// The local time d seconds from now.
std::tm local_time_after(double d);

/// The intro window's information text of a fresh job: "The time needed for full
/// interpolation is " + duration text + ". Choose one of the options below:".
std::string fresh_intro_text(double total);
/// … of a resumed job: remaining + " frames remain to be computed. The time needed to
/// complete the interpolation is " + R(total) + " seconds. Choose one of the options
/// below:".
std::string resumed_intro_text(long long remaining, double total);

/// The length in pixels of the progress window's slider, which grows as frames arrive:
/// T(canvas_width × frames so far / n_int).
int progress_slider_length(int canvas_width, std::size_t frames, int n_int);

/// The label right of the partial count: " frames out of " + n + " and continue later", n
/// being n_int in a fresh job and the frames remaining in a resumed one.
std::string partial_label(long long n);

/// The progress label after a frame, `frames` being the frames that exist and `target`
/// those the run is to have: frames + " frames computed" once they are all there (no
/// estimate after the end); else "Estimated completion time: " + completion text until the
/// run has timed a frame of its own (`estimated` false), then frames + " frames out of " +
/// target + " computed. Estimated completion time: " + completion text.
std::string progress_text(std::size_t frames, std::size_t target, bool estimated, double seconds_left,
                          const std::tm& at);

}  // namespace lenticular
