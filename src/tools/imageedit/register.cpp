// SPDX-License-Identifier: GPL-3.0-or-later
// The register tool reads top to bottom: the start panel until a results folder and a
// reference are known, the reference measurement, then one measurement panel per view.
// Reading, warping and writing run off the GUI thread; each registered view is written
// before the next panel opens.
#include "tools/imageedit/register.h"

#include <QFont>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <filesystem>
#include <optional>

#include "app/background_canvas.h"
#include "app/data.h"
#include "app/lifecycle.h"
#include "app/long_work.h"
#include "app/main_window.h"
#include "app/menus.h"
#include "app/progress_frame.h"
#include "app/show_graphics.h"
#include "app/text_window.h"
#include "app/workflow_panel.h"
#include "imaging/io/codec.h"
#include "lenticular/imageedit/reference_data.h"
#include "lenticular/imageedit/register.h"
#include "lenticular/settings/paths_file.h"
#include "tools/imageedit/mcoor.h"

namespace fs = std::filesystem;

namespace tools {

namespace {

QString qt_path(const fs::path& path) { return QString::fromStdString(path.string()); }

/// What one run knows: the results folder, the reference image and its measurement.
struct RegisterRun {
  fs::path sequence_folder;
  fs::path results;
  fs::path reference_image;
  std::optional<lenticular::Measurement> reference;
  bool loaded = false;  // the reference measurement came from the results folder
};

/// Asks for the results folder; false (after the message) when none was given or it
/// cannot take the results.
bool choose_results_folder(app::Data& data, RegisterRun& run) {
  const QString chosen =
      data.dialogs->choose_folder("Choose registered sequence folder", qt_path(run.sequence_folder));
  if (chosen.isEmpty()) {
    data.dialogs->error("Error", "You must open the registered sequence folder to proceed.");
    return false;
  }
  const fs::path folder = chosen.toStdString();
  try {
    lenticular::check_results_folder(folder, run.sequence_folder);
    lenticular::check_writable_folder(folder);
  } catch (const lenticular::RegisterError& e) {
    data.dialogs->error("Error", QString::fromUtf8(e.what()));
    return false;
  }
  run.results = folder;
  return true;
}

/// Offers the reference data of the results folder; true when it was loaded.
bool load_reference_data(app::Data& data, RegisterRun& run) {
  const fs::path file = run.results / lenticular::reference_file_name;
  std::error_code error;
  if (!fs::exists(file, error)) return false;
  if (!data.dialogs->ask_yes_no("Reference data", "Use existing reference data?")) return false;
  try {
    const lenticular::ReferenceData stored = lenticular::read_reference_data(file);
    lenticular::check_measurement(stored.points);
    run.reference = stored.points;
    run.reference_image = stored.image;
    run.loaded = true;
    return true;
  } catch (const lenticular::RegisterError& e) {
    data.dialogs->error("Error", QString::fromUtf8(e.what()) + "\nMeasure the reference image again.");
    return false;
  }
}

/// "Choose folder to save data": asks only for what is still missing; true once a results
/// folder and a reference (loaded or an image to measure) are known.
bool open_reg_folder(app::Data& data, RegisterRun& run) {
  if (run.results.empty() && !choose_results_folder(data, run)) return false;
  if (load_reference_data(data, run)) return true;
  app::FileRequest request;
  request.title = "Open reference image";
  request.initialdir = qt_path(run.sequence_folder);
  request.filetypes = {{"image files", {"*.jpg", "*.tif", "*.png"}}};
  const QString chosen = data.dialogs->open_file(request);
  if (chosen.isEmpty()) {
    data.dialogs->error("Error", "You must open the reference image to proceed.");
    return false;
  }
  run.reference_image = fs::absolute(chosen.toStdString());
  return true;
}

/// The start panel: waits until a results folder and a reference are known (submitted),
/// "Cancel" (cancelled) or the work area is cleared (abandoned).
app::WaitResult start_panel(app::Data& data, RegisterRun& run) {
  QFrame* frame = data.bc->get_frame();
  frame->setObjectName("register");
  auto* grid = new QGridLayout(frame);
  grid->setContentsMargins(20, 0, 20, 10);
  auto* title = new QLabel("Register tool");
  title->setFont(QFont("Arial", 18));
  title->setAlignment(Qt::AlignCenter);
  title->setContentsMargins(0, 50, 0, 50);
  title->setMinimumWidth(320);
  grid->addWidget(title, 0, 0, 1, 2);
  auto* choose = new QPushButton("Choose folder to save data");
  grid->addWidget(choose, 1, 0, 1, 2);
  auto* help = new QPushButton("Help");
  auto* cancel = new QPushButton("Cancel");
  const int ten_chars = help->fontMetrics().horizontalAdvance(QString(10, '0')) + 12;
  help->setFixedWidth(ten_chars);
  cancel->setFixedWidth(ten_chars);
  grid->addWidget(help, 2, 0, Qt::AlignLeft);
  grid->addWidget(cancel, 2, 1, Qt::AlignRight);

  QObject::connect(choose, &QPushButton::clicked, frame, [&data, &run, frame] {
    if (open_reg_folder(data, run)) data.waits.end(frame, app::WaitResult::submitted);
  });
  QObject::connect(help, &QPushButton::clicked, frame, [&data] { app::disp_text(data, register_help()); });
  QObject::connect(cancel, &QPushButton::clicked, frame,
                   [&data, frame] { data.waits.end(frame, app::WaitResult::cancelled); });
  const app::WaitResult how = data.waits.wait_for(frame);
  if (how != app::WaitResult::abandoned) app::clear_desktop(data);
  return how;
}

/// The reference image read off the GUI thread; nothing (after the message) when it
/// cannot be read.
std::optional<imaging::Image> read_reference_image(app::Data& data, const fs::path& file) {
  std::optional<app::ProgressFrame> progress(std::in_place, data, "Reading the reference image...");
  try {
    return app::run_long_work(data, progress->view(),
                              [file](imaging::Progress&) { return imaging::read_image(file).image; });
  } catch (const std::exception& e) {
    progress.reset();
    data.dialogs->error("Error", QString::fromUtf8(e.what()));
    return std::nullopt;
  }
}

/// Warps one view to the reference and writes it at once, off the GUI thread, with the
/// view's place in the sequence on the progress bar. The view is written with the
/// imported views' pixel aspect ratio `PAR`. A view whose file could not be
/// written is still returned (after the message), and `stored` turns false; nothing is
/// returned when the warp itself failed.
std::optional<imaging::Image> register_and_store(app::Data& data, const imaging::Image& view,
                                                 const lenticular::Measurement& reference,
                                                 const lenticular::Measurement& measured,
                                                 const fs::path& target, std::size_t index, std::size_t count,
                                                 double PAR, bool& stored) {
  const QString stage =
      QString("Registering %1 (%2 of %3)...").arg(qt_path(target.filename())).arg(index + 1).arg(count);
  std::optional<app::ProgressFrame> progress(std::in_place, data, stage);
  const std::optional<imaging::IccProfile> profile = data.imseq.profile.profile;
  std::optional<imaging::Image> registered;
  std::string write_error;
  try {
    app::run_long_work(data, progress->view(), [&](imaging::Progress& sink) {
      sink.stage(stage.toStdString());
      sink.fraction(static_cast<double>(index) / static_cast<double>(count));
      registered = lenticular::register_view(view, reference, measured);
      try {
        lenticular::write_registered_view(target, *registered, PAR, profile);
      } catch (const std::exception& e) {
        write_error = e.what();
      }
      sink.fraction(static_cast<double>(index + 1) / static_cast<double>(count));
    });
  } catch (const std::exception& e) {
    progress.reset();
    data.dialogs->error("Error", QString::fromUtf8(e.what()));
  }
  progress.reset();
  if (!write_error.empty()) {
    stored = false;
    data.dialogs->error("Error", QString::fromStdString(write_error) +
                                     "\nThe registered view stays in the active sequence, but is not in the "
                                     "results folder.");
  }
  return registered;
}

}  // namespace

void register_tool(app::Data& data) {
  app::start_new(data);
  data.logging.info("Register tool launched");
  const lenticular::SessionState* original = data.history.original();
  if (!original || !data.imseq.impaths || !data.imseq.seqpath) return;
  // The imported views are registered, so their own picture and pixel aspect ratio hold,
  // whatever a step made of them since.
  const lenticular::Picture imported_picture = original->picture;
  const double PAR = imported_picture.PAR.value;
  RegisterRun run;
  run.sequence_folder = *data.imseq.seqpath;
  data.paths["in"] = run.sequence_folder.string();
  try {
    lenticular::savepaths(data.paths, data.paths_file);
  } catch (const std::exception& e) {
    data.dialogs->error("Error", QString::fromUtf8(e.what()));
  }

  // The start panel comes back when the reference image cannot be read.
  std::optional<imaging::Image> reference_view;
  for (;;) {
    const app::WaitResult how = start_panel(data, run);
    if (how == app::WaitResult::abandoned) return;
    if (how == app::WaitResult::cancelled) {
      app::cancel_actions(data);
      return;
    }
    if (run.loaded) break;
    reference_view = read_reference_image(data, run.reference_image);
    if (reference_view) break;
    run.reference_image.clear();
  }

  if (!run.loaded) {
    const MeasureResult measured =
        measure(data, "Measure reference points", *reference_view, std::nullopt, PAR);
    if (measured.how != app::WaitResult::submitted) return;
    run.reference = measured.points;
    reference_view.reset();
    try {
      lenticular::write_reference_data(run.results / lenticular::reference_file_name,
                                       {*run.reference, run.reference_image});
    } catch (const lenticular::RegisterError& e) {
      data.dialogs->error("Error",
                          QString::fromUtf8(e.what()) +
                              "\nThe registration goes on, but a later run cannot reuse this reference "
                              "measurement.");
    }
  }

  const imaging::Sequence& views = original->views;
  const std::vector<fs::path>& sources = *data.imseq.impaths;
  const bool remeasure = lenticular::any_registered(sources, run.results) &&
                         data.dialogs->ask_yes_no("Measure", "Remeasure existing images?");
  const auto steps = lenticular::register_steps(sources, run.results, run.reference_image, remeasure);
  const std::optional<imaging::IccProfile> profile = data.imseq.profile.profile;
  imaging::Sequence taken;
  bool stored = true;
  for (std::size_t i = 0; i < views.size(); ++i) {
    const fs::path target = lenticular::registered_path(run.results, sources[i]);
    lenticular::RegisterStep step = steps[i];
    if (step == lenticular::RegisterStep::keep_reference) {
      try {
        app::run_long_work(data, {}, [&](imaging::Progress&) {
          lenticular::write_registered_view(target, views[i], PAR, profile);
        });
      } catch (const std::exception& e) {
        stored = false;
        data.dialogs->error("Error", QString::fromUtf8(e.what()));
      }
      taken.push_back(views[i].share());
      continue;
    }
    if (step == lenticular::RegisterStep::reuse) {
      try {
        taken.push_back(app::run_long_work(data, {}, [&](imaging::Progress&) {
          return lenticular::read_registered_view(target, views[i]);
        }));
        continue;
      } catch (const lenticular::RegisterError& e) {
        data.dialogs->error("Error", QString::fromUtf8(e.what()) + "\nThe view is measured again.");
      }
    }
    const QString header = "Image " + QString::fromStdString(sources[i].stem().string());
    const MeasureResult measured = measure(data, header, views[i], run.reference, PAR);
    if (measured.how == app::WaitResult::abandoned) return;
    if (measured.how == app::WaitResult::cancelled) continue;  // aborted: the view is left out
    if (auto registered = register_and_store(data, views[i], *run.reference, measured.points, target, i,
                                             views.size(), PAR, stored))
      taken.push_back(std::move(*registered));
  }

  if (taken.empty()) {
    data.dialogs->info("Note", "No view was registered: the active sequence is unchanged.");
    app::cancel_actions(data);
    return;
  }
  // The registered views are in the results folder, so they count as saved unless a file
  // could not be written. The picture is the one on show with the imported views' PAR.
  lenticular::Picture picture = data.picture;
  picture.PAR = imported_picture.PAR;
  app::processed_actions(data, {.name = "Registered",
                                .views = std::move(taken),
                                .picture = picture,
                                .folder = run.results,
                                .saved = stored});
}

}  // namespace tools
