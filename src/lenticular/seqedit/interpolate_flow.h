// SPDX-License-Identifier: GPL-3.0-or-later
// Interpolate, the image side: the optical flows of a pair of views and the synthesis of
// a frame between them.
//
// Flows follow reference(r, c) ≈ moving(r + v(r, c), c + u(r, c)), v the row and u the
// column displacement in pixels, one value per pixel and band (TV-L1 on each band alone;
// grey views are one band and work like any other). Warps are cubic splines on each band
// scaled to 0..1, black outside, clipped to the band's own range. The blend of the two
// warps rounds ties to even. Images of a pair must share size and mode; failures throw
// imaging::ImageError, and imaging::Cancelled when the progress sink asks to stop.
#pragma once

#include <optional>

#include "imaging/image.h"
#include "imaging/progress.h"
#include "imaging/warp/map.h"
#include "lenticular/seqedit/interpolate_plan.h"

namespace lenticular {

/// The flows of one pair of views: forward always, backward for bi-directional only.
struct PairFlows {
  imaging::FlowField forward;
  std::optional<imaging::FlowField> backward;
};

/// calc_flow_color: TV-L1 flow per band of the pair (first, second). forward true: the
/// reference is the second view and the moving image the first; false: the reverse.
imaging::FlowField calc_flow_color(const imaging::Image& first, const imaging::Image& second, bool forward,
                                   imaging::Progress& progress = imaging::no_progress());

/// The flows a pair needs: forward, and backward for bi-directional.
PairFlows pair_flows(const imaging::Image& first, const imaging::Image& second, InterpolationAlgorithm algorithm,
                     imaging::Progress& progress = imaging::no_progress());

/// interpolate_color: each band of `image` sampled at (r + t·v, c + t·u) for every output
/// pixel (r, c), cubic spline on value / 255, 0 outside, clipped to the band's smallest and
/// largest value (pixels that took the outside 0 stay 0), × 255 and truncated.
imaging::Image interpolate_color(const imaging::Image& image, const imaging::FlowField& flow, double t);

/// The frame at fraction t from view a toward view b: F = interpolate_color(a, forward, t);
/// G = interpolate_color(b, backward, 1 − t), or with the negated forward flow for
/// unidirectional (or when no backward flow is held); frame = t × G + (1 − t) × F rounded
/// ties to even.
imaging::Image synthesize(const imaging::Image& a, const imaging::Image& b, const PairFlows& flows, double t);

}  // namespace lenticular
