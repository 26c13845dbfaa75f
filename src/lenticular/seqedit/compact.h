// SPDX-License-Identifier: GPL-3.0-or-later
// Compact: shortens a long, smooth sequence to a chosen length by Gaussian-weighted
// averaging of neighbouring views. The blur of the averaging removes the evenly spaced
// repetitions that sharp, deep objects show through the lens in a short sequence.
//
// Output view r is Σ_c gm[r, c] × view c, per pixel and band in real arithmetic, then
// snapped (within 1e-9 of a whole number) and truncated to 8 bits: two views of 100 and
// 101 weighted 0.5 each give 100. Degrees of blurring σ are rounded to two decimals, ties
// to even; the time estimate to whole seconds. Failures throw SequenceError with the
// window's title and a readable text. Rows are weighted in parallel; the result is the
// same for any thread count.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "imaging/image.h"
#include "imaging/progress.h"
#include "lenticular/clock.h"
#include "lenticular/picture/picture.h"
#include "lenticular/settings/form_table.h"
#include "lenticular/settings/setting_value.h"

namespace lenticular {

/// Magnification of the preview region and the width of the viewing blur that emulates
/// cross-talk between neighbouring views.
inline constexpr int compact_mag_factor = 4;
inline constexpr double compact_sigma_view = 1;
/// Slider positions run 0 … compact_slider_range.
inline constexpr int compact_slider_range = 100;

/// The Compact form's settings (lengths in mm).
struct CompactSettings {
  double pictw = 0;
  double picth = 0;
  int nim_av = 1;  // compacted sequence length
  double lpi = 0;
  std::string fitting = fit_horizontal;
  bool operator==(const CompactSettings&) const = default;
};

/// The Compact form ("Compact settings"): picture width and height (mm, or inches when
/// `inch`; at least 10 mm / 0.39 inch), "Compacted sequence length" (whole, at least 1),
/// "Lens lpi value (1/inch)" (at least 1); radio group "Fitting". Label column
/// label_width(os) characters; entries 10 wide.
FormTable compact_table(const std::string& os, bool inch);

/// The longest compacted sequence the window offers for n views: 2n − 1, the last length
/// whose shown view T(nim_av / 2) is still one of the n input views (and a preview of
/// that many regions stays small).
int compact_max_length(int n);
/// compact_table with compact_max_length(n) as the limit of "Compacted sequence length".
FormTable compact_table(const std::string& os, bool inch, int n);

/// The typed settings from the form's converted record. Throws SettingsError for a
/// missing key.
CompactSettings compact_settings(const Settings& converted);

/// A weight matrix: `rows` output views × `cols` input views, rows first.
struct WeightMatrix {
  int rows = 0;
  int cols = 0;
  std::vector<double> w;
  double at(int r, int c) const { return w[static_cast<std::size_t>(r) * static_cast<std::size_t>(cols) + static_cast<std::size_t>(c)]; }
};

/// make_gm: with σ' = max(σ, 0.1), row r centred on a_r = r × (n_seq − 1) / (n_av − 1)
/// (0 when n_av = 1) holds exp(−(c − a_r)² / (2σ'²)) for c = 0 … n_seq − 1, divided by the
/// row's sum. Throws SequenceError for n_av or n_seq below 1 or a σ that is not finite.
WeightMatrix make_gm(int n_av, int n_seq, double sigma);

/// The centre a_r of every output row.
std::vector<double> compact_centres(int n_av, int n_seq);

/// The largest degree of blurring: n / nim_av (real division).
double sigma_max(int n, int nim_av);

/// slider2sigma: σ = 0 + (n / nim_av) × s / 100, rounded to two decimals, for a slider
/// position s in 0 … 100.
double slider2sigma(int s, int n, int nim_av);

/// "Degree of blurring: 0.43" (0 reads "0.0").
std::string blurring_label(double sigma);

/// weighted_sequence: output view r = Σ_c gm[r, c] × view c, truncated to 8 bits (see the
/// file comment). Any mode; all views must share the first view's size and mode.
/// Reports one step per output view; throws imaging::Cancelled when asked to stop, and
/// SequenceError when gm.cols differs from the number of views or the views differ.
imaging::Sequence weighted_sequence(std::span<const imaging::Image> views, const WeightMatrix& gm,
                                    imaging::Progress& progress = imaging::no_progress());

/// Output view r alone, as weighted_sequence computes it.
imaging::Image weighted_view(std::span<const imaging::Image> views, const WeightMatrix& gm, int r);

/// The time estimate of "Apply and exit", rounded to whole seconds: t, the seconds the
/// first output view took, times the work of all output views over the work of the first
/// (a view's work is the number of views it weights, those whose weight is not 0).
double compact_estimate_seconds(double t, const WeightMatrix& gm);
/// Seconds that making the first output view takes on this machine: the first unit of the
/// work the estimate is extrapolated from, timed with `clock`.
double compact_time_probe(std::span<const imaging::Image> views, const WeightMatrix& gm,
                          const Clock& clock = monotonic_clock());
/// The estimate is asked about only above 5 seconds.
inline bool compact_estimate_asks(double estimate) { return estimate > 5; }
inline constexpr const char* compact_estimate_title = "Time";
/// "Computation time estimate: 12.0 seconds. \nProceed?"
std::string compact_estimate_question(double estimate);

}  // namespace lenticular
