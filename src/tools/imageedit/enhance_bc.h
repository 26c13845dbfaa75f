// SPDX-License-Identifier: GPL-3.0-or-later
// Sequence > Image edit > "Adjust brightness/contrast": one brightness factor and one
// contrast factor for every view, set with sliders while a preview shows any view.
#pragma once

#include <string>

namespace app {
struct Data;
}

namespace tools {

/// The tool: the panel, then on "Set" every view adjusted (step "Enhanced").
void enhance_bc(app::Data& data);

/// The help text of the panel.
std::string enhance_bc_help();

}  // namespace tools
