// SPDX-License-Identifier: GPL-3.0-or-later
// Sequence > Image edit > "Resize": every view resampled to a size derived from the
// picture, its width a chosen multiple (the lpi factor) of the lenses across the picture,
// its height by one of three pixel-aspect options. Needs a defined picture.
#pragma once

#include <string>

namespace app {
struct Data;
}

namespace tools {

/// The tool: the pixel-aspect option window, the Resize form, then the resized sequence
/// with its new pixel aspect and the picture defined from the form (step "Resize").
void resize_seq(app::Data& data);

/// The help text of the option window and the form.
std::string resize_help();

}  // namespace tools
