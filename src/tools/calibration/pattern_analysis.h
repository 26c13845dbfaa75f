// SPDX-License-Identifier: GPL-3.0-or-later
// Tests > "Analyse printer": grades the scan of a printed printer resolution pattern and
// shows, per test band, the number of images, the extinction and the grade.
#pragma once

namespace app {
struct Data;
}

namespace tools {

/// The analysis tool: form, the scan chosen in an open dialog, the analysis off the GUI
/// thread, then the result table in the work area (its "OK" clears it). The active
/// sequence, the workflow list and the undo copy are not touched.
void pattern_analysis(app::Data& data);

}  // namespace tools
