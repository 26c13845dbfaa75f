// SPDX-License-Identifier: GPL-3.0-or-later
// Help texts of the sequence editing tools, in the paragraph notation of
// lenticular/help_text.h (shown with disp_text).
#pragma once

#include <string>

namespace tools {

/// "Choose main image": the central viewing position and how the sequence is renumbered.
std::string choose_main_help();
/// "Truncate": keeping a sub-sequence with the first and last image buttons.
std::string truncate_help();
/// "Compact": spurious repetitions in 3D pictures and how compacting avoids them.
std::string compact_help();
std::string interpolate_help();
/// "Focus": placing the picture plane in the scene.
std::string focus_help();
/// "Balance": the picture plane midway between the nearest and the farthest point.
std::string balance_help();
/// "Depth analysis": its five settings and the measurement.
std::string depth_analysis_help();

}  // namespace tools
