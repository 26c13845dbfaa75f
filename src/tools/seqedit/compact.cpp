// SPDX-License-Identifier: GPL-3.0-or-later
// The Compact form and its preview window. The window samples the views by the lens once,
// off the GUI thread, and keeps them; a click cuts the region out of them (also off the
// GUI thread) and keeps the cuts, so "Show" only weights the prepared cuts. The slider
// changes the degree of blurring and its label; the preview follows on "Show" or a click,
// and "Apply and exit" weights the full-size views once with the slider's value.
#include "tools/seqedit/compact.h"

#include <QCursor>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSlider>

#include "app/background_canvas.h"
#include "app/data.h"
#include "app/lifecycle.h"
#include "app/long_work.h"
#include "app/show_graphics.h"
#include "app/text_window.h"
#include "forms/job.h"
#include "lenticular/seqedit/compact.h"
#include "lenticular/seqedit/compact_preview.h"
#include "lenticular/settings/paths_file.h"
#include "lenticular/settings/preferences.h"
#include "tools/seqedit/panel_parts.h"
#include "tools/seqedit/seqedit_help.h"

namespace tools {

namespace {

/// What the preview works on: the views as the lens samples them, the left thumbnail and
/// the region cuts of the last click. Held by the tool, so the full-size copies go before
/// the compacted sequence is made.
struct CompactWork {
  lenticular::CompactSettings settings;
  int n = 0;
  imaging::Sequence seq_lent;
  imaging::Image thumbnail;
  lenticular::ThumbnailGeometry geometry;
  lenticular::PreviewScales scales;
  lenticular::WeightMatrix gm;  // of the blurring last shown
  imaging::Sequence ext_seq;
  bool clicked = false;
};

/// Samples the views by the lens and makes the left thumbnail, showing the stage meanwhile.
void prepare(app::Data& data, CompactWork& work) {
  const lenticular::ViewerRoom room =
      lenticular::compact_preview_room(data.bc->canvas_width(), data.bc->canvas_height());
  const double PAR = data.picture.PAR.value;
  const imaging::Filter filter = lenticular::resize_filter(data.preferences);
  const imaging::Sequence& views = data.active_seq;
  const std::size_t shown = lenticular::compact_shown_index(work.settings.nim_av, views.size());
  app::run_long_work(data, work_status(data, "Sampling by the lens..."), [&](imaging::Progress& progress) {
    work.seq_lent =
        lenticular::make_seq_lent(views, work.settings.pictw, work.settings.lpi, filter, progress);
    lenticular::Thumbnails made =
        lenticular::get_thumbnails_window(std::span(views).subspan(shown, 1), room.width, room.height, PAR);
    work.thumbnail = std::move(made.images.front());
    work.geometry = made.geometry;
  });
  work.scales = lenticular::preview_scales(work.geometry, PAR);
  work.gm = lenticular::make_gm(work.settings.nim_av, work.n, 0);
  app::clear_desktop(data);
}

/// The preview window: the thumbnail to click on the left, the preview on the right, the
/// degree of blurring and the buttons below. "Apply and exit" and "Cancel" end its wait.
class CompactPanel : public QFrame {
 public:
  CompactPanel(app::Data& data, CompactWork& work) : m_data(data), m_work(work) {
    place_in_work_area(data, this);
    setObjectName("compact_panel");

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(5, 5, 5, 5);
    m_thumbnail = image_label("thumbnail");
    m_thumbnail->setCursor(Qt::PointingHandCursor);
    show_image(m_thumbnail, work.thumbnail);
    m_preview = image_label("preview");
    grid->addWidget(m_thumbnail, 0, 0, Qt::AlignTop);
    grid->addWidget(m_preview, 0, 1, Qt::AlignTop);
    on_left_click(m_thumbnail, [this](QPoint at) { click(at); });

    auto* row = new QHBoxLayout;
    row->setSpacing(5);
    m_blurring = new QLabel(QString::fromStdString(lenticular::blurring_label(0)));
    m_blurring->setObjectName("blurring");
    // Wide enough for the longest label, so the row does not move with the slider.
    m_blurring->setMinimumWidth(m_blurring->fontMetrics().horizontalAdvance(
                                    QString::fromStdString(lenticular::blurring_label(888.88))) +
                                6);
    slider = new QSlider(Qt::Horizontal);
    slider->setObjectName("blur_slider");
    slider->setRange(0, lenticular::compact_slider_range);
    slider->setFixedWidth(200);
    auto* show = new QPushButton("Show");
    auto* apply = new QPushButton("Apply and exit");
    auto* cancel = new QPushButton("Cancel");
    auto* help = new QPushButton("Help");
    row->addWidget(m_blurring);
    row->addWidget(slider);
    for (QPushButton* button : {show, apply, cancel, help}) row->addWidget(button);
    row->addStretch();
    grid->addLayout(row, 1, 0, 1, 2);

    connect(slider, &QSlider::valueChanged, this, [this] {
      m_blurring->setText(QString::fromStdString(lenticular::blurring_label(slider_sigma())));
    });
    connect(show, &QPushButton::clicked, this, [this] { show_preview(); });
    connect(apply, &QPushButton::clicked, this,
            [this] { m_data.waits.end(this, app::WaitResult::submitted); });
    connect(cancel, &QPushButton::clicked, this,
            [this] { m_data.waits.end(this, app::WaitResult::cancelled); });
    connect(help, &QPushButton::clicked, this, [this] { app::disp_text(m_data, compact_help()); });
    show_preview();
    app::redraw(data);
  }

  /// The degree of blurring the slider stands at.
  double slider_sigma() const {
    return lenticular::slider2sigma(slider->value(), m_work.n, m_work.settings.nim_av);
  }

  QSlider* slider = nullptr;

 private:
  static QLabel* image_label(const char* name) {
    auto* label = new QLabel;
    label->setObjectName(name);
    label->setContentsMargins(0, 0, 0, 0);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
  }

  /// "Show": the weights of the slider's blurring, and the preview with them.
  void show_preview() {
    m_work.gm = lenticular::make_gm(m_work.settings.nim_av, m_work.n, slider_sigma());
    redraw_preview();
  }

  void redraw_preview() {
    const int w = m_work.geometry.width, h = m_work.geometry.height;
    try {
      const imaging::Image preview = app::run_long_work(m_data, {}, [&](imaging::Progress&) {
        return m_work.clicked ? lenticular::compact_preview(m_work.ext_seq, m_work.gm)
                              : lenticular::compact_instruction_image(w, h);
      });
      show_image(m_preview, preview);
    } catch (const std::exception& error) {
      report_error(m_data, error);
    }
  }

  /// A click on the thumbnail: the region around it, cut from the lens-sampled views, is
  /// previewed with the blurring last shown.
  void click(QPoint at) {
    const int w = m_work.geometry.width, h = m_work.geometry.height;
    const imaging::Box region = lenticular::preview_region(at.x(), at.y(), w, h);
    const imaging::Box box = lenticular::preview_image_box(region, m_work.scales);
    try {
      m_work.ext_seq = app::run_long_work(m_data, {}, [&](imaging::Progress&) {
        return lenticular::make_ext_seq(m_work.seq_lent, box, w, h);
      });
    } catch (const std::exception& error) {
      report_error(m_data, error);
      return;
    }
    m_work.clicked = true;
    show_image(m_thumbnail, lenticular::marked_thumbnail(m_work.thumbnail, region));
    redraw_preview();
  }

  app::Data& m_data;
  CompactWork& m_work;
  QLabel* m_thumbnail = nullptr;
  QLabel* m_preview = nullptr;
  QLabel* m_blurring = nullptr;
};

/// The weights "Apply and exit" compacts with, or nothing when the user declines the time
/// estimate.
std::optional<lenticular::WeightMatrix> confirmed_weights(app::Data& data, const CompactWork& work,
                                                          double sigma) {
  lenticular::WeightMatrix gm = lenticular::make_gm(work.settings.nim_av, work.n, sigma);
  const imaging::Sequence& views = data.active_seq;
  const double t = app::run_long_work(
      data, {}, [&](imaging::Progress&) { return lenticular::compact_time_probe(views, gm); });
  const double estimate = lenticular::compact_estimate_seconds(t, gm);
  if (lenticular::compact_estimate_asks(estimate) &&
      !data.dialogs->ask_yes_no(lenticular::compact_estimate_title,
                                QString::fromStdString(lenticular::compact_estimate_question(estimate))))
    return std::nullopt;
  return gm;
}

/// The form; the settings, or nothing when it was cancelled or a value was refused.
std::optional<lenticular::CompactSettings> ask_settings(app::Data& data) {
  lenticular::FormTable table =
      lenticular::compact_table(data.OS.toStdString(), data.preferences.Length_units == "inch",
                                static_cast<int>(data.active_seq.size()));
  table.params.help_text = compact_help();
  return read_picture_form(data, std::move(table), [](const forms::Job& job, const lenticular::Picture&) {
    return lenticular::compact_settings(job.settings_converted());
  });
}

}  // namespace

void average(app::Data& data) {
  data.logging.info("Compact sequence tool launched");
  app::start_new(data);
  data.softname = "Compact";
  data.logging.info("Compact launched");
  data.paths = lenticular::openpaths(data.paths, data.paths_file);
  const std::optional<lenticular::CompactSettings> settings = ask_settings(data);
  if (!settings) return;
  data.logging.info("Compact activated");
  // A settings file opened in the form is the remembered input path now.
  lenticular::savepaths(data.paths, data.paths_file);
  data.average = {settings->nim_av, settings->pictw, settings->picth, settings->lpi};

  CompactWork work;
  work.settings = *settings;
  work.n = static_cast<int>(data.active_seq.size());
  std::optional<imaging::Sequence> compacted;
  try {
    prepare(data, work);
    QPointer<CompactPanel> panel = new CompactPanel(data, work);
    for (;;) {
      const app::WaitResult how = data.waits.wait_for(panel);
      if (how == app::WaitResult::abandoned || !panel) return;
      if (how == app::WaitResult::cancelled) break;
      const std::optional<lenticular::WeightMatrix> gm = confirmed_weights(data, work, panel->slider_sigma());
      if (!gm) continue;  // declined: the window stays open
      work.seq_lent.clear();
      work.ext_seq.clear();
      const imaging::Sequence& views = data.active_seq;
      compacted = app::run_long_work(
          data, work_status(data, "Compacting..."),
          [&](imaging::Progress& progress) { return lenticular::weighted_sequence(views, *gm, progress); });
      break;
    }
  } catch (const std::exception& error) {
    report_error(data, error);
  }
  if (!compacted) {
    app::cancel_actions(data);
    return;
  }
  app::processed_actions(data, "Compact", std::move(*compacted));
}

}  // namespace tools
