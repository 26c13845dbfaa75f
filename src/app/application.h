// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/tool_registry.h"

namespace app {

/// Start-up with the program's tools and the event loop; returns the process exit code.
int run_application(int argc, char** argv, ToolTable tools);

}  // namespace app
