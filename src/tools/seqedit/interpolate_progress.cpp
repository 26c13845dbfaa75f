// SPDX-License-Identifier: GPL-3.0-or-later
// The frames are computed on a worker thread. After each frame the worker makes its
// thumbnail and the progress text and posts them to the GUI thread, which only appends
// the prepared image, so the window repaints and its slider answers during hours-long
// jobs. "Stop" (the one button live while the frames are computed) ends the run between
// frames or inside a flow; the frames made so far are kept and can be saved to resume.
#include "tools/seqedit/interpolate_progress.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <span>
#include <string>

#include "app/background_canvas.h"
#include "app/data.h"
#include "app/lifecycle.h"
#include "app/long_work.h"
#include "app/seq_with_slider.h"
#include "imaging/errors.h"
#include "lenticular/display/thumbnails.h"
#include "lenticular/seqedit/interpolate_time.h"
#include "lenticular/seqedit/resume_file.h"
#include "lenticular/sequence/sequence_files.h"

namespace tools {

namespace {

namespace fs = std::filesystem;
using lenticular::FrameReport;
using lenticular::InterpolationJob;

class ProgressWindow {
 public:
  ProgressWindow(app::Data& data, InterpolationJob& job, std::size_t n_comp);
  void compute(std::size_t n_comp);
  ProgressEnd wait();
  void close();
  /// The first frame file of this run's frames, once saved.
  std::filesystem::path saved() const { return m_saved ? m_job.first_out : std::filesystem::path(); }

 private:
  enum class Action { save, exit, resume };
  QPushButton* button(const QString& text, Action action);
  void show_frame(const std::shared_ptr<imaging::Image>& thumbnail, std::size_t k, const QString& text);
  bool partial() const { return m_job.frames.size() < static_cast<std::size_t>(m_job.n_int); }
  bool save();
  bool may_close();

  app::Data& m_data;
  InterpolationJob& m_job;
  std::size_t m_stored;  // frames the job held when the run began
  QPointer<app::SeqWithSlider> m_viewer;
  QPointer<QLabel> m_label;
  QPointer<QPushButton> m_save, m_stop, m_resume, m_exit;
  Action m_action = Action::exit;
  bool m_saved = false;  // the frames of this run are saved with their resume file
};

ProgressWindow::ProgressWindow(app::Data& data, InterpolationJob& job, std::size_t n_comp)
    : m_data(data), m_job(job), m_stored(job.frames.size()) {
  // The window takes the whole work area: the views shown before the tool would otherwise
  // show round its edges.
  app::clear_desktop(data);
  // The first frame is always the first view (position 0), so the viewer starts with it
  // and the run only appends.
  m_viewer = new app::SeqWithSlider(data, std::span(&job.views.front(), 1), 0, 80, job.PAR.value);
  m_viewer->setObjectName("interpolation_progress");
  m_viewer->slider->setFixedWidth(lenticular::progress_slider_length(m_viewer->slider_room(), 1, job.n_int));

  m_save = button("Save partial interpolation to resume later", Action::save);
  // Both rows keep off the frame's edges, and the buttons off each other.
  auto* save_row = new QHBoxLayout;
  save_row->setContentsMargins(5, 0, 5, 0);
  save_row->addWidget(m_save);
  save_row->addStretch();
  m_viewer->grid()->addLayout(save_row, 2, 0);
  auto* row = new QHBoxLayout;
  row->setContentsMargins(5, 0, 5, 0);
  row->setSpacing(5);
  m_label = new QLabel;
  m_label->setObjectName("progress");
  m_label->setWordWrap(true);
  row->addWidget(m_label, 1);
  m_stop = new QPushButton("Stop");
  row->addWidget(m_stop);
  m_resume = button("Resume interpolation", Action::resume);
  row->addWidget(m_resume);
  m_exit = button("Exit interpolation", Action::exit);
  row->addWidget(m_exit);
  m_viewer->grid()->addLayout(row, 3, 0);

  const bool planned_partial = n_comp < static_cast<std::size_t>(job.n_int);
  m_save->setVisible(planned_partial);
  m_resume->setVisible(planned_partial);
  app::redraw(data);
}

QPushButton* ProgressWindow::button(const QString& text, Action action) {
  auto* pushed = new QPushButton(text);
  pushed->setEnabled(false);
  QObject::connect(pushed, &QPushButton::clicked, m_viewer, [this, action] {
    m_action = action;
    m_data.waits.end(m_viewer, app::WaitResult::submitted);
  });
  return pushed;
}

void ProgressWindow::show_frame(const std::shared_ptr<imaging::Image>& thumbnail, std::size_t k,
                                const QString& text) {
  if (!m_viewer) return;
  if (thumbnail) m_viewer->add_thumbnail(std::move(*thumbnail));
  m_viewer->slider->setFixedWidth(lenticular::progress_slider_length(m_viewer->slider_room(), k, m_job.n_int));
  if (m_label) m_label->setText(text);
}

void ProgressWindow::compute(std::size_t n_comp) {
  const double room_width = m_viewer->canvas_window_width;
  const double room_height = m_viewer->canvas_window_height;
  const double par = m_viewer->PAR;
  // Updates are posted to this receiver; any still queued when it goes are dropped.
  QObject receiver;
  auto made = [&](const InterpolationJob& job, const FrameReport& report) {
    std::shared_ptr<imaging::Image> thumbnail;
    if (report.k > 1)
      thumbnail = std::make_shared<imaging::Image>(std::move(
          lenticular::get_thumbnails_window(std::span(&job.frames.back(), 1), room_width, room_height, par)
              .images.front()));
    const QString text = QString::fromStdString(
        lenticular::frame_progress_text(report, lenticular::local_time_after(report.seconds_left)));
    QMetaObject::invokeMethod(
        &receiver, [this, thumbnail, k = report.k, text] { show_frame(thumbnail, k, text); },
        Qt::QueuedConnection);
  };

  std::string failure;
  bool stopped = false;
  try {
    app::run_long_work(m_data, {nullptr, nullptr, m_stop, m_viewer}, [&](imaging::Progress& progress) {
      lenticular::add_frames(m_job, n_comp, lenticular::tvl1_engine(), made, progress);
    });
  } catch (const imaging::Cancelled&) {
    stopped = true;
  } catch (const std::exception& e) {
    failure = e.what();
  }
  QCoreApplication::sendPostedEvents(&receiver, QEvent::MetaCall);
  if (!m_viewer) return;

  m_stop->hide();
  // Every frame that exists counts, those a resumed job took over included.
  if (stopped || !failure.empty()) m_label->setText(QString::number(m_job.frames.size()) + " frames computed");
  if (!failure.empty()) m_data.dialogs->error("Error", QString::fromStdString(failure));
  m_exit->setEnabled(true);
  if (partial()) {
    m_save->show();
    m_save->setEnabled(true);
    m_resume->show();
  }
  // "Stop" had the keyboard and is gone: the slider takes it, not the next button, where
  // a Space meant for the frames would leave them.
  m_viewer->slider->setFocus(Qt::OtherFocusReason);
  app::redraw(m_data);
}

ProgressEnd ProgressWindow::wait() {
  for (;;) {
    const app::WaitResult how = m_data.waits.wait_for(m_viewer);
    if (how == app::WaitResult::abandoned || !m_viewer) return ProgressEnd::abandoned;
    switch (m_action) {
      case Action::save:
        save();
        break;
      case Action::exit:
        if (may_close()) return ProgressEnd::exit;
        break;
      case Action::resume:
        if (may_close()) return ProgressEnd::resume;
        break;
    }
    if (!m_viewer) return ProgressEnd::abandoned;
  }
}

void ProgressWindow::close() {
  if (m_viewer) m_viewer->hide();
}

bool ProgressWindow::save() {
  std::pair<bool, QString> saved;
  try {
    // The frames and the resume file beside the first are written as one set, all or
    // nothing; the first frame is the one the resumed job's names continue from.
    const std::optional<imaging::IccProfile> profile = m_data.imseq.profile.profile;
    saved = app::save_sequence(m_data, m_job.frames, [&](const std::vector<fs::path>& files, imaging::Progress& progress) {
      lenticular::save_partial_interpolation(m_job, files, m_data.picture.nom_dpi, profile, progress);
    });
  } catch (const lenticular::SequenceError& e) {
    m_data.dialogs->error(QString::fromStdString(e.title()), QString::fromUtf8(e.what()));
    saved.first = false;
  } catch (const std::exception& e) {
    m_data.dialogs->error("Error", QString::fromUtf8(e.what()));
    saved.first = false;
  }
  if (m_resume) m_resume->setEnabled(true);
  if (!saved.first) return false;
  m_data.dialogs->info(m_data.softname, "Partial interpolated sequence saved");
  if (m_save) m_save->setEnabled(false);
  m_saved = true;
  return true;
}

bool ProgressWindow::may_close() {
  const bool unsaved = partial() && !m_saved && m_job.frames.size() > m_stored;
  if (!unsaved) return true;
  switch (m_data.dialogs->ask_save("Warning", "Interpolation unsaved.\nDo you want to save before exit?")) {
    case app::SaveChoice::save:
      return save();
    case app::SaveChoice::discard:
      return true;
    case app::SaveChoice::cancel:
      return false;
  }
  return false;
}

}  // namespace

ProgressResult interpolation_progress(app::Data& data, InterpolationJob& job, std::size_t n_comp) {
  ProgressWindow window(data, job, n_comp);
  window.compute(n_comp);
  const ProgressEnd end = window.wait();
  if (end != ProgressEnd::abandoned) window.close();
  return {end, window.saved()};
}

}  // namespace tools
