// SPDX-License-Identifier: GPL-3.0-or-later
// The crop panel: the viewer with a "Cancel" and "Help" row, the rectangle selector on its
// canvas, and the crop itself off the GUI thread with one progress step per view.
#include "tools/imageedit/crop.h"

#include <QGraphicsView>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QSlider>

#include "app/background_canvas.h"
#include "app/data.h"
#include "app/lifecycle.h"
#include "app/long_work.h"
#include "app/seq_with_slider.h"
#include "app/show_graphics.h"
#include "app/text_window.h"
#include "imaging/errors.h"
#include "lenticular/imageedit/crop.h"
#include "tools/imageedit/apply_views.h"
#include "tools/imageedit/rectangle.h"

namespace tools {

namespace {

/// "Cancel" on the left and "Help" on the right, below the slider. Neither takes the
/// keyboard focus, nor does the slider: it stays in the viewer, where Return confirms.
void add_buttons(app::Data& data, app::SeqWithSlider* viewer) {
  auto* row = new QHBoxLayout;
  row->setContentsMargins(15, 5, 15, 5);
  auto* cancel = new QPushButton("Cancel");
  auto* help = new QPushButton("Help");
  for (QPushButton* button : {cancel, help}) button->setFocusPolicy(Qt::NoFocus);
  viewer->slider->setFocusPolicy(Qt::NoFocus);
  row->addWidget(cancel);
  row->addStretch();
  row->addWidget(help);
  viewer->grid()->addLayout(row, 2, 0);
  QObject::connect(cancel, &QPushButton::clicked, viewer,
                   [&data, viewer] { data.waits.end(viewer, app::WaitResult::cancelled); });
  QObject::connect(help, &QPushButton::clicked, viewer, [&data] { app::disp_text(data, crop_help()); });
}

}  // namespace

void crop(app::Data& data) {
  data.logging.info("Crop tool launched");
  app::start_new(data);
  if (data.active_seq.empty()) return;
  auto* viewer = new app::SeqWithSlider(data, data.active_seq, 0, 50, data.picture.PAR.value);
  add_buttons(data, viewer);
  auto* rectangle = new Rectangle(viewer->canvas, viewer);

  const lenticular::ThumbnailScale scale = canvas_scale(*viewer);
  const int width = data.active_seq.front().width();
  const int height = data.active_seq.front().height();
  imaging::Box box;
  QObject::connect(rectangle, &Rectangle::confirmed, viewer,
                   [&, viewer, rectangle](lenticular::RectD coords) {
                     try {
                       box = lenticular::crop_box({coords, scale});
                       lenticular::check_crop_box(box, width, height);
                     } catch (const lenticular::CropError& e) {
                       data.dialogs->error("Error", QString::fromUtf8(e.what()));
                       rectangle->refuse();
                       return;
                     }
                     data.waits.end(viewer, app::WaitResult::submitted);
                   });

  const app::WaitResult how = data.waits.wait_for(viewer);
  if (how == app::WaitResult::abandoned) return;
  if (how == app::WaitResult::cancelled) {
    app::cancel_actions(data);
    return;
  }

  app::clear_desktop(data);
  auto cropped = compute_views(data, "Cropping...", [&data, box](imaging::Progress& progress) {
    return lenticular::crop_sequence(data.active_seq, box, progress);
  });
  if (cropped) apply_views(data, std::move(*cropped), "Cropped");
}

}  // namespace tools
