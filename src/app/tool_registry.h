// SPDX-License-Identifier: GPL-3.0-or-later
// The tools behind the menu items and workflow buttons, by label. The table itself lives
// beside the tools (tools/tool_table.cpp) and is handed to the shell when the program
// starts, so the shell never includes a tool. An item without a row runs a placeholder
// that says so.
#pragma once

#include <QString>
#include <functional>
#include <vector>

namespace app {

struct Data;

using ToolEntry = std::function<void(Data&)>;

/// One menu item or workflow button and the tool it runs.
struct ToolRow {
  QString label;
  ToolEntry entry;
};
using ToolTable = std::vector<ToolRow>;

/// True when `label` has a tool in data.tools (not the placeholder).
bool tool_built(const Data& data, const QString& label);

/// Runs the tool of the menu item or button `label`, or the placeholder, which shows the
/// message "Note": "<label>: this tool is not yet built.".
void run_tool(Data& data, const QString& label);

}  // namespace app
