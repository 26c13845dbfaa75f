// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/preferences.h"

#include "app/data.h"
#include "app/lifecycle.h"
#include "app/texts/texts.h"
#include "forms/job.h"
#include "lenticular/settings/preferences.h"

namespace forms {

lenticular::FormTable define_preferences(const app::Data& data) {
  lenticular::FormTable table = lenticular::preferences_table(data.OS.toStdString());
  table.params.help_text = app::texts::preferences_help();
  return table;
}

Preferences::Preferences(app::Data& data) {
  // The switch is on only while this form is built, so a tool started from the menus
  // while it waits gets an ordinary form.
  data.general.edit_preferences = true;
  try {
    job = Job::create(data, define_preferences(data));
  } catch (...) {
    data.general.edit_preferences = false;
    throw;
  }
  data.general.edit_preferences = false;
  job->wait(data);
  // "Change preferences" closes the form only with values it accepts, and has written
  // them to the file.
  if (job->submitted && job->get_settings(data)) {
    data.preferences = lenticular::preferences_from_record(lenticular::dict2struct(job->settings()));
    app::apply_history_budget(data);
    data.dialogs->info("Preferences", "Preferences were saved");
  }
  job->edit_preferences = false;
}

void load_preferences(app::Data& data) {
  data.preferences = lenticular::load_preferences(data.preferences_file);
}

}  // namespace forms
