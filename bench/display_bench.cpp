// SPDX-License-Identifier: GPL-3.0-or-later
// The display tools on 24 views of 3000 × 2000 RGB:
// - the preview after a click: the marked thumbnail and the 1:1 extract of every view,
//   written over those of the click before as the panel does (755 × 503 thumbnails, the room of a 1920 × 1080 screen; a 300 mm picture at 40 lpi,
//   so seq_lent is 472 × 2000; a 96 dpi monitor). Target: within 150 ms.
// - the GIF at 400 pixels wide: the frames (bicubic resize and a median-cut palette per
//   view, views in parallel) and the file of 46 frames, which stores those palettes. Target: within 0.5 s for both.
// Times are wall-clock medians, with the CPU time of the whole process (both cores) beside
// them, since the machine is shared with other builds.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "lenticular/display/gif_frames.h"
#include "lenticular/display/preview.h"

namespace {

imaging::Image view(int width, int height, int seed) {
  imaging::Image image(width, height, imaging::Mode::RGB);
  for (int y = 0; y < height; ++y) {
    std::uint8_t* row = image.row(y);
    for (int x = 0; x < width; ++x) {
      row[3 * x] = static_cast<std::uint8_t>(x / 8 + seed * 9);
      row[3 * x + 1] = static_cast<std::uint8_t>(y / 6);
      row[3 * x + 2] = static_cast<std::uint8_t>((x + y) / 12 + seed);
    }
  }
  return image;
}

const imaging::Sequence& views() {
  static const imaging::Sequence sequence = [] {
    imaging::Sequence s;
    for (int k = 0; k < 24; ++k) s.push_back(view(3000, 2000, k));
    return s;
  }();
  return sequence;
}

void BM_PreviewClickAllViews(benchmark::State& state) {
  const lenticular::ViewerRoom room =
      lenticular::preview_room(lenticular::reference_area_width, lenticular::reference_area_height);
  const lenticular::Thumbnails thumbnails =
      lenticular::get_thumbnails_window(views(), room.width, room.height);
  const imaging::Sequence lens = *lenticular::preview_seq_lent(views(), 472, imaging::Filter::Bicubic);
  const lenticular::PreviewGeometry geometry =
      lenticular::preview_geometry(thumbnails.geometry.width, thumbnails.geometry.height, 300, 96 / 25.4);
  const lenticular::PreviewMapping mapping =
      lenticular::preview_mapping(thumbnails.geometry, 1, 3000, 2000, lens[0].width(), lens[0].height());
  // The panel keeps the images of the last click and writes the next one over them; the
  // clicks alternate so that every one moves the rectangle.
  lenticular::PreviewImages images;
  lenticular::prepare_preview_into(thumbnails.images, lens, lenticular::preview_click(geometry, mapping, 10, 10),
                                   geometry, images);
  int n = 0;
  for (auto _ : state) {
    const double x = ++n % 2 ? 300 : 500;
    const lenticular::PreviewClick click = lenticular::preview_click(geometry, mapping, x, 250);
    lenticular::prepare_preview_into(thumbnails.images, lens, click, geometry, images);
    benchmark::DoNotOptimize(images.cropped_images.back().data());
  }
  state.SetItemsProcessed(state.iterations() * 24);
}
BENCHMARK(BM_PreviewClickAllViews)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly();

void BM_GifFramesAndFile(benchmark::State& state) {
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "korvane_display_bench.gif";
  views();  // made before the clock starts
  for (auto _ : state) {
    const lenticular::GifAnimation animation = lenticular::make_gif_animation(views(), {400, 1, 0}, 1);
    lenticular::write_gif_animation(file, animation, 0);
  }
  std::filesystem::remove(file);
}
BENCHMARK(BM_GifFramesAndFile)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly();

void BM_GifFileOnly(benchmark::State& state) {
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / "korvane_display_bench_file.gif";
  const lenticular::GifAnimation animation = lenticular::make_gif_animation(views(), {400, 1, 0}, 1);
  for (auto _ : state) lenticular::write_gif_animation(file, animation, 0);
  std::filesystem::remove(file);
}
BENCHMARK(BM_GifFileOnly)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly();

}  // namespace

BENCHMARK_MAIN();
