// SPDX-License-Identifier: GPL-3.0-or-later
// Optical flow and frame synthesis on rendered views (objects shifting by depth).
// Targets on two cores: the bi-directional flows of a 900 × 600 RGB pair (six
// single-band flows) in 5 s or less, one synthesised frame in 0.2 s or less.
// BM_Quality reports, as counters, the PSNR of frames synthesised halfway between four
// views against the three true in-between views, and that of a cross-fade.
#include <benchmark/benchmark.h>

#include "../tests/support/rendered_scene.h"
#include "imaging/flow/synthesis.h"
#include "imaging/flow/tvl1.h"

using namespace imaging;

namespace {

struct Pair {
  Image a, b;
  FlowField forward, backward;
};

const Pair& pair_900() {
  static const Pair p = [] {
    Pair q{test_support::render_view(900, 600, 0, 0.02), test_support::render_view(900, 600, 1, 0.02), {}, {}};
    q.forward = tvl1_flow(q.b, q.a);
    q.backward = tvl1_flow(q.a, q.b);
    return q;
  }();
  return p;
}

void BM_FlowPair(benchmark::State& state) {
  const Pair& p = pair_900();
  for (auto _ : state) {
    FlowField forward = tvl1_flow(p.b, p.a);
    FlowField backward = tvl1_flow(p.a, p.b);
    benchmark::DoNotOptimize(forward.u.data());
    benchmark::DoNotOptimize(backward.u.data());
  }
}

void BM_Synthesis(benchmark::State& state) {
  const Pair& p = pair_900();
  for (auto _ : state) {
    Image frame = synthesize_frame(p.a, p.b, p.forward, &p.backward, 0.5);
    benchmark::DoNotOptimize(frame.data());
  }
}

void BM_Quality(benchmark::State& state) {
  // 320 × 200 and 900 × 600, the sizes the targets are stated for.
  const int w = static_cast<int>(state.range(0)), h = w == 320 ? 200 : w * 2 / 3;
  const double parallax = static_cast<double>(state.range(1)) / 100.0;
  double flow_db = 0, fade_db = 0;
  for (auto _ : state) {
    flow_db = fade_db = 0;
    Image a = test_support::render_view(w, h, 0, parallax);
    for (int k = 0; k < 3; ++k) {
      Image b = test_support::render_view(w, h, k + 1, parallax);
      const Image truth = test_support::render_view(w, h, k + 0.5, parallax);
      const FlowField forward = tvl1_flow(b, a), backward = tvl1_flow(a, b);
      flow_db += test_support::psnr(synthesize_frame(a, b, forward, &backward, 0.5), truth) / 3;
      fade_db += test_support::psnr(blend_by_distance(a, b, 0.5), truth) / 3;
      a = std::move(b);
    }
  }
  state.counters["flow_dB"] = flow_db;
  state.counters["fade_dB"] = fade_db;
}

}  // namespace

BENCHMARK(BM_FlowPair)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_Synthesis)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_Quality)->Args({320, 2})->Args({320, 6})->Args({900, 2})->Args({900, 6})->Unit(benchmark::kSecond)
    ->UseRealTime()->Iterations(1);
BENCHMARK_MAIN();
