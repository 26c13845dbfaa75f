// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up after get_data(): the log, then the main window, the paths file and the menus.
// run_application() runs these and the event loop; tests run them against a temporary
// data folder.
#pragma once

#include "app/tool_registry.h"

namespace app {

struct Data;

/// Opens data.logfile as a new empty log. Throws std::runtime_error naming the file when it
/// cannot be written.
void start_log(Data& data);

/// Logs softname + " launched", installs `tools` as the tools of the menu items, builds the
/// main window (setup_root), the menu bar, reads and rewrites the paths file, and builds
/// the menus with their start-up states.
void build_session(Data& data, ToolTable tools);

}  // namespace app
