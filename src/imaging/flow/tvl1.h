// SPDX-License-Identifier: GPL-3.0-or-later
// TV-L1 optical flow: the displacement field that best explains one image as a warped
// copy of another, with an L1 data term (robust to occlusions and lighting) and total
// variation regularisation (sharp motion edges).
//
// Conventions: the result follows reference(r, c) ≈ moving(r + v(r, c), c + u(r, c)),
// v the row and u the column displacement in pixels. Multi-band images get one flow per
// band, computed independently (flow.channels = bands). Intensities are used as fractions
// of 255. Rows are computed in parallel; the result is identical for any thread count.
#pragma once

#include "imaging/image.h"
#include "imaging/progress.h"
#include "imaging/warp/map.h"

namespace imaging {

/// Tuning of the TV-L1 solver. The defaults were tuned on rendered scenes whose objects
/// shift by depth (textured and smooth, small and large objects, 2 to 10 % of the width
/// between views), judged by frames synthesised halfway between two views.
struct Tvl1Settings {
  /// Weight of the data term against the regularisation (intensities 0..1); larger values
  /// follow the images more closely, smaller ones give smoother flows.
  float attachment = 25.0f;
  /// Coupling between the data and the regularisation steps (θ).
  float tightness = 0.3f;
  /// Step of the dual variable (≤ 0.25 for convergence).
  float tau = 0.25f;
  /// Warps (re-linearisations of the data term) per pyramid level.
  int warps = 4;
  /// Primal–dual iterations per warp.
  int iterations = 10;
  /// Size ratio between pyramid levels (0.5 halves). Finer steps than halving keep large
  /// displacements (nearby objects at wide parallax) from locking onto a wrong match.
  float scale_factor = 0.7f;
  /// Levels stop before the shorter side falls below this many pixels.
  int min_size = 16;
  /// 3 × 3 median filter of the flow after each warp (removes outliers).
  bool median = true;
  bool operator==(const Tvl1Settings&) const = default;
};

/// The flow from `reference` to `moving` (same size and mode). Throws ImageError for
/// mismatched images or invalid settings; Cancelled when `progress` asks to stop (checked
/// between warps).
FlowField tvl1_flow(const Image& reference, const Image& moving, const Tvl1Settings& settings = {},
                    Progress& progress = no_progress());

}  // namespace imaging
