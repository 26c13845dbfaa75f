// SPDX-License-Identifier: GPL-3.0-or-later
// Text windows: help texts, About, the licence and the last settings, each in its own
// window owned by the main window, with an "OK" button. They do not block; several may be
// open at once.
#pragma once

#include <string>

class QWidget;

namespace app {

struct Data;

/// Formats `text` (the paragraph notation of lenticular/help_text.h) and opens it in a new
/// text window sized to its line count and centred on the screen. Returns the window.
QWidget* disp_text(Data& data, const std::string& text);

/// Closes every window the main window owns (all text windows).
void close_help_windows(Data& data);

}  // namespace app
