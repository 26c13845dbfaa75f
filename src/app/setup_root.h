// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's frame: background, title, icon, close handler, size and position,
// workflow panel and work area.
#pragma once

namespace app {

struct Data;

/// Builds the main window once at start-up and shows it. The window is sized and placed
/// from the screen (main_window_geometry); it can be resized only on Windows. Sets
/// background_image, root_width, root_height, bc and the workflow panel fields of `data`.
void setup_root(Data& data);

}  // namespace app
