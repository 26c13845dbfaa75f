// SPDX-License-Identifier: GPL-3.0-or-later
// The form admits amplitudes up to 180 degrees and film sizes of 0, which the camera model
// cannot take; the correction refuses those before any view is touched, and the message
// says which value to change.
#include "tools/imageedit/correct_keystone.h"

#include "app/data.h"
#include "app/lifecycle.h"
#include "app/show_graphics.h"
#include "forms/job.h"
#include "lenticular/imageedit/keystone.h"
#include "lenticular/settings/paths_file.h"
#include "lenticular/settings/preferences.h"
#include "tools/imageedit/apply_views.h"

namespace tools {

void correct_keystone(app::Data& data) {
  data.logging.info("Keystone correction tool launched");
  app::start_new(data);
  data.softname = "Keystone";
  lenticular::FormTable table = lenticular::keystone_table(data.OS.toStdString());
  table.params.help_text = correct_keystone_help();
  lenticular::KeystoneSettings settings;
  // A rendering angle the correction refuses keeps the form open with the message.
  const auto job = forms::Job::run(data, std::move(table), [&](const forms::Job& form) {
    settings = lenticular::keystone_settings(form.settings_converted(), lenticular::resize_filter(data.preferences));
    const imaging::Sequence& views = data.active_seq;
    if (!views.empty())
      lenticular::keystone_job(settings, static_cast<int>(views.size()), views.front().width(),
                               views.front().height(), data.picture.PAR);
  });
  if (!job->submitted || !job->get_settings(data)) return;
  data.logging.info((data.softname + " submitted").toStdString());
  std::optional<lenticular::KeystoneResult> result =
      compute_views(data, "Rectifying...",
                    [&views = data.active_seq, settings, PAR = data.picture.PAR](imaging::Progress& report) {
                      return lenticular::correct_keystone(views, settings, PAR, report);
                    });
  if (!result) return;
  // Views with non-square pixels come back at their pixel aspect ratio.
  lenticular::Picture picture = data.picture;
  picture.PAR = result->PAR;
  app::processed_actions(data, {.name = "Keystone corrected", .views = std::move(result->views), .picture = picture});
}

}  // namespace tools
