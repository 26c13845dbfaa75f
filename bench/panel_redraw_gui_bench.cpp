// SPDX-License-Identifier: GPL-3.0-or-later
// What the user waits for when a measurement or preview slider moves, on a 12-view
// 3000 × 2000 RGB sequence in the work area of a 1920 × 1080 screen (offscreen platform):
// - ParallaxSlide: a slider step of the parallax panel, end to end: the overlay of the two
//   prepared thumbnails, its hand-over to the label, the readout, and the repaint;
// - ParallaxOverlayCore: the overlay alone (lenticular::parallax_overlay);
// - CompactShow: "Show" in the Compact preview: the weights of the blurring and the
//   lens-view preview of the prepared region cuts (compacted to 5), handed to the label;
// - CompactClick: a click on the Compact thumbnail: the region cut out of the 12
//   lens-sampled views and stretched to the preview size (runs off the GUI thread).
// Thumbnails and lens sampling are made once when a panel opens and are not timed here.
// Times are wall-clock; the machine is shared, so compare medians.
#include <benchmark/benchmark.h>

#include <QLabel>
#include <QSlider>

#include "app/background_canvas.h"
#include "app/data.h"
#include "gui_session.h"
#include "lenticular/seqedit/compact.h"
#include "lenticular/seqedit/compact_preview.h"
#include "lenticular/seqedit/parallax_measurement.h"
#include "tools/seqedit/panel_parts.h"
#include "tools/seqedit/parallax_measurement.h"

namespace {

constexpr int views = 12, view_width = 3000, view_height = 2000, compacted = 5;

bench::GuiSession& session() {
  static bench::GuiSession s(views, view_width, view_height);
  return s;
}

void BM_ParallaxSlide(benchmark::State& state) {
  app::Data& data = *session().data;
  auto* panel = new tools::ParallaxPanel(data);
  int s = 0;
  for (auto _ : state) {
    s = (s + 7) % 200;
    panel->slider->setValue(s - 100);
    panel->repaint();
  }
  state.counters["thumbnail_w"] = panel->thumbnails().geometry.width;
  state.counters["thumbnail_h"] = panel->thumbnails().geometry.height;
  app::clear_desktop(data);
  QCoreApplication::processEvents();
}

void BM_ParallaxOverlayCore(benchmark::State& state) {
  app::Data& data = *session().data;
  const lenticular::OverlayThumbnails t = lenticular::overlay_thumbnails(
      data.active_seq, lenticular::parallax_room(data.bc->canvas_width() - 30, data.bc->canvas_height()), 1);
  int s = 0;
  for (auto _ : state) {
    s = (s + 7) % 200;
    benchmark::DoNotOptimize(lenticular::parallax_overlay(t.first, t.last, s - 100));
  }
}

/// The Compact preview's prepared cuts: a click at the thumbnail's centre.
struct CompactCuts {
  imaging::Sequence seq_lent;
  lenticular::ThumbnailGeometry geometry;
  imaging::Box box;
  imaging::Sequence ext_seq;
};

const CompactCuts& compact_cuts() {
  static const CompactCuts cuts = [] {
    app::Data& data = *session().data;
    CompactCuts c;
    // 100 mm at 40 lpi: 157 lenses across the 3000-pixel views.
    c.seq_lent = lenticular::make_seq_lent(data.active_seq, 100, 40, imaging::Filter::Bicubic);
    const lenticular::ViewerRoom room =
        lenticular::compact_preview_room(data.bc->canvas_width(), data.bc->canvas_height());
    c.geometry = lenticular::thumbnail_geometry(view_width, view_height, room.width, room.height);
    const int w = c.geometry.width, h = c.geometry.height;
    c.box = lenticular::preview_image_box(lenticular::preview_region(w / 2, h / 2, w, h),
                                          lenticular::preview_scales(c.geometry, 1));
    c.ext_seq = lenticular::make_ext_seq(c.seq_lent, c.box, w, h);
    return c;
  }();
  return cuts;
}

void BM_CompactShow(benchmark::State& state) {
  const CompactCuts& c = compact_cuts();
  QLabel label;
  int slider = 0;
  for (auto _ : state) {
    slider = (slider + 13) % 101;
    const lenticular::WeightMatrix gm =
        lenticular::make_gm(compacted, views, lenticular::slider2sigma(slider, views, compacted));
    tools::show_image(&label, lenticular::compact_preview(c.ext_seq, gm));
  }
  state.counters["preview_w"] = c.geometry.width;
  state.counters["preview_h"] = c.geometry.height;
}

void BM_CompactClick(benchmark::State& state) {
  const CompactCuts& c = compact_cuts();
  for (auto _ : state)
    benchmark::DoNotOptimize(
        lenticular::make_ext_seq(c.seq_lent, c.box, c.geometry.width, c.geometry.height));
}

}  // namespace

BENCHMARK(BM_ParallaxSlide)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_ParallaxOverlayCore)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_CompactShow)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_CompactClick)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

int main(int argc, char** argv) { return bench::run_gui_benchmarks(argc, argv); }
