// SPDX-License-Identifier: GPL-3.0-or-later
// Sequence > "Depth analysis": how far in front of or behind the picture plane a scene
// point appears in the print, whether the print resolves it, and how many views it needs
// to look smooth. It defines the picture from its form and changes no view.
#pragma once

namespace app {
struct Data;
}

namespace tools {

/// "Depth analysis": the form, then the measurement panel until "Done" or "Cancel".
void depth_analysis(app::Data& data);

}  // namespace tools
