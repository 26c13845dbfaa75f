// SPDX-License-Identifier: GPL-3.0-or-later
// Sequence > Sequence edit > "Choose main image": the view chosen on the viewer becomes
// the centre view of the active sequence; no pixel changes.
#pragma once

namespace app {
struct Data;
}

namespace tools {

/// "Choose main image": the view on the slider becomes the centre view (step "Main image
/// set").
void choose_main(app::Data& data);

}  // namespace tools
