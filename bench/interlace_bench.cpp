// SPDX-License-Identifier: GPL-3.0-or-later
// The interlace pipeline on a full job: 24 views of 3000 × 2000 RGB (a textured scene that
// moves a few pixels from view to view), 720 ppi, 40 lpi, a picture of 250 × 166.67 mm with
// 5 mm margins, external targets, bicubic lens reduction.
//   ./dev bench --benchmark_filter=Interlace --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
// ComputePath runs the whole computation from views in memory; DecodeComputeSave adds
// decoding the views from PNG files (in parallel, each reduced as soon as it is read) and
// saving the print. The views are written once to a temporary folder, or to
// $KORVANE_BENCH_VIEWS_DIR when set (kept there, for measuring korvane-batch itself:
// bench/interlace_memory.sh). ColumnInterlace57000 interlaces a print 57,000 pixels wide.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_views.h"
#include "imaging/io/codec.h"
#include "imaging/parallel.h"
#include "lenticular/interlace/column_interlace.h"
#include "lenticular/interlace/interlace_print.h"

namespace {

namespace fs = std::filesystem;
using imaging::Image;
using imaging::Mode;
using imaging::Sequence;

constexpr int view_count = 24;
constexpr int view_width = 3000;
constexpr int view_height = 2000;
constexpr int shift_per_view = 4;

const lenticular::InterlacePrintSettings job{720, 40, 250, 166.67, 5, lenticular::Direction::LR,
                                             lenticular::TargetPosition::Ext, imaging::Filter::Bicubic};

/// The scene: waves of several sizes and a fine hashed grain, so the views look like a
/// photograph to the filters and to the PNG coder. Built from tables, as it is large.
struct Scene {
  static constexpr int width = view_width + (view_count - 1) * shift_per_view;
  std::vector<double> across[3], down, diagonal;
  Scene() {
    for (int b = 0; b < 3; ++b)
      for (int x = 0; x < width; ++x) across[b].push_back(60 * std::sin(x * 0.013 + b));
    for (int y = 0; y < view_height; ++y) down.push_back(40 * std::sin(y * 0.021));
    for (int k = 0; k < 57; ++k) diagonal.push_back(20 * std::sin(k * 2 * 3.14159265 / 57));
  }
  std::uint8_t at(int x, int y, int b) const {
    const unsigned grain = (static_cast<unsigned>(x) * 2654435761u ^ static_cast<unsigned>(y) * 40503u) >> 27;
    const double value = 128 + across[b][static_cast<std::size_t>(x)] + down[static_cast<std::size_t>(y)] +
                         diagonal[static_cast<std::size_t>((x + y) % 57)] + grain;
    return static_cast<std::uint8_t>(std::clamp(value, 0.0, 255.0));
  }
};

Image scene_view(int j) {
  static const Scene scene;
  Image view(view_width, view_height, Mode::RGB);
  imaging::parallel_for(0, view_height, [&](std::ptrdiff_t begin, std::ptrdiff_t end) {
    for (std::ptrdiff_t y = begin; y < end; ++y)
      for (int x = 0; x < view_width; ++x)
        for (int b = 0; b < 3; ++b) view.at(x, static_cast<int>(y), b) = scene.at(x + j * shift_per_view, static_cast<int>(y), b);
  });
  return view;
}

const Sequence& scene_views() {
  static const Sequence views = [] {
    Sequence v;
    for (int j = 0; j < view_count; ++j) v.push_back(scene_view(j));
    return v;
  }();
  return views;
}

/// The folder holding the views as PNG files, written on first use.
const fs::path& views_folder() {
  static const fs::path folder =
      bench::write_views_folder("KORVANE_BENCH_VIEWS_DIR", "korvane-interlace-bench", view_count, scene_view);
  return folder;
}

void BM_InterlaceComputePath(benchmark::State& state) {
  const Sequence& views = scene_views();
  for (auto _ : state) {
    lenticular::InterlacedPrint print = lenticular::interlace_print(views, job);
    benchmark::DoNotOptimize(print.image.data());
  }
}
BENCHMARK(BM_InterlaceComputePath)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

void BM_InterlaceDecodeComputeSave(benchmark::State& state) {
  const fs::path& folder = views_folder();
  const fs::path out = folder / "print.png";
  for (auto _ : state) {
    Sequence lens = lenticular::lens_views(
        view_count, [&](int j) { return imaging::read_image(bench::view_file(folder, j)).image; }, job);
    const lenticular::InterlacedPrint print = lenticular::interlace_lens_views(std::move(lens), job);
    imaging::write_image(out, print.image, print.resolution);
  }
  fs::remove(out);
}
BENCHMARK(BM_InterlaceDecodeComputeSave)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

// 24 views of 2375 columns at cpw 1: a canvas 57,000 pixels wide and 1000 rows high.
void BM_ColumnInterlace57000(benchmark::State& state) {
  static const Sequence views = [] {
    Sequence v;
    for (int j = 0; j < 24; ++j) v.emplace_back(2375, 1000, Mode::RGB, imaging::Colour{std::uint8_t(j * 10), 20, 30, 255});
    return v;
  }();
  Image canvas(57000, 1000, Mode::RGB);
  for (auto _ : state) {
    lenticular::interlace(canvas, views, 1, 0, 0);
    benchmark::DoNotOptimize(canvas.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(canvas.byte_size()));
}
BENCHMARK(BM_ColumnInterlace57000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
