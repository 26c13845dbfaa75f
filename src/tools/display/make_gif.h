// SPDX-License-Identifier: GPL-3.0-or-later
// Sequence > "Make gif": the active sequence as a back-and-forth animation, played in the
// work area with "Save" (an animated GIF file) and "Quit". The active sequence itself is
// not changed; "Gif created" is added to the workflow list.
#pragma once

#include <string>

namespace app {
struct Data;
}

namespace tools {

/// The GIF tool; returns when the animation panel is closed (the work area then shows the
/// active sequence again) or taken off the work area (nothing is applied then).
void make_gif(app::Data& data);

/// The GIF form's help: the settings and how the period sets the frame time.
std::string gif_help();

}  // namespace tools
