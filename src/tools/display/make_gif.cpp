// SPDX-License-Identifier: GPL-3.0-or-later
// The frames are made off the GUI thread and kept as pixmaps. The animation is driven by
// one single-shot timer that re-arms itself at the start of every tick, before the next
// pixmap is shown, so drawing does not stretch the frame time.
#include "tools/display/make_gif.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <filesystem>
#include <optional>
#include <vector>

#include "app/background_canvas.h"
#include "app/data.h"
#include "app/image_qt.h"
#include "app/long_work.h"
#include "app/progress_frame.h"
#include "app/show_graphics.h"
#include "app/lifecycle.h"
#include "forms/job.h"
#include "lenticular/display/gif_frames.h"
#include "lenticular/settings/paths_file.h"
#include "tools/display/display_panel.h"

namespace tools {

namespace {

/// The animation panel: the frame on show above "Save" and "Quit".
class GifPanel : public QWidget {
 public:
  GifPanel(app::Data& data, const lenticular::GifAnimation& animation)
      : m_data(data), m_order(animation.order), m_frame_ms(lenticular::gif_whole_ms(animation.frame_ms)) {
    setObjectName("gif");
    for (const imaging::Image& view : animation.views)
      m_views.push_back(QPixmap::fromImage(app::to_qimage(view)));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    m_label = new QLabel;
    m_label->setObjectName("animation");
    m_label->setFixedSize(animation.size.width, animation.size.height);
    layout->addWidget(m_label, 0, Qt::AlignHCenter);
    auto* row = new QHBoxLayout;
    row->setSpacing(5);
    auto* save = new QPushButton("Save");
    auto* quit = new QPushButton("Quit");
    row->addStretch();
    row->addWidget(save);
    row->addWidget(quit);
    row->addStretch();
    layout->addLayout(row);
    connect(save, &QPushButton::clicked, this,
            [this] { m_data.waits.end(parentWidget(), app::WaitResult::submitted); });
    connect(quit, &QPushButton::clicked, this,
            [this] { m_data.waits.end(parentWidget(), app::WaitResult::cancelled); });

    m_timer = new QTimer(this);
    m_timer->setObjectName("animation_timer");
    m_timer->setSingleShot(true);
    m_timer->setTimerType(Qt::PreciseTimer);
    connect(m_timer, &QTimer::timeout, this, [this] { tick(); });
    show_frame(0);
    m_timer->start(m_frame_ms);
  }

  /// The frame on show, 0 … F − 1.
  std::size_t current = 0;

 private:
  void tick() {
    m_timer->start(m_frame_ms);
    show_frame((current + 1) % m_order.size());
  }
  void show_frame(std::size_t frame) {
    current = frame;
    m_label->setPixmap(m_views[m_order[frame]]);
  }

  app::Data& m_data;
  std::vector<QPixmap> m_views;
  std::vector<std::size_t> m_order;
  int m_frame_ms = 0;
  QLabel* m_label = nullptr;
  QTimer* m_timer = nullptr;
};

/// Writes the GIF the user names and returns its file (empty when the dialog was
/// cancelled); nothing after an "Error" message when it could not be written (the
/// animation stays, so it can be saved elsewhere).
std::optional<std::filesystem::path> save_gif(app::Data& data, const lenticular::GifAnimation& animation,
                                              int loops) {
  app::FileRequest request;
  request.title = "Save GIF";
  request.initialdir = QString::fromStdString(data.paths["out"]);
  request.filetypes = {{"GIF", {"*.gif"}}};
  request.defaultextension = ".gif";
  const QString chosen = data.dialogs->save_file(request);
  if (chosen.isEmpty()) return std::filesystem::path();
  const std::filesystem::path file = chosen.toStdString();
  const std::optional<imaging::IccProfile> profile = data.imseq.profile.profile;
  try {
    app::run_long_work(data, {}, [&](imaging::Progress&) {
      lenticular::write_gif_animation(file, animation, loops, profile);
    });
  } catch (const std::exception& error) {
    data.dialogs->error("Error", QString::fromUtf8(error.what()));
    return std::nullopt;
  }
  data.dialogs->info("GIF", "GIF saved");
  return file;
}

}  // namespace

void make_gif(app::Data& data) {
  data.paths = lenticular::openpaths(data.paths, data.paths_file);
  data.softname = "GIF";
  lenticular::GifSettings settings;
  const imaging::Sequence& views = data.active_seq;
  const double PAR = data.picture.PAR.value;
  lenticular::FormTable table = lenticular::gif_table(data.OS.toStdString());
  table.params.help_text = gif_help();
  // An empty frame size is refused while the form is open.
  const auto job = forms::Job::run(data, std::move(table), [&](const forms::Job& form) {
    settings = lenticular::gif_settings(form.settings_converted());
    if (!views.empty())
      lenticular::gif_frame_size(views.front().width(), views.front().height(), settings.width, PAR);
  });
  // Cancelled (the form shows the sequence again) or abandoned.
  if (!job->submitted || !job->get_settings(data)) return;
  lenticular::GifAnimation animation;
  const bool ready = prepare_panel(data, [&] {
    data.logging.info(data.softname.toStdString() + " launched");
    app::clear_desktop(data);
    const app::ProgressFrame status(data, "Making frames...");
    animation = app::run_long_work(data, status.view(), [&](imaging::Progress& progress) {
      return lenticular::make_gif_animation(views, settings, PAR, progress);
    });
    return true;
  });
  if (!ready) return;

  app::clear_desktop(data);
  QPointer<QFrame> frame = place_in_work_area(data, new GifPanel(data, animation));
  std::filesystem::path saved;
  for (;;) {
    const app::WaitResult how = data.waits.wait_for(frame);
    if (how == app::WaitResult::abandoned || !frame) return;
    if (how == app::WaitResult::cancelled) break;
    if (const auto written = save_gif(data, animation, settings.loops)) {
      saved = *written;
      break;
    }
    if (!frame) return;
  }
  delete frame.data();
  app::clear_desktop(data);
  app::record_output(data, "Gif created", saved);
  app::show_graphics(data, data.active_seq);
}

}  // namespace tools
