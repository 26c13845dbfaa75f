// SPDX-License-Identifier: GPL-3.0-or-later
// The tools behind the menu items and workflow buttons, by label. Each entry takes the
// session context. An item whose tool is not built yet runs a placeholder that says so;
// building the tool means filling its row in tool_registry.cpp.
#pragma once

#include <QString>
#include <functional>

namespace app {

struct Data;

using ToolEntry = std::function<void(Data&)>;

/// True when `label` names a built tool (not the placeholder).
bool tool_built(const QString& label);

/// Runs the tool of the menu item or button `label`, or the placeholder, which shows the
/// message "Note": "<label>: this tool is not yet built.". Throws std::out_of_range for a
/// label that is in no menu.
void run_tool(Data& data, const QString& label);

}  // namespace app
