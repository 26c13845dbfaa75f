// SPDX-License-Identifier: GPL-3.0-or-later
// The alignment tool reads top to bottom: the form, the region panel (the viewer on the
// main view with the rectangle selector, "Whole view" for a flip or an animation), the
// work off the GUI thread, then the step and the overlay. The overlay is shown after the
// step is applied, so "Undo" in the workflow panel takes the alignment back while the
// overlay is on show.
#include "tools/imageedit/align_automatically.h"

#include <QGraphicsRectItem>
#include <QGraphicsView>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPen>
#include <QPushButton>
#include <QSlider>
#include <memory>

#include "app/background_canvas.h"
#include "app/data.h"
#include "app/lifecycle.h"
#include "app/long_work.h"
#include "app/progress_frame.h"
#include "app/seq_with_slider.h"
#include "app/show_graphics.h"
#include "app/text_window.h"
#include "forms/job.h"
#include "imaging/errors.h"
#include "lenticular/imageedit/align.h"
#include "lenticular/imageedit/crop.h"
#include "lenticular/settings/preferences.h"
#include "tools/imageedit/apply_views.h"
#include "tools/imageedit/rectangle.h"

namespace tools {

namespace {

QPushButton* panel_button(const QString& text) {
  auto* button = new QPushButton(text);
  button->setFocusPolicy(Qt::NoFocus);
  return button;
}

/// Below the viewer's slider: a wrapped note, then a row for the panel's buttons.
QHBoxLayout* add_note_and_row(app::SeqWithSlider* viewer, const QString& text) {
  auto* note = new QLabel(text);
  note->setWordWrap(true);
  viewer->grid()->addWidget(note, 2, 0);
  auto* row = new QHBoxLayout;
  row->setContentsMargins(15, 5, 15, 5);
  viewer->grid()->addLayout(row, 3, 0);
  return row;
}

/// The region panel. Returns the region (empty for the whole view), or nothing when the
/// user cancelled (the sequence is then on show again) or the panel was abandoned.
std::optional<std::optional<imaging::Box>> choose_region(app::Data& data, const lenticular::AlignSettings& settings) {
  const std::size_t main = lenticular::main_view(settings, data.active_seq.size());
  auto* viewer = new app::SeqWithSlider(data, data.active_seq, 0, 80, data.picture.PAR.value);
  viewer->update_slider(static_cast<int>(main) + 1);
  viewer->slider->setFocusPolicy(Qt::NoFocus);
  QHBoxLayout* row = add_note_and_row(
      viewer, QString("Draw the region on the picture plane over view %1, the main view; a double click or Return "
                      "aligns on it. \"Whole view\" aligns on everything.")
                  .arg(main + 1));
  QPushButton* cancel = panel_button("Cancel");
  QPushButton* whole = panel_button("Whole view");
  QPushButton* help = panel_button("Help");
  row->addWidget(cancel);
  row->addStretch();
  row->addWidget(whole);
  row->addWidget(help);
  auto* rectangle = new Rectangle(viewer->canvas, viewer);

  const lenticular::ThumbnailScale scale = canvas_scale(*viewer);
  const int width = data.active_seq.front().width(), height = data.active_seq.front().height();
  std::optional<imaging::Box> region;
  QObject::connect(cancel, &QPushButton::clicked, viewer,
                   [&data, viewer] { data.waits.end(viewer, app::WaitResult::cancelled); });
  QObject::connect(help, &QPushButton::clicked, viewer, [&data] { app::disp_text(data, align_help()); });
  QObject::connect(whole, &QPushButton::clicked, viewer, [&data, &region, viewer] {
    region.reset();
    data.waits.end(viewer, app::WaitResult::submitted);
  });
  QObject::connect(rectangle, &Rectangle::confirmed, viewer, [&, viewer, rectangle](lenticular::RectD coords) {
    try {
      lenticular::AlignSettings drawn = settings;
      drawn.region = lenticular::crop_box({coords, scale});
      region = lenticular::align_region(drawn, width, height);
    } catch (const std::exception& e) {
      data.dialogs->error("Error", QString::fromUtf8(e.what()));
      rectangle->refuse();
      return;
    }
    data.waits.end(viewer, app::WaitResult::submitted);
  });

  const app::WaitResult how = data.waits.wait_for(viewer);
  if (how == app::WaitResult::abandoned) return std::nullopt;
  if (how == app::WaitResult::cancelled) {
    app::cancel_actions(data);
    return std::nullopt;
  }
  app::clear_desktop(data);
  return region;
}

/// The alignment off the GUI thread, with its stage, a progress step per view and
/// "Cancel". Nothing after a cancel or a failure (said in a message); the sequence is then
/// on show again.
std::optional<lenticular::AlignResult> compute_alignment(app::Data& data, const lenticular::AlignSettings& settings) {
  try {
    const app::ProgressFrame progress(data, "Estimating...", "Cancel");
    return app::run_long_work(
        data, progress.view(),
        [&views = data.active_seq, settings, PAR = data.picture.PAR](imaging::Progress& report) {
          return lenticular::align_sequence(views, settings, PAR, report);
        });
  } catch (const imaging::Cancelled&) {
    app::cancel_actions(data);
  } catch (const std::exception& failure) {
    report_failure(data, failure);
  }
  return std::nullopt;
}

/// The overlay: every aligned view's difference from the main view over the main view
/// dimmed, the region outlined, with a slider; "Done" shows the aligned views.
void show_differences(app::Data& data, std::size_t main, const imaging::Box& box,
                      const std::optional<imaging::Box>& region) {
  app::clear_desktop(data);
  const double PAR = data.picture.PAR.value;
  auto* viewer = new app::SeqWithSlider(
      data,
      [views = std::make_shared<const imaging::Sequence>(imaging::share_sequence(data.active_seq)), main, PAR](
          double width, double height, imaging::Progress& progress) {
        return lenticular::difference_thumbnails(*views, main, width, height, PAR, progress);
      },
      0, 80, PAR);
  viewer->setObjectName("differences");
  QHBoxLayout* row = add_note_and_row(viewer, QString("Difference of each aligned view from view %1, the main view: "
                                                      "where they agree it stays dark; parallax off the picture plane "
                                                      "glows.")
                                                  .arg(main + 1));
  QPushButton* done = panel_button("Done");
  row->addStretch();
  row->addWidget(done);
  QObject::connect(done, &QPushButton::clicked, viewer, [&data] { app::cancel_actions(data); });
  if (region) {
    const lenticular::ThumbnailScale scale = canvas_scale(*viewer);
    const QRectF outline(QPointF((region->left - box.left) / scale.x, (region->top - box.top) / scale.y),
                         QPointF((region->right - box.left) / scale.x, (region->bottom - box.top) / scale.y));
    QGraphicsRectItem* item = viewer->canvas->scene()->addRect(outline, QPen(QColor("green"), 2));
    item->setZValue(1);
  }
  viewer->slider->setFocus();
}

}  // namespace

void align_automatically(app::Data& data) {
  data.logging.info("Align tool launched");
  app::start_new(data);
  if (data.active_seq.size() < 2) return;
  data.softname = "Align";
  lenticular::FormTable table =
      lenticular::align_table(static_cast<int>(data.active_seq.size()), data.OS.toStdString());
  table.params.help_text = align_help();
  lenticular::AlignSettings settings;
  // What the settings refuse keeps the form open with the message.
  const auto job = forms::Job::run(data, std::move(table), [&](const forms::Job& form) {
    settings = lenticular::align_settings(form.settings_converted(), lenticular::warp_order(data.preferences));
  });
  if (!job->submitted || !job->get_settings(data)) return;
  data.logging.info((data.softname + " submitted").toStdString());

  const auto region = choose_region(data, settings);
  if (!region) return;
  settings.region = *region;
  std::optional<lenticular::AlignResult> result = compute_alignment(data, settings);
  if (!result) return;
  const std::size_t main = lenticular::main_view(settings, data.active_seq.size());
  apply_views(data, std::move(result->views), "Aligned");
  show_differences(data, main, result->box, settings.region);
}

}  // namespace tools
