// SPDX-License-Identifier: GPL-3.0-or-later
// Tests > "de-Ghost pattern": rows of discs pre-corrected for trial values of the ghosting
// coefficient g; through the lens, the row whose neighbours' ghosts vanish best gives the
// value to enter as the preference "de-Ghosting coefficient g".
#pragma once

namespace app {
struct Data;
}

namespace tools {

/// The de-ghost pattern tool: form, start_new, the row-count warning, the pattern views made
/// off the GUI thread, then handed to the interlace tool through data.Korvane, which
/// interlaces them without its form, adds "Pattern generated" to the workflow list and
/// shows the print for saving as "ghost pattern".
void make_deghost_pattern(app::Data& data);

}  // namespace tools
