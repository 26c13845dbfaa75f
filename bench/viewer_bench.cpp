// SPDX-License-Identifier: GPL-3.0-or-later
// What the viewer does before it shows a sequence: the thumbnails of 50 views of
// 3000 × 2000 RGB for a 1564 × 800 room (the work area of a 1920 × 1080 screen), and the
// thumbnail of a 20000 × 10000 print shown at 720 × 360 ppi.
#include <benchmark/benchmark.h>

#include "bench_views.h"

#include "lenticular/display/thumbnails.h"

namespace {

void BM_ThumbnailsFiftyViews(benchmark::State& state) {
  imaging::Sequence views;
  for (int k = 0; k < 50; ++k) views.push_back(bench::patterned_view(3000, 2000, k));
  for (auto _ : state) benchmark::DoNotOptimize(lenticular::get_thumbnails_window(views, 1564, 800));
  state.SetItemsProcessed(state.iterations() * 50);
}
BENCHMARK(BM_ThumbnailsFiftyViews)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PrintThumbnail(benchmark::State& state) {
  const imaging::Image print = bench::patterned_view(20000, 10000, 3);
  for (auto _ : state) benchmark::DoNotOptimize(lenticular::print_thumbnails(print, 720.0, 360.0, 1564, 800));
}
BENCHMARK(BM_PrintThumbnail)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
