// SPDX-License-Identifier: GPL-3.0-or-later
// The computation runs off the GUI thread; the status label names the stage meanwhile, so
// the window keeps painting while a large print is made.
#include "tools/interlace/korvane.h"

#include <QLabel>
#include <QPointer>
#include <stdexcept>

#include "app/background_canvas.h"
#include "app/data.h"
#include "app/lifecycle.h"
#include "app/long_work.h"
#include "app/showsave_pattern.h"
#include "app/workflow_panel.h"
#include "forms/job.h"
#include "imaging/errors.h"
#include "lenticular/interlace/interlace_form.h"
#include "lenticular/interlace/interlace_print.h"
#include "lenticular/setting_error.h"
#include "lenticular/settings/paths_file.h"
#include "lenticular/settings/preferences.h"
#include "tools/sequence/define_picture.h"
#include "tools/sequence/get_sequence.h"

namespace tools {

namespace {

/// The settings of this run: the pre-filled record, or the submitted form (nothing when the
/// form was cancelled or a value was refused).
std::optional<lenticular::Settings> ask_settings(app::Data& data) {
  if (data.Korvane) return *data.Korvane;
  lenticular::FormTable table = lenticular::interlace_table(data.OS.toStdString(), data.preferences.Length_units == "inch");
  table.params.help_text = interlace_help();
  const auto job = forms::Job::run(data, std::move(table));
  if (!job->submitted) return std::nullopt;
  const bool accepted = job->get_settings(data);
  lenticular::Settings converted = job->settings_converted();
  // The picture follows the form even when a value was refused; the print needs all of them.
  try {
    define_picture_no_ui(data, *job);
  } catch (const lenticular::SettingsError&) {
    return std::nullopt;
  }
  if (!accepted) return std::nullopt;
  converted.set("pictw", *data.picture.width);
  converted.set("picth", *data.picture.height);
  data.current_job = job;
  return converted;
}

}  // namespace

void korvane(app::Data& data, const imaging::Sequence& sequence) {
  data.logging.info("Interlace tool launched");
  data.softname = "Interlace";
  const bool prefilled = data.Korvane.has_value();
  const std::optional<lenticular::Settings> converted = ask_settings(data);
  if (!converted) return;

  lenticular::InterlacePrintSettings settings;
  try {
    const auto filter = lenticular::resize_filter(data.preferences);
    settings = lenticular::interlace_print_settings(*converted, filter);
  } catch (const std::exception& e) {
    data.dialogs->error("Error", QString::fromUtf8(e.what()));
    data.Korvane.reset();
    return;
  }
  QPointer<QLabel> label = app::status_label(data);  // the form has closed

  if (data.imseq.seqpath) {
    const QString dir = chkdir(data, *data.imseq.seqpath, QString::fromStdString(lenticular::direction_text(settings.direction)));
    settings.direction = dir == "RL" ? lenticular::Direction::RL : lenticular::Direction::LR;
  }
  label->setText("Reading images...");
  app::redraw(data);
  lenticular::savepaths(data.paths, data.paths_file);

  lenticular::InterlacedPrint print;
  try {
    print = app::run_long_work(data, {label, nullptr, nullptr}, [&sequence, settings](imaging::Progress& progress) {
      return lenticular::interlace_print(sequence, settings, progress);
    });
  } catch (const imaging::Cancelled&) {
    app::clear_desktop(data);
    data.Korvane.reset();
    return;
  } catch (const lenticular::SettingError& e) {
    // The settings are named as the form labels them.
    app::clear_desktop(data);
    const lenticular::FormTable table = lenticular::interlace_table(data.OS.toStdString(), false);
    data.dialogs->error("Error", QString::fromStdString(e.named([&](const std::string& key) {
      return lenticular::field_name(table, key, lenticular::engine_setting_name(key));
    })));
    data.Korvane.reset();
    return;
  } catch (const std::exception& e) {
    // Settings the engine refuses (a canvas beyond the limit, views that do not fit) end
    // here with the reason; nothing else changes.
    app::clear_desktop(data);
    data.dialogs->error("Error", QString::fromUtf8(e.what()));
    data.Korvane.reset();
    return;
  }

  data.hppi = print.resolution.x_dpi;
  data.vppi = print.resolution.y_dpi;
  data.workflow.append(prefilled ? "Pattern generated" : "Interlaced");
  app::display_workflow(data);
  const std::string name = converted->contains("title") ? converted->text("title") : "interlace";
  // The status has done its work; it would show beside a narrow print.
  if (label) delete label->parentWidget();
  app::showsave_pattern(data, print.image, name);
  data.Korvane.reset();
}

}  // namespace tools
