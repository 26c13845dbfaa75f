// SPDX-License-Identifier: GPL-3.0-or-later
// The table that says which tool each menu item and workflow button runs. main() hands it
// to the shell at start-up; the GUI tests install the same table.
#pragma once

#include "app/tool_registry.h"

namespace tools {

/// Every built tool, by the label of its menu item or button, in menu order.
app::ToolTable tool_table();

}  // namespace tools
