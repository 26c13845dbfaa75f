// SPDX-License-Identifier: GPL-3.0-or-later
// Prints larger than memory, from views held in memory:
// - Wall: 1.5 m at 2400 ppi and 60 lpi from 20 views of 6000 × 4000 RGB (picture 1500 ×
//   1000 mm, 5 mm margins, external targets): 143,400 × 4,040 pixels, 580 megapixels.
// - Tall: the same width from 24 views of 1000 × 7500 (picture 1500 × 1875 mm):
//   143,400 × 7,540 pixels, 1.08 gigapixels, beyond the in-memory limit.
// InMemory makes the wall print whole and writes it to TIFF, as korvane-batch did before
// prints could be made band by band; Bands* make it band by band into TIFF or PNG. The
// counters give the output pixels per second and the peak resident memory above the views
// (MB). Run one benchmark per process so each peak is its own:
//   for b in WallInMemory WallBandsTiff WallBandsPng TallBandsTiff TallBandsPng; do
//     for run in 1 2 3; do build/bench/bigprint_bench --benchmark_filter=$b; done; done
// (one run per process: the peak is the process's high-water mark).
// Files go to $KORVANE_BENCH_OUT_DIR (default: the system's temporary folder) and are
// removed after each run; the TIFF of the tall print takes 3.2 GB. With
// KORVANE_BENCH_WRITE_VIEWS=DIR the program only writes the views as PNG files into DIR
// (for bench/bigprint_memory.sh, which measures korvane-batch).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "imaging/io/codec.h"
#include "imaging/io/row_sink.h"
#include "imaging/parallel.h"
#include "lenticular/interlace/interlace_print.h"
#include "lenticular/interlace/print_bands.h"

namespace {

namespace fs = std::filesystem;
using imaging::Image;
using imaging::Mode;
using imaging::Sequence;

/// Views of a scene with texture at several scales that moves a few pixels per view.
Sequence scene_views(int count, int width, int height) {
  Sequence views;
  for (int j = 0; j < count; ++j) {
    Image view = Image::uninitialized(width, height, Mode::RGB);
    imaging::parallel_for(0, height, [&](std::ptrdiff_t begin, std::ptrdiff_t end) {
      for (std::ptrdiff_t y = begin; y < end; ++y) {
        std::uint8_t* row = view.row(static_cast<int>(y));
        for (int x = 0; x < width; ++x) {
          const int sx = x + 3 * j;
          const unsigned grain =
              (static_cast<unsigned>(sx) * 2654435761u ^ static_cast<unsigned>(y) * 40503u) >> 28;
          for (int b = 0; b < 3; ++b)
            row[x * 3 + b] = static_cast<std::uint8_t>(110 + 60 * std::sin(sx * 0.011 + b) +
                                                       40 * std::sin(static_cast<double>(y) * 0.017) + grain);
        }
      }
    });
    views.push_back(std::move(view));
  }
  return views;
}

double resident_mb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

fs::path out_folder() {
  const char* dir = std::getenv("KORVANE_BENCH_OUT_DIR");
  return dir ? fs::path(dir) : fs::temp_directory_path();
}

struct Job {
  int views, width, height;
  lenticular::InterlacePrintSettings settings;
};
const Job wall{20, 6000, 4000, {2400, 60, 1500, 1000, 5}};
const Job tall{24, 1000, 7500, {2400, 60, 1500, 1875, 5}};

void report(benchmark::State& state, const lenticular::PrintFigures& figures, const Sequence& views,
            double before_mb) {
  double views_mb = 0;
  for (const Image& view : views) views_mb += static_cast<double>(view.byte_size()) / (1 << 20);
  state.counters["peak_over_views_MB"] = resident_mb() - views_mb - before_mb;
  state.counters["print_pixels"] = static_cast<double>(figures.width) * figures.height;
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(figures.width) * figures.height);
}

void bands(benchmark::State& state, const Job& job, const char* ext) {
  const double before = resident_mb();  // the program itself, before the views exist
  const Sequence views = scene_views(job.views, job.width, job.height);
  const fs::path out = out_folder() / ("korvane-bigprint-" + std::to_string(::getpid()) + ext);
  lenticular::PrintFigures figures;
  for (auto _ : state) {
    const lenticular::PrintPlan plan =
        lenticular::plan_print(job.settings, job.views, job.width, job.height, lenticular::PrintPath::Banded);
    const auto sink = imaging::open_row_sink(out, plan.figures.width, plan.figures.height, Mode::RGB,
                                             plan.figures.resolution);
    figures = lenticular::interlace_in_bands(views, job.settings, *sink);
    state.PauseTiming();
    fs::remove(out);
    state.ResumeTiming();
  }
  report(state, figures, views, before);
}

void BM_WallInMemory(benchmark::State& state) {
  const double before = resident_mb();
  const Sequence views = scene_views(wall.views, wall.width, wall.height);
  const fs::path out = out_folder() / ("korvane-bigprint-" + std::to_string(::getpid()) + ".tif");
  lenticular::PrintFigures figures;
  for (auto _ : state) {
    const lenticular::InterlacedPrint print = lenticular::interlace_print(views, wall.settings);
    imaging::write_image(out, print.image, print.resolution);
    figures = print;
    state.PauseTiming();
    fs::remove(out);
    state.ResumeTiming();
  }
  report(state, figures, views, before);
}
BENCHMARK(BM_WallInMemory)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

void BM_WallBandsTiff(benchmark::State& state) { bands(state, wall, ".tif"); }
BENCHMARK(BM_WallBandsTiff)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
void BM_WallBandsPng(benchmark::State& state) { bands(state, wall, ".png"); }
BENCHMARK(BM_WallBandsPng)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
void BM_TallBandsTiff(benchmark::State& state) { bands(state, tall, ".tif"); }
BENCHMARK(BM_TallBandsTiff)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
void BM_TallBandsPng(benchmark::State& state) { bands(state, tall, ".png"); }
BENCHMARK(BM_TallBandsPng)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

/// Writes the views of both prints as PNG files into `folder`/wall and `folder`/tall, for
/// measuring korvane-batch itself (bench/bigprint_memory.sh).
void write_views(const fs::path& folder) {
  for (const auto& [name, job] : {std::pair{"wall", &wall}, std::pair{"tall", &tall}}) {
    fs::create_directories(folder / name);
    const Sequence views = scene_views(job->views, job->width, job->height);
    for (std::size_t j = 0; j < views.size(); ++j) {
      char file[32];
      std::snprintf(file, sizeof file, "view%02zu.png", j + 1);
      imaging::write_image(folder / name / file, views[j]);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (const char* folder = std::getenv("KORVANE_BENCH_WRITE_VIEWS")) {
    write_views(folder);
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
