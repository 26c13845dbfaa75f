// SPDX-License-Identifier: GPL-3.0-or-later
// Projective warp of a 6000 × 4000 RGB picture (a keystone-like map) at orders 1 and 3.
// Targets: bilinear under 0.3 s, order 3 under 1 s, on two cores.
#include <benchmark/benchmark.h>

#include "imaging/warp/warp.h"

using namespace imaging;

namespace {

const Image& picture() {
  static const Image im = [] {
    Image p(6000, 4000, Mode::RGB);
    unsigned seed = 1;
    for (std::size_t i = 0; i < p.byte_size(); ++i) {
      seed = seed * 1103515245u + 12345u;
      p.data()[i] = static_cast<std::uint8_t>((seed >> 24) / 2 + (i / 3 % 6000) / 48);
    }
    return p;
  }();
  return im;
}

void BM_ProjectiveWarp(benchmark::State& state) {
  const Image& im = picture();
  const std::array<Point, 4> frame{{{0, 0}, {6000, 0}, {0, 4000}, {6000, 4000}}};
  const std::array<Point, 4> trapezoid{{{-235, -190}, {5718, 160}, {-235, 4190}, {5718, 3840}}};
  const Projective map = Projective::from_points(frame, trapezoid);
  const int order = static_cast<int>(state.range(0));
  for (auto _ : state) {
    Image out = warp_projective(im, map, 6000, 4000, order);
    benchmark::DoNotOptimize(out.data());
  }
}

}  // namespace

BENCHMARK(BM_ProjectiveWarp)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK_MAIN();
