// SPDX-License-Identifier: GPL-3.0-or-later
#include "lenticular/seqedit/interpolate_plan.h"

#include <algorithm>

#include "lenticular/numbers.h"
#include "lenticular/sequence/sequence_files.h"

namespace lenticular {

// Turns the form's input into typed settings and works out where each frame lies among the views.
// frame_coordinates gives the positions, and frame_place resolves one into a view or a pair with a
// fraction. is_integral is the one test shared by frame_place and flows, so both agree on what
// counts as a view.
const char* algorithm_value(InterpolationAlgorithm algorithm) {
  switch (algorithm) {
    case InterpolationAlgorithm::bi_directional: return "bi_directional";
    case InterpolationAlgorithm::unidirectional: return "unidirectional";
  }
  return "";
}

std::optional<InterpolationAlgorithm> algorithm_from_value(const std::string& value) {
  if (value == "bi_directional") return InterpolationAlgorithm::bi_directional;
  if (value == "unidirectional") return InterpolationAlgorithm::unidirectional;
  return std::nullopt;
}

FormTable interpolate_table(const std::string& os) {
  FormTable table;
  table.fields = {{"n_int", "Number of frames required", std::string(), "integer", 2, max_sequence_length}};
  // The group title and the "n_int" key are looked up again in interpolate_settings, and the radio
  // values in algorithm_from_value, so these strings must change together.
  table.groups = {{"Interpolation algorithm",
                   {{"Bi-directional", std::string("bi_directional")}, {"Unidirectional", std::string("unidirectional")}},
                   std::string("bi_directional"),
                   "text"}};
  table.params = form_params(os, "Interpolate");
  return table;
}

InterpolateSettings interpolate_settings(const Settings& converted) {
  InterpolateSettings settings;
  settings.n_int = static_cast<int>(converted.whole("n_int"));
  const std::string algorithm = converted.text("Interpolation algorithm");
  const auto value = algorithm_from_value(algorithm);
  if (!value) throw SettingsError("Unknown interpolation algorithm \"" + algorithm + "\"");
  settings.algorithm = *value;
  return settings;
}

std::vector<double> frame_coordinates(int N, int n_int) {
  if (N < 2) throw SequenceError("Error", "We need at least two images in the sequence");
  if (n_int < 2) throw SequenceError("Error", "At least two frames are required");
  std::vector<double> c(static_cast<std::size_t>(n_int));
  // The product is a whole number, so the last position divides exactly to N − 1.
  for (int j = 0; j < n_int; ++j) c[static_cast<std::size_t>(j)] = static_cast<double>(j) * (N - 1) / (n_int - 1);
  return c;
}

// The tolerance is one-sided: 3.0000004 counts as view 3, while 2.9999999 does not and becomes
// pair 2 with t just under 1.
bool is_integral(double c) { return c - static_cast<double>(truncate_to_int(c)) < 1e-6; }

FramePlace frame_place(double c) {
  FramePlace place;
  place.first = static_cast<int>(truncate_to_int(c));
  place.integral = is_integral(c);
  // Only the fields of the chosen case are meaningful, though first is set in both. For c = 1.5
  // the result is first 1 and t 0.5, with view left at 0.
  if (place.integral) place.view = place.first;
  else place.t = c - place.first;
  return place;
}

// Position 2.5 gives 3, for pairs 0, 1 and 2; position 2 gives 2, as pair 2 has not been entered.
long long flows(double c) { return is_integral(c) ? truncate_to_int(c) : truncate_to_int(c) + 1; }

long long fresh_run_flows(const std::vector<double>& coordinates, std::size_t n_comp) {
  if (n_comp == 0) return 0;
  // at() throws when n_comp exceeds the number of positions.
  return flows(coordinates.at(n_comp - 1));
}

long long resumed_run_flows(const std::vector<double>& coordinates, std::size_t n_calculated, std::size_t n_comp) {
  if (n_calculated == 0) return fresh_run_flows(coordinates, n_comp);
  // For 3 views and 5 frames with two stored, this is flows(2) − flows(0.5) = 2 − 1 = 1. The floor
  // of 0 covers an n_comp below the stored count.
  return std::max(0LL, fresh_run_flows(coordinates, n_comp) - flows(coordinates.at(n_calculated - 1)));
}

std::optional<int> partial_count(const std::string& text) {
  const auto value = parse_whole(text);
  // The upper limit keeps the value within int for the cast below.
  if (!value || *value <= 1 || *value > 1'000'000'000) return std::nullopt;
  return static_cast<int>(*value);
}

std::size_t frames_after_run(int n_int, std::size_t n_calculated, std::optional<int> partial) {
  // A negative n_int becomes 0 before the cast, which would otherwise wrap to a huge count.
  const auto all = static_cast<std::size_t>(std::max(n_int, 0));
  if (!partial) return all;
  // With n_int 40 and 30 frames stored, a partial count of 20 gives 40, not 50.
  return std::min(all, n_calculated + static_cast<std::size_t>(*partial));
}

}  // namespace lenticular
