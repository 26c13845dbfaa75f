// SPDX-License-Identifier: GPL-3.0-or-later
// Step and repeat: a 4 x 3 sheet of 100 x 150 mm cards at 1200 ppi and 60 lpi from 24
// views of 3000 x 2000, made band by band into TIFF, against the band path of a print
// without a layout from the same views:
// - Card: one card, as the band path made it before layouts.
// - Strip: one print as wide as the sheet (427.57 mm: 1010 lenses and the targets make the
//   sheet's 20640 columns), for the time per output pixel of a print of that width.
// - Sheet: the 4 x 3 cards on one lens grid, lenses vertical.
// - SheetHorizontal: the same under horizontal lenses (each card turned, made band by band
//   without turned views).
// Counters: output megapixels per second (items), nanoseconds per output pixel and the
// peak resident memory above the views (MB). Run one benchmark per process so each peak is
// its own:
//   for b in Card Strip Sheet SheetHorizontal; do for run in 1 2 3; do
//     build/bench/sheet_bench --benchmark_filter="BM_$b/"; done; done
// Files go to $KORVANE_BENCH_OUT_DIR (default: the system's temporary folder) and are
// removed after each run. With KORVANE_BENCH_WRITE_VIEWS=DIR the program only writes the
// views as PNG files into DIR (for bench/sheet_memory.sh, which times korvane-batch).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench_views.h"
#include "camera_views.h"
#include "imaging/io/codec.h"
#include "imaging/io/row_sink.h"
#include "imaging/parallel.h"
#include "lenticular/interlace/interlace_print.h"
#include "lenticular/interlace/print_bands.h"

namespace {

namespace fs = std::filesystem;
using imaging::Image;
using imaging::Sequence;
using lenticular::InterlacePrintSettings;

constexpr int view_count = 24;

double resident_mb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

fs::path out_folder() {
  const char* dir = std::getenv("KORVANE_BENCH_OUT_DIR");
  return dir ? fs::path(dir) : fs::temp_directory_path();
}

Sequence views() {
  Sequence made(view_count);
  for (int j = 0; j < view_count; ++j) made[static_cast<std::size_t>(j)] = bench::camera_view(j);
  return made;
}

InterlacePrintSettings card(double pictw = 100) { return {1200, 60, pictw, 150, 5}; }

InterlacePrintSettings sheet(lenticular::LensOrientation orientation) {
  InterlacePrintSettings s = card();
  s.layout.orientation = orientation;
  s.layout.copies_across = 4;
  s.layout.copies_down = 3;
  return s;
}

void bands(benchmark::State& state, const InterlacePrintSettings& settings) {
  const double before = resident_mb();  // the program itself, before the views exist
  const Sequence held = views();
  const fs::path out = out_folder() / ("korvane-sheet-" + std::to_string(::getpid()) + ".tif");
  lenticular::PrintFigures figures;
  for (auto _ : state) {
    const lenticular::PrintPlan plan =
        lenticular::plan_print(settings, view_count, 3000, 2000, lenticular::PrintPath::Banded);
    const auto sink = imaging::open_row_sink(out, plan.figures.width, plan.figures.height, imaging::Mode::RGB,
                                             plan.figures.resolution);
    figures = lenticular::interlace_in_bands(held, settings, *sink);
    state.PauseTiming();
    fs::remove(out);
    state.ResumeTiming();
  }
  double views_mb = 0;
  for (const Image& view : held) views_mb += static_cast<double>(view.byte_size()) / (1 << 20);
  const double pixels = static_cast<double>(figures.width) * figures.height;
  state.counters["peak_over_views_MB"] = resident_mb() - views_mb - before;
  state.counters["print_Mpx"] = pixels / 1e6;
  state.counters["ns_per_pixel"] =
      benchmark::Counter(pixels * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(pixels));
}

void BM_Card(benchmark::State& state) { bands(state, card()); }
BENCHMARK(BM_Card)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
void BM_Strip(benchmark::State& state) { bands(state, card(427.57)); }
BENCHMARK(BM_Strip)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
void BM_Sheet(benchmark::State& state) { bands(state, sheet(lenticular::LensOrientation::Vertical)); }
BENCHMARK(BM_Sheet)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
void BM_SheetHorizontal(benchmark::State& state) { bands(state, sheet(lenticular::LensOrientation::Horizontal)); }
BENCHMARK(BM_SheetHorizontal)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  if (const char* folder = std::getenv("KORVANE_BENCH_WRITE_VIEWS")) {
    fs::create_directories(folder);
    for (int j = 0; j < view_count; ++j)
      if (!fs::exists(bench::view_file(folder, j))) imaging::write_image(bench::view_file(folder, j), bench::camera_view(j));
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
