// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/sequence/define_picture.h"

#include "app/data.h"
#include "app/lifecycle.h"
#include "app/menus.h"
#include "forms/job.h"
#include "lenticular/picture/define_picture_form.h"
#include "lenticular/settings/paths_file.h"

namespace tools {

namespace {

/// Fits a newly defined picture to the active sequence and offers Image edit > "Resize".
void fit_to_active_sequence(app::Data& data) {
  if (!data.active_seq.empty()) app::fit_picture(data);
  app::update_actions(data);
}

}  // namespace

void define_picture(app::Data& data) {
  data.logging.info("Picture defined");
  data.paths = lenticular::openpaths(data.paths, data.paths_file);
  data.softname = "Define picture";
  lenticular::FormTable table = lenticular::define_picture_table(data.picture, data.OS.toStdString(),
                                                                 data.preferences.Length_units == "inch");
  table.params.help_text = define_picture_help();
  const auto job = forms::Job::run(data, std::move(table));
  // The form closes only with values it accepts: a refused one leaves the picture as it was.
  if (!job->submitted || !job->get_settings(data)) return;
  lenticular::assign_picture(data.picture, job->settings(), job->settings_converted());
  app::make_pictdata_text(data);
  fit_to_active_sequence(data);
}

lenticular::Picture form_picture(const app::Data& data, const forms::Job& job) {
  lenticular::Picture picture = data.picture;
  lenticular::assign_picture(picture, job.settings(), job.settings_converted());
  if (!data.active_seq.empty())
    lenticular::fit_picture(picture, data.active_seq.front().width(), data.active_seq.front().height());
  return picture;
}

void define_picture_no_ui(app::Data& data, const forms::Job& job) {
  lenticular::assign_picture(data.picture, job.settings(), job.settings_converted());
  fit_to_active_sequence(data);
  app::make_pictdata_text(data);
}

}  // namespace tools
