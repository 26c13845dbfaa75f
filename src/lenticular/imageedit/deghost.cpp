// SPDX-License-Identifier: GPL-3.0-or-later
#include "lenticular/imageedit/deghost.h"

#include <string>

#include "lenticular/numbers.h"

namespace lenticular {

// Guards and runs the de-ghosting of a sequence: the settings are checked first, then the ghost
// matrix is built for the number of views and applied to them, with failures reported as
// DeghostError.
void check_deghost_settings(const DeghostSettings& s) {
  // Written as a negated range so that NaN, which fails both comparisons, is refused too.
  if (!(s.gamma >= 0 && s.gamma < 0.25))
    throw DeghostError("The de-ghosting coefficient g must be at least 0 and below 0.25, not " +
                       format_decimal(s.gamma));
  if (s.black_level < 0 || s.white_level > 255 || s.black_level > s.white_level)
    throw DeghostError("The black level " + std::to_string(s.black_level) + " and the white level " +
                       std::to_string(s.white_level) + " must satisfy 0 ≤ black ≤ white ≤ 255");
}

CorrectedViews deghost_sequence(const imaging::Sequence& views, const DeghostSettings& settings,
                                imaging::Progress& progress) {
  check_deghost_settings(settings);
  if (views.empty()) throw DeghostError("De-ghosting needs at least one view");
  progress.stage("De-ghosting...");
  try {
    return compute_corrected(calc_gm(static_cast<int>(views.size()), settings.gamma), views, settings.black_level,
                             settings.white_level, progress, Simulation::skip);
  } catch (const std::invalid_argument& e) {
    // Only std::invalid_argument is translated, keeping its message; other exception types pass
    // through unchanged.
    throw DeghostError(e.what());
  }
}

}  // namespace lenticular
