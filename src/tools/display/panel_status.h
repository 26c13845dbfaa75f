// SPDX-License-Identifier: GPL-3.0-or-later
// The status the display tools show while they prepare their panels.
#pragma once

#include "app/long_work.h"

namespace app {
struct Data;
}

namespace tools {

/// Clears the work area and shows a frame whose label names the stage of the long work
/// that prepares a panel; the panel (or cancel_actions) replaces it.
app::ProgressView panel_status(app::Data& data);

}  // namespace tools
