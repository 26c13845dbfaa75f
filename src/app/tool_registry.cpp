// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/tool_registry.h"

#include "app/data.h"

namespace app {

namespace {

// Finds tools by label in data.tools and runs them. One lookup serves both the question whether a
// tool exists and the call itself, so the two agree on what counts as built.
const ToolEntry* entry(const Data& data, const QString& label) {
  // A row with an empty function is passed over and the search goes on; among rows with the same
  // label, the first that can be called wins.
  for (const ToolRow& row : data.tools)
    if (row.label == label && row.entry) return &row.entry;
  return nullptr;
}

}  // namespace

bool tool_built(const Data& data, const QString& label) { return entry(data, label) != nullptr; }

void run_tool(Data& data, const QString& label) {
  // The pointer leads into data.tools, so the table must not be replaced or resized while the tool
  // runs.
  if (const ToolEntry* tool = entry(data, label)) {
    (*tool)(data);
    return;
  }
  data.dialogs->info("Note", label + ": this tool is not yet built.");
}

}  // namespace app
