// SPDX-License-Identifier: GPL-3.0-or-later
// One frame of the lens simulation on the 7416 × 2120 RGB print of codec_bench (12 views
// at 720 ppi, cells of 12 pixels, 618 lenses): the whole print as korvane-batch simulates
// it, and the window's move of the eye, which recomputes the lenses from the print averaged
// along them to the 707 rows a 1080-line screen shows. Each iteration moves the eye, so
// the lens positions and taps are made anew as in the window.
//
// The wall print (143,400 × 4,040) streamed from its file is timed by
// bench/lens_simulation_wall.sh, with its peak memory: with KORVANE_BENCH_WRITE_VIEWS=DIR
// this program only writes that script's views (20 of 1500 × 4000 RGB) into DIR.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "camera_views.h"
#include "imaging/io/codec.h"
#include "lenticular/display/lens_simulation.h"
#include "lenticular/display/lens_simulation_form.h"

namespace {

using imaging::Image;

const Image& print_image() {
  static const Image print = [] {
    constexpr int views = 12, width = 7416, height = 2120;
    Image image(width, height, imaging::Mode::RGB);
    Image view(width / views, height, imaging::Mode::RGB);
    for (int v = 0; v < views; ++v) {
      bench::render_view(view, v - (views - 1) / 2.0);
      for (int y = 0; y < height; ++y)
        for (int l = 0; l < width / views; ++l)
          std::copy_n(view.pixel(l, y), 3, image.pixel(l * views + views - 1 - v, y));
    }
    return image;
  }();
  return print;
}

lenticular::SimulatedPrint print_grid() {
  lenticular::SimulatedPrint print;
  print.width = 7416;
  print.length = 2120;
  print.density = 720;
  print.length_density = 720;
  print.cell = 12;
  print.origin = 3708;
  print.views = 12;
  return print;
}

void frame(benchmark::State& state, const Image& image) {
  const lenticular::SimulatedPrint print = print_grid();
  lenticular::LensSimulationSettings settings{std::nullopt, 30, 600, 0, 0, 1};
  int step = 0;
  for (auto _ : state) {
    settings.eye = (step++ % 300) - 150.0;
    const Image picture = lenticular::simulate_lenses(image, print, lenticular::lens_frame(print, settings));
    benchmark::DoNotOptimize(picture.data());
  }
}

void BM_WholePrintFrame(benchmark::State& state) { frame(state, print_image()); }

void BM_WindowFrame(benchmark::State& state) {
  static const Image prepared = lenticular::prepare_print(print_image(), print_grid(), 707);
  state.counters["rows"] = prepared.height();
  frame(state, prepared);
}

void BM_PreparePrint(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(lenticular::prepare_print(print_image(), print_grid(), 707).data());
}

BENCHMARK(BM_WholePrintFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WindowFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PreparePrint)->Unit(benchmark::kMillisecond)->UseRealTime();

void write_views(const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  Image view(1500, 4000, imaging::Mode::RGB);
  for (int v = 0; v < 20; ++v) {
    bench::render_view(view, v - 9.5);
    imaging::write_image(folder / ("view" + std::to_string(101 + v).substr(1) + ".png"), view);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (const char* folder = std::getenv("KORVANE_BENCH_WRITE_VIEWS")) {
    write_views(folder);
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
