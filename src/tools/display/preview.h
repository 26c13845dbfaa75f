// SPDX-License-Identifier: GPL-3.0-or-later
// Sequence > "Preview": how a part of the picture will look through the lens, at true
// physical size on this monitor. Every view is reduced to one pixel column per lens; a
// click on the thumbnail (left) chooses the region, marked in green, that the right panel
// shows enlarged so that one lens column is as wide on the screen as a lens on the print.
// The slider steps through the views. Nothing is saved and the active sequence stays as
// it is; the picture is defined from the form.
#pragma once

#include <string>

namespace app {
struct Data;
}

namespace tools {

/// The preview tool: its construction runs it, and returns when the panel is closed with
/// "Done" (the work area then shows the active sequence again) or taken off the work area.
class Preview {
 public:
  explicit Preview(app::Data& data);
};

/// The help text of the Preview form and panel.
std::string preview_help();

}  // namespace tools
