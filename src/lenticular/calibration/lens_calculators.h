// SPDX-License-Identifier: GPL-3.0-or-later
// The two lens calculators: viewing and acceptance angles of a lenticular lens, and the
// relative pitch change that moves the best viewing distance by a relative amount.
//
// Both are recomputed on every keystroke, so they also come as text functions that take
// the entries as typed and give the result lines to show. Angles are in degrees rounded to
// one decimal, the pitch change in parts per million rounded to a whole number; rounding
// is to nearest, ties to even. No range checks: odd values give what the formulas yield,
// and only a division by zero (or a non-number) makes a calculator fail.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace lenticular {

/// Entries of the angles calculator.
struct AnglesCalculatorSettings {
  double n = 1.5;   ///< index of refraction
  double t = 2;     ///< lens thickness, mm
  double lpi = 40;  ///< lenticules per inch
  bool operator==(const AnglesCalculatorSettings&) const = default;
};

/// Entries of the calibration calculator (t and V in any one length unit).
struct CalibrationCalculatorSettings {
  double n = 1.5;     ///< index of refraction
  double t = 2;       ///< lens thickness
  double V = 1000;    ///< viewing distance
  double dVoV = 0.1;  ///< relative change in viewing distance
  bool operator==(const CalibrationCalculatorSettings&) const = default;
};

struct LensAngles {
  double viewing_angle = 0;     ///< 2 · atan(R / 2), degrees, one decimal
  double acceptance_angle = 0;  ///< 2 · atan(R / (2 (n − 1))), degrees, one decimal
};

/// With pitch p = 25.4 / lpi mm and R = n · p / t. Empty when lpi, t or n − 1 is zero.
/// Defaults (1.5, 2 mm, 40): 26.8 and 50.9 degrees.
std::optional<LensAngles> lens_angles(const AnglesCalculatorSettings& settings);

/// 10⁶ · q · dVoV / (1 + dVoV + q) with q = t / n / V, rounded to a whole number of ppm.
/// Empty when n, V or 1 + dVoV + q is zero. Defaults (1.5, 2, 1000, 0.1): 121.0.
std::optional<double> relative_pitch_change(const CalibrationCalculatorSettings& settings);

/// The message shown in the first result line when the entries cannot be computed.
inline constexpr const char* calculator_input_message =
    "Enter valid numeric values in the fields to display results.";

/// Result lines of the angles calculator for entries as typed (n, t, lpi):
/// {"Viewing angle: 26.8 degrees", "Acceptance angle: 50.9 degrees"}, or the message and
/// an empty line when an entry is not a number or the arithmetic fails.
std::vector<std::string> angles_result_lines(const std::string& n, const std::string& t,
                                             const std::string& lpi);

/// Result line of the calibration calculator for entries as typed (n, t, V, dVoV):
/// {"Relative pitch change: 121.0 ppm"}, or the message.
std::vector<std::string> calibration_result_lines(const std::string& n, const std::string& t,
                                                  const std::string& V, const std::string& dVoV);

}  // namespace lenticular
