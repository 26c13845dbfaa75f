// SPDX-License-Identifier: GPL-3.0-or-later
// Interpolation of a 900 × 600 RGB pair of rendered views (objects shifting by depth):
// one flow (one direction, three bands), the two flows of a bi-directional pair, and one
// frame synthesised at t = 0.5 (bi-directional and unidirectional). Times are wall-clock
// medians of five repetitions, with the CPU time of the whole process beside them, since
// the machine is shared with other builds.
#include <benchmark/benchmark.h>

#include "../tests/support/rendered_scene.h"
#include "lenticular/seqedit/interpolate_flow.h"

using namespace lenticular;

namespace {

struct Pair {
  imaging::Image a, b;
  PairFlows bi, uni;
};

const Pair& pair_900() {
  static const Pair p = [] {
    Pair q{test_support::render_view(900, 600, 0, 0.02), test_support::render_view(900, 600, 1, 0.02), {}, {}};
    q.bi = pair_flows(q.a, q.b, InterpolationAlgorithm::bi_directional);
    q.uni = PairFlows{q.bi.forward, std::nullopt};
    return q;
  }();
  return p;
}

void BM_OneFlow(benchmark::State& state) {
  const Pair& p = pair_900();
  for (auto _ : state) {
    imaging::FlowField flow = calc_flow_color(p.a, p.b, true);
    benchmark::DoNotOptimize(flow.u.data());
  }
}

void BM_PairFlowsBiDirectional(benchmark::State& state) {
  const Pair& p = pair_900();
  for (auto _ : state) {
    PairFlows flows = pair_flows(p.a, p.b, InterpolationAlgorithm::bi_directional);
    benchmark::DoNotOptimize(flows.forward.u.data());
  }
}

void BM_Frame(benchmark::State& state) {
  const Pair& p = pair_900();
  const PairFlows& flows = state.range(0) ? p.bi : p.uni;
  for (auto _ : state) {
    imaging::Image frame = synthesize(p.a, p.b, flows, 0.5);
    benchmark::DoNotOptimize(frame.data());
  }
}

}  // namespace

BENCHMARK(BM_OneFlow)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime()->Iterations(1)
    ->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_PairFlowsBiDirectional)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime()
    ->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_Frame)->Arg(1)->Arg(0)->ArgName("bi")->Unit(benchmark::kMillisecond)->UseRealTime()
    ->MeasureProcessCPUTime()->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK_MAIN();
