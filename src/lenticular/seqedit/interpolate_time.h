// SPDX-License-Identifier: GPL-3.0-or-later
// Interpolate, time: the estimates made before a job, the durations and completion times
// shown while it runs, and the texts of the intro window and the progress label.
//
// Seconds are real numbers. R2 rounds to two decimals and R to whole seconds, ties to
// even; T truncates toward zero; "mod" is the floor remainder. Unit words are always
// plural ("1 hours"). Completion times are local wall-clock times with English month
// names, whatever the locale.
#pragma once

#include <cstddef>
#include <ctime>
#include <string>

namespace lenticular {

/// The size the estimates are measured at: w' = min(W, 350), h' = T(H × w' / W) (at least
/// one pixel).
struct EstimateSize {
  int width = 0;
  int height = 0;
  bool operator==(const EstimateSize&) const = default;
};
EstimateSize estimate_size(int W, int H);

/// Seconds measured on the w' × h' copies scaled to W × H: seconds × (W × H) / (w' × h').
double scale_estimate(double seconds, int W, int H, const EstimateSize& size);

/// Rounded to two decimals.
double R2(double x);

/// The full job of a fresh run: R2(R2((N − 1) × te_flow) + R2(n_int × te_int)).
double fresh_total(int N, int n_int, double te_flow, double te_int);
/// What remains of a resumed job: R2(R2(run_flows × te_flow) + R2(remaining × te_int)).
double resumed_total(long long run_flows, long long remaining, double te_flow, double te_int);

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

/// The time the progress window shows as remaining:
/// (run_flows − flows_done) × te_flow + (n_comp − k) × te_int, k the frames that exist.
double time_remaining(long long run_flows, long long flows_done, double te_flow, std::size_t n_comp, std::size_t k,
                      double te_int);

/// The length in pixels of the progress window's slider, which grows as frames arrive:
/// T(canvas_width × frames so far / n_int).
int progress_slider_length(int canvas_width, std::size_t frames, int n_int);

/// The label right of the partial count: " frames out of " + n + " and continue later", n
/// being n_int in a fresh job and the frames remaining in a resumed one.
std::string partial_label(long long n);

/// The progress label after a frame. After the first frame of the run: "Estimated
/// completion time: " + completion text. After later ones: shown + " frames out of " +
/// remaining + " computed. Estimated completion time: " + completion text, or shown +
/// " frames computed" once the time remaining is 0 or less.
std::string progress_text(bool first_frame, std::size_t shown, long long remaining, double seconds_left,
                          const std::tm& at);

}  // namespace lenticular
