// SPDX-License-Identifier: GPL-3.0-or-later
// Interpolate, planning: the form, where every frame lies between the views, which frames
// are views themselves, and how many pair flows a run computes.
//
// N views are interpolated to n_int frames at positions c_j = j × (N − 1) / (n_int − 1),
// in view units. A position within 1e-6 above its truncated integer part is integral: that
// frame is the view itself. Any other frame lies between views first = T(c) and first + 1,
// at t = c − first from the first.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "lenticular/settings/form_table.h"
#include "lenticular/settings/setting_value.h"

namespace lenticular {

/// "Bi-directional" flows both ways; "Unidirectional" flows forward only and lets the
/// negated forward flow stand in for the backward one.
enum class InterpolationAlgorithm { bi_directional, unidirectional };

/// "bi_directional" or "unidirectional": the form's values, as the resume file and the
/// command line write them.
const char* algorithm_value(InterpolationAlgorithm algorithm);
std::optional<InterpolationAlgorithm> algorithm_from_value(const std::string& value);

struct InterpolateSettings {
  int n_int = 2;  // frames required
  InterpolationAlgorithm algorithm = InterpolationAlgorithm::bi_directional;
  bool operator==(const InterpolateSettings&) const = default;
};

/// The Interpolate form ("Interpolate settings", no Help button): "Number of frames
/// required" (whole, at least 2) and the radio group "Interpolation algorithm". Label
/// column label_width(os) characters; entries 10 wide.
FormTable interpolate_table(const std::string& os);

/// The typed settings from the form's converted record. Throws SettingsError for a
/// missing key or an unknown algorithm.
InterpolateSettings interpolate_settings(const Settings& converted);

/// c_j for j = 0 … n_int − 1: c_0 = 0, the last exactly N − 1. Throws SequenceError for
/// N < 2 or n_int < 2.
std::vector<double> frame_coordinates(int N, int n_int);

/// Whether c lies within 1e-6 above its truncated integer part.
bool is_integral(double c);

/// Where one frame comes from.
struct FramePlace {
  bool integral = false;
  int view = 0;    // integral: the view T(c) itself
  int first = 0;   // otherwise: the pair (first, first + 1) …
  double t = 0;    // … at t = c − first
};
FramePlace frame_place(double c);

/// flows(c): the pair flows computed by the time frame c exists, counting from the start:
/// c itself when integral, otherwise T(c) + 1.
long long flows(double c);

/// The flows a fresh run computes to make its first n_comp frames: flows(c_(n_comp − 1)).
long long fresh_run_flows(const std::vector<double>& coordinates, std::size_t n_comp);

/// The flows a resumed run computes from n_calculated stored frames to frame n_comp:
/// flows(c_(n_comp − 1)) − flows(c_(n_calculated − 1)). With n_comp = n_int this is the
/// count flows(N − 1) − flows(c_(n_calculated − 1)) of the whole remaining job.
long long resumed_run_flows(const std::vector<double>& coordinates, std::size_t n_calculated, std::size_t n_comp);

/// The count typed beside "Partial: compute only": a whole number greater than 1, else
/// empty (Submit stays disabled).
std::optional<int> partial_count(const std::string& text);

/// Frames to have after this run: n_int for "All"; for "Partial" n_calculated + count, at
/// most n_int (n_calculated is 0 in a fresh job).
std::size_t frames_after_run(int n_int, std::size_t n_calculated, std::optional<int> partial);

}  // namespace lenticular
