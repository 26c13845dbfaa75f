// SPDX-License-Identifier: GPL-3.0-or-later
// De-ghost correction of a sequence: the views compressed between a black and a white
// level and multiplied by the inverse of the ghost-mixing matrix built from the
// coefficient g, so that after the lens's leakage the viewer sees the views as prepared
// (arithmetic in lenticular/calibration/deghost_matrix.h). The corrected views, not the
// simulated print, replace the sequence.
#pragma once

#include <stdexcept>

#include "imaging/image.h"
#include "imaging/progress.h"
#include "lenticular/calibration/deghost_matrix.h"

namespace lenticular {

class DeghostError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct DeghostSettings {
  double gamma = 0.06;   // de-ghosting coefficient g (the preference); below 0.25
  int black_level = 0;   // l1, slider 0..100
  int white_level = 250; // l2, slider 100..250
  bool operator==(const DeghostSettings&) const = default;
};

/// Throws DeghostError unless 0 ≤ g < 0.25 (the matrix is invertible there) and
/// 0 ≤ black level ≤ white level ≤ 255.
void check_deghost_settings(const DeghostSettings& settings);

/// The corrected views and the clipping flag for all views of the sequence (at least one;
/// equal size and mode). The simulated print is not built (`simulated` is empty): the
/// corrected views are what replaces the sequence.
CorrectedViews deghost_sequence(const imaging::Sequence& views, const DeghostSettings& settings,
                                imaging::Progress& progress = imaging::no_progress());

}  // namespace lenticular
