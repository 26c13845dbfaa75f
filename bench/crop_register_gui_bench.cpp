// SPDX-License-Identifier: GPL-3.0-or-later
// The event path of the interactive image-edit panels on a sequence of 12 views of
// 3000 × 2000 RGB, in the main window of a 1920 × 1080 screen (offscreen platform): what
// happens between the user's mouse event and the repainted canvas.
// - crop: one drag step of the rectangle (selector, rectangle item, aspect label, repaint)
//   and one slider step while the rectangle is shown;
// - register: one click on the overview (extract cut from the full view and magnified,
//   point identified, crosses redrawn, both canvases repainted) and one click on the
//   magnified view.
// The target is 30 ms per event.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QGraphicsView>
#include <QMouseEvent>
#include <QSlider>
#include <cstdlib>

#include "app/background_canvas.h"
#include "app/data.h"
#include "gui_session.h"
#include "app/seq_with_slider.h"
#include "lenticular/display/thumbnails.h"
#include "lenticular/imageedit/register_points.h"
#include "tools/imageedit/mcoor.h"
#include "tools/imageedit/rectangle.h"

namespace {

bench::GuiSession& window() {
  static bench::GuiSession instance(12, 3000, 2000);
  return instance;
}

/// Lets the new panel be laid out and shown, so that a repaint paints it whole.
void settle(QWidget* canvas) {
  for (int pass = 0; pass < 5; ++pass) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
  }
  if (!canvas->isVisible() || canvas->width() < 100) std::abort();
}

void send_mouse(QWidget* target, QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
  QMouseEvent event(type, at, target->mapToGlobal(at),
                    type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
  QApplication::sendEvent(target, &event);
}

/// The crop panel on the 12 views: the viewer with a rectangle selector, the left button
/// pressed at (100, 100) to start drawing.
app::SeqWithSlider* crop_panel(app::Data& data) {
  app::clear_desktop(data);
  auto* viewer = new app::SeqWithSlider(data, data.active_seq, 0, 50, 1);
  new tools::Rectangle(viewer->canvas, viewer);
  settle(viewer->canvas->viewport());
  send_mouse(viewer->canvas->viewport(), QEvent::MouseButtonPress, {100, 100}, Qt::LeftButton);
  return viewer;
}

void BM_CropRectangleDragStep(benchmark::State& state) {
  app::Data& data = *window().data;
  QWidget* canvas = crop_panel(data)->canvas->viewport();
  int step = 0;
  for (auto _ : state) {
    const double d = step++ % 100;
    send_mouse(canvas, QEvent::MouseMove, {400 + d, 300 + d}, Qt::LeftButton);
    canvas->repaint();
  }
  app::clear_desktop(data);
}
BENCHMARK(BM_CropRectangleDragStep)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CropSliderStepWithRectangle(benchmark::State& state) {
  app::Data& data = *window().data;
  app::SeqWithSlider* viewer = crop_panel(data);
  QWidget* canvas = viewer->canvas->viewport();
  send_mouse(canvas, QEvent::MouseMove, {500, 400}, Qt::LeftButton);
  send_mouse(canvas, QEvent::MouseButtonRelease, {500, 400}, Qt::NoButton);
  int step = 0;
  for (auto _ : state) {
    viewer->slider->setValue(step++ % 12 + 1);
    canvas->repaint();
  }
  app::clear_desktop(data);
}
BENCHMARK(BM_CropSliderStepWithRectangle)->Unit(benchmark::kMillisecond)->UseRealTime();

/// The measurement panel on view 1, with reference points near the corners.
tools::Mcoor* measurement_panel(app::Data& data) {
  app::clear_desktop(data);
  const lenticular::ViewerRoom room =
      lenticular::measure_room(data.bc->canvas_width(), data.bc->canvas_height());
  lenticular::Thumbnails overview =
      lenticular::get_thumbnails_window(std::span(&data.active_seq.front(), 1), room.width, room.height);
  const lenticular::Measurement reference{lenticular::PixelPoint{150, 100}, lenticular::PixelPoint{2850, 100},
                                          lenticular::PixelPoint{150, 1900},
                                          lenticular::PixelPoint{2850, 1900}};
  auto* panel =
      new tools::Mcoor(data, "Image view001", data.active_seq.front(), std::move(overview), reference);
  settle(panel->magnified_canvas->viewport());
  return panel;
}

void BM_RegisterOverviewClick(benchmark::State& state) {
  app::Data& data = *window().data;
  tools::Mcoor* panel = measurement_panel(data);
  QWidget* overview = panel->overview_canvas->viewport();
  const lenticular::ThumbnailGeometry g = panel->overview_geometry();
  int step = 0;
  for (auto _ : state) {
    const double d = step++ % 20;
    const QPointF at = step % 2 ? QPointF(20 + d, 20 + d) : QPointF(g.width - 20 - d, g.height - 20 - d);
    send_mouse(overview, QEvent::MouseButtonPress, at, Qt::LeftButton);
    overview->repaint();
    panel->magnified_canvas->viewport()->repaint();
  }
  app::clear_desktop(data);
}
BENCHMARK(BM_RegisterOverviewClick)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RegisterMagnifiedClick(benchmark::State& state) {
  app::Data& data = *window().data;
  tools::Mcoor* panel = measurement_panel(data);
  send_mouse(panel->overview_canvas->viewport(), QEvent::MouseButtonPress, {30, 30}, Qt::LeftButton);
  QWidget* magnified = panel->magnified_canvas->viewport();
  int step = 0;
  for (auto _ : state) {
    const double d = step++ % 100;
    send_mouse(magnified, QEvent::MouseButtonPress, {200 + d, 150 + d}, Qt::LeftButton);
    panel->overview_canvas->viewport()->repaint();
    magnified->repaint();
  }
  app::clear_desktop(data);
}
BENCHMARK(BM_RegisterMagnifiedClick)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return bench::run_gui_benchmarks(argc, argv); }
