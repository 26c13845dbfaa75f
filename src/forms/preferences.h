// SPDX-License-Identifier: GPL-3.0-or-later
// The preferences form (File > "Edit preferences"). The record, its file and the start-up
// load live in lenticular/settings/preferences.h (app::load_preferences runs the load).
#pragma once

#include <memory>

#include "lenticular/settings/form_table.h"

namespace app {
struct Data;
}

namespace forms {

class Job;

/// The preferences form table with the platform's label width and the help text.
lenticular::FormTable define_preferences(const app::Data& data);

/// File > "Edit preferences": the form titled "Edit preferences", placed over what the
/// work area shows. It fills itself from the preferences file, or creates the file with
/// the factory values when there is none. "Change preferences" checks the entries; a
/// refused value keeps the form open with everything typed and changes neither the file
/// nor data.preferences. Accepted values are written to the file, replace
/// data.preferences so every later tool uses them, and "Preferences were saved" says so.
class Preferences {
 public:
  explicit Preferences(app::Data& data);
  std::shared_ptr<Job> job;
};

}  // namespace forms
