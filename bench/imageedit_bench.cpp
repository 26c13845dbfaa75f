// SPDX-License-Identifier: GPL-3.0-or-later
// Image-edit tools on full-size views: brightness and contrast of one 6000 × 4000 RGB view,
// and the keystone correction of three 3000 × 2000 RGB views (warp, crop).
#include <benchmark/benchmark.h>

#include "lenticular/imageedit/enhance_bc.h"
#include "lenticular/imageedit/keystone.h"

namespace {

imaging::Image view(int width, int height, int seed) {
  imaging::Image image(width, height, imaging::Mode::RGB);
  for (std::size_t i = 0; i < image.byte_size(); ++i) image.data()[i] = static_cast<std::uint8_t>(i * 37 + seed);
  return image;
}

void BM_EnhanceView(benchmark::State& state) {
  const imaging::Image input = view(6000, 4000, 1);
  for (auto _ : state) benchmark::DoNotOptimize(lenticular::enhance_view(input, {1.2, 0.8}));
  state.SetItemsProcessed(state.iterations() * 6000LL * 4000LL);
}
BENCHMARK(BM_EnhanceView)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_KeystoneThreeViews(benchmark::State& state) {
  imaging::Sequence views;
  for (int k = 0; k < 3; ++k) views.push_back(view(3000, 2000, k));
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
