// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/seq_with_slider.h"

#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QGridLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <algorithm>
#include <limits>

#include "app/background_canvas.h"
#include "app/data.h"
#include "app/image_qt.h"
#include "app/long_work.h"

namespace app {

namespace {

// The image item stays below every overlay a tool draws.
constexpr qreal image_layer = -std::numeric_limits<qreal>::max();

// The room kept right of the slider for the view number, sized for long sequences.
int view_number_room(const QLabel* label) {
  return label->fontMetrics().horizontalAdvance("View 100000 of 100000") + 10;
}

}  // namespace

// The lambda copies the span, not the images, so `seq` must stay alive until the constructor
// returns. That is enough, since build() uses the maker only during its own call.
SeqWithSlider::SeqWithSlider(Data& session, std::span<const imaging::Image> seq, int xmargin, int ymargin,
                             double par)
    : data(session), PAR(par) {
  build(
      [seq, par](double room_width, double room_height, imaging::Progress& progress) {
        return lenticular::get_thumbnails_window(seq, room_width, room_height, par, progress);
      },
      xmargin, ymargin);
}

SeqWithSlider::SeqWithSlider(Data& session, const ThumbnailMaker& make, int xmargin, int ymargin, double par)
    : data(session), PAR(par) {
  build(make, xmargin, ymargin);
}

// Both constructors end here. The thumbnails come first, because the canvas size, the scales and
// the slider range all follow from them; the widgets are built afterwards.
void SeqWithSlider::build(const ThumbnailMaker& make, int xmargin, int ymargin) {
  const lenticular::ViewerRoom room =
      lenticular::viewer_room(data.bc->canvas_width(), data.bc->canvas_height(), xmargin, ymargin);
  canvas_window_width = room.width;
  canvas_window_height = room.height;
  // The screen images are made on the worker too: converting them is the costly part of
  // making pixmaps, which the GUI thread then only wraps.
  std::vector<QImage> screen_images;
  // The local `thumbnails` hides the member of the same name, so the worker leaves the viewer's
  // fields alone. It fills `screen_images` by reference, and that list is read only after
  // run_long_work has returned.
  lenticular::Thumbnails made = run_long_work(data, {}, [&](imaging::Progress& progress) {
    lenticular::Thumbnails thumbnails = make(room.width, room.height, progress);
    for (const imaging::Image& thumbnail : thumbnails.images)
      screen_images.push_back(to_display_qimage(thumbnail));
    return thumbnails;
  });
  thumbnails = std::move(made.images);
  thumbnails_scale = made.geometry.scale;
  thumbnails_scalex = made.geometry.scale_x;
  thumbnails_scaley = made.geometry.scale_y;
  canvas_width = made.geometry.width;
  canvas_height = made.geometry.height;
  center_x = canvas_width / 2.0;
  center_y = canvas_height / 2.0;

  QFrame* work_frame = data.bc->get_frame();
  auto* work_grid = new QGridLayout(work_frame);
  work_grid->setContentsMargins(0, 0, 0, 0);
  // Makes the viewer a child of the work-area frame, so that it is destroyed together with it.
  work_grid->addWidget(this, 0, 0);
  setObjectName("viewer");

  m_grid = new QGridLayout(this);
  m_grid->setContentsMargins(0, 0, 0, 10);
  m_grid->setVerticalSpacing(10);
  canvas = new QGraphicsView;
  canvas->setObjectName("canvas");
  // A view does not own its scene, so the canvas is also given as the scene's parent to have it
  // deleted along.
  canvas->setScene(new QGraphicsScene(0, 0, canvas_width, canvas_height, canvas));
  // View and scene have the same size, without frame or scroll bars, so one scene unit is one
  // screen pixel and overlays can use thumbnail coordinates.
  canvas->setFixedSize(canvas_width, canvas_height);
  canvas->setFrameShape(QFrame::NoFrame);
  canvas->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  canvas->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  canvas->setBackgroundBrush(Qt::white);
  canvas->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  m_grid->addWidget(canvas, 0, 0, Qt::AlignLeft | Qt::AlignTop);

  view_number = new QLabel;
  view_number->setObjectName("view_number");
  view_number->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  m_grid->addWidget(view_number, 1, 0, Qt::AlignRight | Qt::AlignVCenter);
  slider = new QSlider(Qt::Horizontal);
  slider->setObjectName("slider");
  // An empty sequence still gets the valid range 1 to 1.
  slider->setRange(1, std::max<int>(1, static_cast<int>(thumbnails.size())));
  // Slider and view number share one grid cell, at its left and right edge; the limited width
  // leaves room for the number.
  slider->setFixedWidth(slider_room());
  m_grid->addWidget(slider, 1, 0, Qt::AlignLeft);
  connect(slider, &QSlider::valueChanged, this, [this](int s) { update_slider(s); });

  for (QImage& screen_image : screen_images) tk_seq.push_back(QPixmap::fromImage(std::move(screen_image)));
  // The slider already stands at 1 and would send no signal, so the first image is drawn by a
  // direct call.
  update_slider(1);
}

void SeqWithSlider::update_slider(int s) {
  if (tk_seq.empty()) return;
  s = std::clamp<int>(s, 1, static_cast<int>(tk_seq.size()));
  QGraphicsScene* scene = canvas->scene();
  // Only the old image item is taken out, so overlays stay. removeItem hands the item back to the
  // caller, who must delete it.
  if (im) {
    scene->removeItem(im);
    delete im;
  }
  const QPixmap& pixmap = tk_seq[static_cast<std::size_t>(s - 1)];
  im = scene->addPixmap(pixmap);
  // Centres the image: a pixmap 400 wide on a canvas 600 wide goes to x = 300 - 200 = 100.
  im->setPos(center_x - pixmap.width() / 2.0, center_y - pixmap.height() / 2.0);
  im->setZValue(image_layer);
  // Without the blocker, setValue would send valueChanged and enter this function again when the
  // call did not come from the slider.
  const QSignalBlocker block(slider);
  slider->setValue(s);
  view_number->setText(QString("View %1 of %2").arg(s).arg(tk_seq.size()));
}

// Uses the room and PAR stored at construction, so the new thumbnail is fitted like the earlier
// ones. The scale fields keep the values of the first batch.
void SeqWithSlider::add_image(const imaging::Image& new_im) {
  lenticular::Thumbnails made = run_long_work(data, {}, [&](imaging::Progress& progress) {
    return lenticular::get_thumbnails_window(std::span(&new_im, 1), canvas_window_width, canvas_window_height,
                                             PAR, progress);
  });
  add_thumbnail(std::move(made.images.front()));
}

void SeqWithSlider::add_thumbnail(imaging::Image thumbnail, QImage screen_image) {
  // Must run before the thumbnail is moved into the list below.
  if (screen_image.isNull()) screen_image = to_display_qimage(thumbnail);
  tk_seq.push_back(QPixmap::fromImage(std::move(screen_image)));
  thumbnails.push_back(std::move(thumbnail));
  const int count = static_cast<int>(tk_seq.size());
  {
    // The lists have grown before the maximum does, so every slider position has an image: with
    // three images, the fourth raises the maximum to 4 and is then shown.
    const QSignalBlocker block(slider);
    slider->setMaximum(count);
  }
  update_slider(count);
}

// The widgets are hidden, not deleted, so update_slider() can still set them.
void SeqWithSlider::remove_slider() {
  slider->hide();
  view_number->hide();
}

// With 150 pixels kept for the number, a canvas 600 wide gives 450; one 160 wide would give 10 and
// gets the minimum of 20.
int SeqWithSlider::slider_room() const { return std::max(20, canvas_width - view_number_room(view_number)); }

}  // namespace app
