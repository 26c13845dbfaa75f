// SPDX-License-Identifier: GPL-3.0-or-later
// File > "Display last settings" and "Save last settings": the form whose settings were
// converted last (data.current_job).
#pragma once

namespace app {
struct Data;
}

namespace forms {

/// Shows the last converted settings in a text window; nothing before the first.
void disp_current_settings(app::Data& data);
/// Saves the last form's entries to a settings file the user chooses; nothing before the
/// first form was converted.
void save_current_settings(app::Data& data);

}  // namespace forms
