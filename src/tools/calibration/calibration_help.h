// SPDX-License-Identifier: GPL-3.0-or-later
// Help texts of the lens and printer test tools, in the paragraph notation of
// lenticular/help_text.h (shown with disp_text).
#pragma once

#include <string>

namespace tools {

/// The angles calculator's "Help": viewing and acceptance angles of a lens.
std::string angles_calculator_help();
/// Lens > "Calibrate": the pitch calibration pattern and its settings.
std::string calibration_help();
/// The calibration calculator's "Help": the pitch change that moves the viewing distance.
std::string calibration_calculator_help();
/// The printer resolution pattern form's "Help": the pattern and its settings table.
std::string printer_test_pattern_help();
/// The printer analysis form's "Help": scanning and analysing the pattern; its settings.
std::string printer_pattern_analysis_help();
/// The de-ghost pattern form's "Help": estimating g and entering it in the preferences.
std::string ghost_pattern_help();

}  // namespace tools
