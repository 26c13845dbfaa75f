// SPDX-License-Identifier: GPL-3.0-or-later
// The job's steps read top to bottom: start, the form (or the resume file), the time
// estimate, the intro window, the progress window, and the end that applies the frames.
// "Resume interpolation" in the progress window first ends the partial job that owns it
// (its output is listed), then runs a resumed job, so the workflow lists what happened in
// order. A job with every frame is a step of the history; a partial one changes no view
// and is listed among the outputs, with its first saved frame.
#include "tools/seqedit/interpolate_sequence.h"

#include <QFont>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>
#include <filesystem>
#include <optional>

#include "app/background_canvas.h"
#include "app/data.h"
#include "app/lifecycle.h"
#include "app/long_work.h"
#include "app/show_graphics.h"
#include "forms/job.h"
#include "imaging/errors.h"
#include "lenticular/seqedit/interpolate_job.h"
#include "lenticular/seqedit/resume_file.h"
#include "lenticular/sequence/sequence_files.h"
#include "lenticular/settings/paths_file.h"
#include "tools/seqedit/interpolate_intro.h"
#include "tools/seqedit/interpolate_progress.h"
#include "tools/seqedit/seqedit_help.h"

namespace tools {

namespace {

namespace fs = std::filesystem;
using lenticular::InterpolationJob;

void error(app::Data& data, const std::exception& e) {
  const auto* sequence_error = dynamic_cast<const lenticular::SequenceError*>(&e);
  data.dialogs->error(sequence_error ? QString::fromStdString(sequence_error->title()) : QString("Error"),
                      QString::fromUtf8(e.what()));
}

/// Both kinds of job start alike; the current display stays under the tool's windows.
void begin(app::Data& data) {
  data.softname = "Interpolate";
  data.logging.info("Interpolate launched");
  data.paths = lenticular::openpaths(data.paths, data.paths_file);
  data.imseq.imformat = ".jpg";
  data.general.clear_on_new = false;
  app::start_new(data);
}

/// A status line over the display while the time is measured.
QPointer<QFrame> status(app::Data& data, const QString& text) {
  QFrame* frame = data.bc->get_frame();
  auto* layout = new QVBoxLayout(frame);
  layout->setContentsMargins(10, 10, 10, 10);
  auto* label = new QLabel(text);
  label->setFont(QFont("Arial", 14));
  layout->addWidget(label);
  app::redraw(data);
  return frame;
}

/// A fresh job on the active sequence from the form, with its time measured.
std::optional<InterpolationJob> fresh_job(app::Data& data) {
  if (data.active_seq.size() < 2) {
    data.dialogs->error("Error", "We need at least two images in the sequence");
    return std::nullopt;
  }
  lenticular::FormTable table = lenticular::interpolate_table(data.OS.toStdString());
  table.params.help_text = interpolate_help();
  const auto form = forms::Job::run(data, std::move(table));
  if (!form->submitted || !form->get_settings(data)) return std::nullopt;
  QPointer<QFrame> shown;
  try {
    const lenticular::InterpolateSettings settings =
        lenticular::interpolate_settings(form->settings_converted());
    shown = status(data, "Estimating the time needed...");
    // The job keeps the views, sharing the active sequence's pixels: it only reads them.
    InterpolationJob job = app::run_long_work(data, {}, [&data, &settings](imaging::Progress&) {
      InterpolationJob made =
          lenticular::fresh_job(imaging::share_sequence(data.active_seq), settings, data.picture.PAR);
      lenticular::measure_estimates(made);
      return made;
    });
    delete shown.data();
    return job;
  } catch (const std::exception& e) {
    delete shown.data();
    error(data, e);
    return std::nullopt;
  }
}

/// A job read from the resume file the user picks; the session takes over its image format
/// and the name prefix of its saved frames. Its pixel aspect ratio goes with its frames,
/// once they become the views on show.
std::optional<InterpolationJob> resumed_job(app::Data& data) {
  data.softname = "Partially interpolated";
  app::FileRequest request;
  request.title = "Open previous interpolation data";
  request.initialdir = QString::fromStdString(data.paths["out"]);
  request.filetypes = {{lenticular::resume_file_type, {lenticular::resume_file_name}}};
  const QString chosen = data.dialogs->open_file(request);
  if (chosen.isEmpty()) return std::nullopt;
  const fs::path file = chosen.toStdString();
  try {
    data.paths["in"] = file.parent_path().string();
    lenticular::savepaths(data.paths, data.paths_file);
    InterpolationJob job = app::run_long_work(
        data, {}, [&file](imaging::Progress&) { return lenticular::read_resume_file(file); });
    data.imseq.imformat = job.image_format;
    data.imseq.alpha = lenticular::resumed_alpha(job.first_out);
    return job;
  } catch (const std::exception& e) {
    error(data, e);
    return std::nullopt;
  }
}

/// The frames this run is to have, from the intro window; nothing after "Abort".
std::optional<std::size_t> frames_to_compute(app::Data& data, const InterpolationJob& job, bool resumed) {
  const auto n = resumed ? static_cast<long long>(job.remaining()) : static_cast<long long>(job.n_int);
  const auto choice = interpolation_intro(data, lenticular::intro_text(job, resumed), resumed, n);
  if (!choice) return std::nullopt;
  return lenticular::frames_after_run(job.n_int, job.frames.size(), choice->partial);
}

/// A job with every frame makes them the views on show, with the job's pixel aspect ratio
/// (and, resumed, the folder of its saved frames); a partial one is listed among the
/// outputs with its saved frames (and a fresh one shows the active sequence again).
void finish(app::Data& data, InterpolationJob& job, bool resumed, const fs::path& saved) {
  app::clear_desktop(data);
  if (job.frames.size() == static_cast<std::size_t>(job.n_int)) {
    lenticular::Picture picture = data.picture;
    picture.PAR = job.PAR;
    std::optional<fs::path> folder;
    if (resumed && !job.first_out.empty()) folder = job.first_out.parent_path();
    app::processed_actions(
        data, {.name = "Interpolated", .views = std::move(job.frames), .picture = picture, .folder = folder});
    return;
  }
  app::record_output(data, "Par. interpolated", saved);
  if (!resumed) app::show_graphics(data, data.active_seq);
}

}  // namespace

void interpolate_sequence(app::Data& data, bool resume) {
  for (bool resumed = resume;; resumed = true) {
    begin(data);
    std::optional<InterpolationJob> job = resumed ? resumed_job(data) : fresh_job(data);
    if (!job) return;
    const std::optional<std::size_t> n_comp = frames_to_compute(data, *job, resumed);
    if (!n_comp) return;
    const ProgressResult progress = interpolation_progress(data, *job, *n_comp);
    if (progress.end == ProgressEnd::abandoned) return;
    finish(data, *job, resumed, progress.saved);
    if (progress.end != ProgressEnd::resume) return;
  }
}

}  // namespace tools
