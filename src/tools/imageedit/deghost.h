// SPDX-License-Identifier: GPL-3.0-or-later
// Sequence > Image edit > "de-Ghost": the views compressed between a black and a white
// level and corrected for the leakage between neighbouring views under the lens, with
// the coefficient g of the preferences. The panel previews what the viewer will see.
#pragma once

#include <string>

namespace app {
struct Data;
}

namespace tools {

/// The tool: the level panel, then on "Set" the corrected sequence (step "de-Ghosted").
void deghost(app::Data& data);

/// The help text of the panel.
std::string deghost_help();

}  // namespace tools
