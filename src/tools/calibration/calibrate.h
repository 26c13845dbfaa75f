// SPDX-License-Identifier: GPL-3.0-or-later
// Lens > "Calibrate": the pitch calibration pattern. A grating whose pitch changes steadily
// with height, with a pitch scale beside it; laid on the print, the lens shows a fringe
// cross whose centre gives the lens's true pitch at this printing density.
#pragma once

namespace app {
struct Data;
}

namespace tools {

/// The Calibrate tool: form, checks and notes, the pattern made off the GUI thread, then
/// shown with a Save button at the printing density in both directions. The active
/// sequence is not touched; "Calibration pattern" is added to the workflow list.
void calibrate(app::Data& data);

}  // namespace tools
