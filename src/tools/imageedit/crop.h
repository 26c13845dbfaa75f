// SPDX-License-Identifier: GPL-3.0-or-later
// Sequence > Image edit > "Crop": every view cut to one rectangle drawn on the sequence
// viewer. The slider stays usable while the rectangle is shown, so the rectangle can be
// checked against every view; a double click or Return crops.
#pragma once

#include <string>

namespace app {
struct Data;
}

namespace tools {

/// The crop tool: draws the active sequence with a rectangle selector, and on confirmation
/// replaces the active sequence by the cropped views ("Cropped"). A rectangle without
/// width or height, or one that misses the views, is refused with a message and the
/// selector stays. "Cancel" shows the active sequence again.
void crop(app::Data& data);

/// The help text of the crop panel.
std::string crop_help();

}  // namespace tools
