// SPDX-License-Identifier: GPL-3.0-or-later
#include "lenticular/seqedit/interpolate_flow.h"

#include "imaging/flow/synthesis.h"
#include "imaging/flow/tvl1.h"
#include "imaging/warp/warp.h"

namespace lenticular {

// Turns two views into optical flows and then into a frame between them, leaving the numeric work
// to the imaging library. pair_flows runs calc_flow_color once or twice, and synthesize later
// takes the resulting PairFlows with the same two views in the same order.
imaging::FlowField calc_flow_color(const imaging::Image& first, const imaging::Image& second, bool forward,
                                   imaging::Progress& progress) {
  return forward ? imaging::tvl1_flow(second, first, {}, progress) : imaging::tvl1_flow(first, second, {}, progress);
}

PairFlows pair_flows(const imaging::Image& first, const imaging::Image& second, InterpolationAlgorithm algorithm,
                     imaging::Progress& progress) {
  PairFlows flows;
  flows.forward = calc_flow_color(first, second, true, progress);
  if (algorithm == InterpolationAlgorithm::bi_directional) flows.backward = calc_flow_color(first, second, false, progress);
  return flows;
}

imaging::Image interpolate_color(const imaging::Image& image, const imaging::FlowField& flow, double t) {
  return imaging::warp_by_flow(image, flow, t, 3, imaging::MapClip::channel_range);
}

imaging::Image synthesize(const imaging::Image& a, const imaging::Image& b, const PairFlows& flows, double t) {
  // A missing backward flow is passed as a null pointer, so the flows held, not an algorithm
  // argument, tell synthesize_frame which case it has.
  return imaging::synthesize_frame(a, b, flows.forward, flows.backward ? &*flows.backward : nullptr, t);
}

}  // namespace lenticular
