// SPDX-License-Identifier: GPL-3.0-or-later
// Sequence > Sequence edit > "Choose main image" and "Truncate": tools that change which
// views the active sequence holds, without touching a pixel, chosen on the viewer.
#pragma once

namespace app {
struct Data;
}

namespace tools {

/// "Choose main image": the view on the slider becomes the centre view (step "Main image
/// set").
void choose_main(app::Data& data);

/// "Truncate": keeps the views from a first to a last slider number (step "Truncated").
void truncate_sequence(app::Data& data);

}  // namespace tools
