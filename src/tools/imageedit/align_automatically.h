// SPDX-License-Identifier: GPL-3.0-or-later
// Sequence > Image edit > "Align automatically": every view brought onto the main view by
// a transform estimated on a region of the picture plane drawn with the crop tool's
// rectangle selector (or on the whole view), then checked view by view against the main
// view in a difference overlay.
#pragma once

#include <string>

namespace app {
struct Data;
}

namespace tools {

/// The tool: the "Align settings" form (main view, model), the region panel, the
/// estimate and the warps off the GUI thread with one progress step per view and a
/// "Cancel" button, then the aligned views as the step "Aligned" and the difference
/// overlay. A view that cannot be aligned leaves the sequence as it was, with a message
/// naming it.
void align_automatically(app::Data& data);

/// The help text of the form and of the region panel.
std::string align_help();

}  // namespace tools
