// SPDX-License-Identifier: GPL-3.0-or-later
// Tests > "Printer resolution pattern": six bands to print and scan; the scan, analysed by
// Tests > "Analyse printer", tells how many views the printer resolves under the lens.
#pragma once

namespace app {
struct Data;
}

namespace tools {

/// The printer pattern tool: start_new, form, checks, the pattern made off the GUI thread
/// and shown unscaled with a Save button that writes it at the printing density in both
/// directions. The active sequence and the workflow list are not changed.
void make_pattern(app::Data& data);

}  // namespace tools
