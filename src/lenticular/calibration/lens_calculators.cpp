// SPDX-License-Identifier: GPL-3.0-or-later
#include "lenticular/calibration/lens_calculators.h"

#include <cmath>
#include <numbers>

#include "lenticular/numbers.h"
#include "lenticular/units.h"

namespace lenticular {

namespace {

// Computes the two calculators' results and turns them into display lines. The text functions
// parse the entries, pass the numbers to lens_angles or relative_pitch_change, and format what
// comes back. An empty optional carries a failure up to the text functions, which then show the
// input message.
double degrees(double radians) { return radians * 180 / std::numbers::pi; }

std::string result_line(const std::string& name, double value, const std::string& unit) {
  return name + ": " + format_decimal(value) + " " + unit;
}

}  // namespace

std::optional<LensAngles> lens_angles(const AnglesCalculatorSettings& s) {
  // Refuses exact zeros only: n = 0.5 with positive t and lpi passes and gives a negative
  // acceptance angle.
  if (s.lpi == 0 || s.t == 0 || s.n == 1) return std::nullopt;
  const double pitch = mm_per_inch / s.lpi;
  const double r = s.n * pitch / s.t;
  LensAngles angles;
  angles.viewing_angle = round_half_even(degrees(2 * std::atan(r / 2)), 1);
  angles.acceptance_angle = round_half_even(degrees(2 * std::atan(r / (2 * (s.n - 1)))), 1);
  // atan turns an infinite ratio into 90 degrees, so what this stops is NaN, for instance from a
  // NaN entry.
  if (!std::isfinite(angles.viewing_angle) || !std::isfinite(angles.acceptance_angle)) return std::nullopt;
  return angles;
}

std::optional<double> relative_pitch_change(const CalibrationCalculatorSettings& s) {
  if (s.n == 0 || s.V == 0) return std::nullopt;
  // With the defaults q = 2 / 1.5 / 1000 = 0.001333 and the denominator is 1.101333, so 133.33 /
  // 1.101333 = 121.07 rounds to 121.
  const double q = s.t / s.n / s.V;
  const double denominator = 1 + s.dVoV + q;
  if (denominator == 0) return std::nullopt;
  const double ppm = round_half_even(1e6 * q * s.dVoV / denominator);
  if (!std::isfinite(ppm)) return std::nullopt;
  return ppm;
}

std::vector<std::string> angles_result_lines(const std::string& n, const std::string& t,
                                             const std::string& lpi) {
  const auto vn = parse_decimal(n), vt = parse_decimal(t), vlpi = parse_decimal(lpi);
  if (vn && vt && vlpi)
    if (const auto angles = lens_angles({*vn, *vt, *vlpi}))
      return {result_line("Viewing angle", angles->viewing_angle, "degrees"),
              result_line("Acceptance angle", angles->acceptance_angle, "degrees")};
  // Reached by a failed parse and a failed calculation alike; the empty string keeps two lines, as
  // on success.
  return {calculator_input_message, ""};
}

std::vector<std::string> calibration_result_lines(const std::string& n, const std::string& t,
                                                  const std::string& V, const std::string& dVoV) {
  const auto vn = parse_decimal(n), vt = parse_decimal(t), vV = parse_decimal(V), vd = parse_decimal(dVoV);
  if (vn && vt && vV && vd)
    if (const auto ppm = relative_pitch_change({*vn, *vt, *vV, *vd}))
      return {result_line("Relative pitch change", *ppm, "ppm")};
  return {calculator_input_message};
}

}  // namespace lenticular
