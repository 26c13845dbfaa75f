// SPDX-License-Identifier: GPL-3.0-or-later
// Image-edit tools on full-size views: brightness and contrast of one 6000 × 4000 RGB view,
// and the keystone correction of three 3000 × 2000 RGB views (warp, crop); and the
// previews of their panels.
#include <benchmark/benchmark.h>

#include "bench_views.h"

#include "lenticular/calibration/deghost_matrix.h"
#include "lenticular/imageedit/enhance_bc.h"
#include "lenticular/imageedit/keystone.h"

namespace {

void BM_EnhanceView(benchmark::State& state) {
  const imaging::Image input = bench::patterned_view(6000, 4000, 1);
  for (auto _ : state) benchmark::DoNotOptimize(lenticular::enhance_view(input, {1.2, 0.8}));
  state.SetItemsProcessed(state.iterations() * 6000LL * 4000LL);
}
BENCHMARK(BM_EnhanceView)->Unit(benchmark::kMillisecond)->UseRealTime();

// What a slider move costs in the brightness/contrast and de-ghost panels: one preview of
// a 1050 × 700 thumbnail (what 3:2 views get on a 1920 × 1080 screen), of one view for
// brightness and contrast, of one view among twelve for the de-ghost levels (the samples
// vary everywhere, so no repeated vector helps).
void BM_EnhancePreview(benchmark::State& state) {
  const imaging::Image input = bench::patterned_view(1050, 700, 1);
  for (auto _ : state) benchmark::DoNotOptimize(lenticular::enhance_view(input, {1.2, 0.8}));
}
BENCHMARK(BM_EnhancePreview)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DeghostPreviewOneOfTwelveViews(benchmark::State& state) {
  imaging::Sequence views;
  for (int k = 0; k < 12; ++k) views.push_back(bench::patterned_view(1050, 700, k));
  const Eigen::MatrixXd gm = lenticular::calc_gm(12, 0.06);
  for (auto _ : state) benchmark::DoNotOptimize(lenticular::simulated_view(gm, views, 20, 230, 5));
}
BENCHMARK(BM_DeghostPreviewOneOfTwelveViews)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_KeystoneThreeViews(benchmark::State& state) {
  imaging::Sequence views;
  for (int k = 0; k < 3; ++k) views.push_back(bench::patterned_view(3000, 2000, k));
  lenticular::KeystoneSettings settings;
  settings.cfl = 36;
  settings.angamp = 10;
  settings.film_width = 36;
  settings.film_height = 24;
  settings.fitting = lenticular::KeystoneFitting::horizontal;
  for (auto _ : state) benchmark::DoNotOptimize(lenticular::correct_keystone(views, settings, {}));
  state.SetItemsProcessed(state.iterations() * 3LL * 3000LL * 2000LL);
}
BENCHMARK(BM_KeystoneThreeViews)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
