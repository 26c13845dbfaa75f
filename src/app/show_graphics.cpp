// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/show_graphics.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGraphicsView>
#include <QPointer>
#include <QSlider>
#include <memory>

#include "app/background_canvas.h"
#include "app/data.h"
#include "app/image_qt.h"
#include "app/long_work.h"
#include "app/main_window.h"
#include "app/seq_with_slider.h"
#include "imaging/resample/resample.h"
#include "lenticular/display/thumbnails.h"

namespace app {

namespace {

// Marks the work-area frame of a display made here: a view of a sequence or an image that
// no tool waits on.
constexpr char display_property[] = "display";

/// Takes the displays off the work area, so a new display replaces them instead of piling
/// up (a form cancelled over the sequence on show, "View active sequence" pressed twice).
/// The frames of tools, and a display a tool waits on, stay.
void remove_displays(Data& data) {
  for (QFrame* frame : data.bc->frames()) {
    if (!frame->property(display_property).toBool() || data.waits.waiting(frame)) continue;
    const auto* viewer = frame->findChild<SeqWithSlider*>();
    if (viewer && data.waits.waiting(viewer)) continue;
    delete frame;
  }
}

/// The keyboard goes to a new display, where the user continues (the arrow keys move the
/// slider), unless a tool's panel in the work area holds it. The workflow buttons never
/// take it, so a stray key press there cannot undo or reset the step just made.
void take_focus(Data& data, SeqWithSlider* viewer) {
  const QWidget* focus = data.root ? data.root->focusWidget() : nullptr;
  const bool in_a_panel = focus && focus != data.bc && focus != data.bc->viewport() &&
                          data.bc->isAncestorOf(focus) && !viewer->isAncestorOf(focus);
  if (in_a_panel) return;
  QWidget* target = viewer->slider->isHidden() ? static_cast<QWidget*>(viewer->canvas) : viewer->slider;
  target->setFocus(Qt::OtherFocusReason);
}

/// Marks the frame of `viewer` as a display, and gives it the keyboard.
SeqWithSlider* displayed(Data& data, SeqWithSlider* viewer) {
  if (!viewer) return viewer;
  if (viewer->parentWidget()) viewer->parentWidget()->setProperty(display_property, true);
  take_focus(data, viewer);
  return viewer;
}

void redraw(QWidget* widget) {
  widget->repaint();
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

SeqWithSlider* show_single(Data& data, const imaging::Image& image) {
  auto* viewer =
      new SeqWithSlider(data, [&](double room_width, double room_height, imaging::Progress& progress) {
        return lenticular::print_thumbnails(image, data.hppi, data.vppi, room_width, room_height, progress);
      });
  viewer->remove_slider();
  return viewer;
}

/// The views `seq`, with the pixel aspect ratio `par`, as show_graphics shows them.
SeqWithSlider* show_views(Data& data, std::span<const imaging::Image> seq, double par) {
  if (seq.empty()) return nullptr;
  remove_displays(data);
  if (seq.size() == 1) return displayed(data, show_single(data, seq.front()));

  const int n = static_cast<int>(seq.size());
  auto* viewer = displayed(data, new SeqWithSlider(data, seq.first(1), 0, 0, par));
  viewer->slider->setFixedWidth(viewer->slider_room() / n);
  redraw(viewer);

  // The worker makes the thumbnails in order and hands each to the GUI thread, which adds
  // it and grows the slider, so the user sees the images arrive while the window paints.
  QPointer<SeqWithSlider> guard(viewer);
  const double room_width = viewer->canvas_window_width;
  const double room_height = viewer->canvas_window_height;
  run_long_work(data, {}, [&](imaging::Progress& progress) {
    for (int i = 2; i <= n; ++i) {
      progress.check();
      auto made = std::make_shared<lenticular::Thumbnails>(lenticular::get_thumbnails_window(
          seq.subspan(static_cast<std::size_t>(i - 1), 1), room_width, room_height, par));
      auto screen_image = std::make_shared<QImage>(to_display_qimage(made->images.front()));
      QMetaObject::invokeMethod(
          viewer,
          [guard, made, screen_image, i, n] {
            if (!guard) return;
            guard->add_thumbnail(std::move(made->images.front()), std::move(*screen_image));
            guard->slider->setFixedWidth(guard->slider_room() * i / n);
            guard->update_slider(i);
          },
          Qt::QueuedConnection);
      progress.fraction(static_cast<double>(i) / n);
    }
  });
  // Thumbnails handed over just before the work ended are still queued.
  QCoreApplication::sendPostedEvents(viewer, QEvent::MetaCall);
  if (guard) redraw(viewer);
  return guard;
}

}  // namespace

SeqWithSlider* show_graphics(Data& data, std::span<const imaging::Image> seq) {
  return show_views(data, seq, data.picture.PAR.value);
}

SeqWithSlider* show_graphics(Data& data, std::span<const imaging::Image> seq, PreparedThumbnails prepared) {
  const double par = data.picture.PAR.value;
  const lenticular::ViewerRoom room =
      lenticular::viewer_room(data.bc->canvas_width(), data.bc->canvas_height());
  if (seq.size() < 2 || prepared.room != room || prepared.PAR != par ||
      prepared.thumbnails.images.size() != seq.size())
    return show_graphics(data, seq);
  remove_displays(data);
  auto* viewer = new SeqWithSlider(
      data, [&](double, double, imaging::Progress&) { return std::move(prepared.thumbnails); }, 0, 0, par);
  displayed(data, viewer);
  viewer->update_slider(static_cast<int>(seq.size()));
  redraw(viewer);
  return viewer;
}

void show_sequence(Data& data) {
  // The imported views have their own pixel aspect ratio, whatever a step made of it since.
  if (const lenticular::SessionState* original = data.history.original())
    show_views(data, original->views, original->picture.PAR.value);
}

void cancel_actions(Data& data) {
  clear_desktop(data);
  show_graphics(data, data.active_seq);
}

long long time_estimate(std::span<const imaging::Image> seq) { return lenticular::time_estimate(seq); }

}  // namespace app
