// SPDX-License-Identifier: GPL-3.0-or-later
// Sequence > "Lens simulation": the last print (or a print file) seen through a lens from
// where the viewer stands, with the eye moved by a slider or a drag, the distance and the
// phase, a walk past the print, and the views each eye sees in words beside it. Nothing of
// the views changes.
#pragma once

namespace app {
struct Data;
}

namespace tools {

/// Returns false when another tool took the work area, true when the tool ended through
/// its own buttons (or a message).
bool lens_simulation(app::Data& data);

}  // namespace tools
