// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/tool_registry.h"

#include <stdexcept>
#include <utility>
#include <vector>

#include "app/data.h"
#include "app/lifecycle.h"
#include "app/show_graphics.h"
#include "forms/last_settings.h"
#include "forms/preferences.h"
#include "tools/interlace/korvane.h"
#include "tools/sequence/define_picture.h"
#include "tools/sequence/get_sequence.h"

namespace app {

namespace {

struct Row {
  const char* label;
  ToolEntry entry;  // empty: not built yet
};

// One row per tool, in menu order. Fill a row's entry when its tool is built.
const std::vector<Row>& rows() {
  static const std::vector<Row> table = {
      // File
      {"Define picture", tools::define_picture},
      {"Import sequence", tools::get_sequence},
      {"View original sequence", show_sequence},
      {"View active sequence", [](Data& data) { show_graphics(data, data.active_seq); }},
      {"Save active sequence", save_graphics},
      {"Display last settings", forms::disp_current_settings},
      {"Save last settings", forms::save_current_settings},
      {"Edit preferences", [](Data& data) { forms::Preferences{data}; }},
      {"Resume interpolation", {}},
      // Sequence > Sequence edit
      {"Choose main image", {}},
      {"Truncate", {}},
      {"Compact", {}},
      {"Interpolate", {}},
      // Sequence > Picture plane shift
      {"Focus", {}},
      {"Balance", {}},
      // Sequence > Image edit
      {"Resize", {}},
      {"Adjust brightness/contrast", {}},
      {"Crop", {}},
      {"de-Ghost", {}},
      {"Register", {}},
      {"Correct keystone", {}},
      // Sequence
      {"Depth analysis", {}},
      {"Preview", {}},
      {"Interlace", [](Data& data) { tools::korvane(data, data.active_seq); }},
      {"Make gif", {}},
      // Lens
      {"Angles calculator", {}},
      {"Calibration calculator", {}},
      {"Calibrate", {}},
      // Tests
      {"Printer resolution pattern", {}},
      {"Analyse printer", {}},
      {"de-Ghost pattern", {}},
      // Workflow panel
      {"Undo", undo_actions},
      {"Reset", reset_actions},
  };
  return table;
}

const Row& row(const QString& label) {
  for (const Row& r : rows())
    if (label == r.label) return r;
  throw std::out_of_range("No tool for \"" + label.toStdString() + "\"");
}

}  // namespace

bool tool_built(const QString& label) { return static_cast<bool>(row(label).entry); }

void run_tool(Data& data, const QString& label) {
  const Row& r = row(label);
  if (r.entry) {
    r.entry(data);
    return;
  }
  data.dialogs->info("Note", label + ": this tool is not yet built.");
}

}  // namespace app
