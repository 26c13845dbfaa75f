// SPDX-License-Identifier: GPL-3.0-or-later
// De-ghost correction arithmetic: the ghost-mixing matrix and the per-pixel correction of a
// sequence by its inverse.
//
// Behind a lenticular lens each view leaks into its neighbours: the viewer of view k sees
// (c × G)[k] of the printed values c. The correction prints c = m × G⁻¹ so that the viewer
// sees m, the views compressed between a black level l1 and a white level l2 first so that
// c has room to go below and above them.
//
// Shared rules:
// - Values are 8-bit samples; every band is treated alike, alpha included.
// - Conversions to 8 bits drop the fraction, after values within 1e-9 of a whole number are
//   snapped to it (so a mathematically whole 235 is not stored as 234).
// - Work is split by rows with imaging::parallel_for; results do not depend on the thread
//   count. Progress is reported between blocks of rows; a cancel request throws
//   imaging::Cancelled.
// - Bad arguments throw std::invalid_argument with a readable message.
#pragma once

#include <Eigen/Core>
#include <vector>

#include "imaging/image.h"
#include "imaging/progress.h"

namespace lenticular {

/// The ghost-mixing matrix G for n views and coefficient g (n × n, rows summing to 1):
/// - n = 1: [[1]] (a single view has no neighbour to leak into);
/// - n = 2: [[1 − g, g], [g, 1 − g]];
/// - n ≥ 3: 1 − 2g on the diagonal, g on the cyclic neighbours (view 0 and view n − 1
///   are neighbours, as the views repeat under the lens), 0 elsewhere.
/// G is invertible for 0 ≤ g < 0.25. Throws std::invalid_argument for n < 1 or g outside
/// 0..1.
Eigen::MatrixXd calc_gm(int n, double g);

/// The result of a correction, views in the order given.
struct CorrectedViews {
  /// What the viewer will see of each view through the lens: c × G of the clipped c.
  imaging::Sequence simulated;
  /// The views to print: c = m × G⁻¹ clipped to 0..255.
  imaging::Sequence corrected;
  /// True when any corrected value (any pixel, band and view) fell below 0 or above 255
  /// before clipping.
  bool clipped = false;
};

/// Whether compute_corrected builds the simulated print too. A caller that keeps only the
/// corrected views skips it: one copy of the sequence and about half the arithmetic less.
enum class Simulation { build, skip };

/// Corrects n views by the inverse of `gm`:
/// 1. every sample v of every view is mapped to l1 + (l2 − l1) / 255 × v (to 8 bits);
/// 2. per pixel and band, the row vector m of the n mapped values gives c = m × G⁻¹,
///    checked for clipping, clipped to 0..255 and stored (to 8 bits);
/// 3. the simulated print s = c × G (from the clipped, unrounded c) is stored (to 8 bits),
///    unless `simulation` is skip (`simulated` is then empty).
/// Outputs keep the size and mode of the input views.
/// Worked example: n = 2, g = 0.1, levels 20 and 235, views 255 and 0 → c = (261.875,
/// −6.875), clipped; corrected (255, 0); simulated (229, 25).
/// Throws std::invalid_argument when the views are empty, differ in size or mode, do not
/// match the matrix size, when 0 ≤ l1 ≤ l2 ≤ 255 does not hold, or when gm is singular.
CorrectedViews compute_corrected(const Eigen::MatrixXd& gm, const imaging::Sequence& ims, int l1, int l2,
                                 imaging::Progress& progress = imaging::no_progress(),
                                 Simulation simulation = Simulation::build);

/// The simulated print of view k alone: compute_corrected(gm, ims, l1, l2).simulated[k],
/// value for value. Only the corrected views that leak into view k (the nonzero entries of
/// column k of gm: three for the ghost-mixing matrix) are computed, so a preview of one
/// view costs three dot products per sample instead of n. Same argument checks as
/// compute_corrected, and std::invalid_argument for k outside 0..n − 1.
imaging::Image simulated_view(const Eigen::MatrixXd& gm, const imaging::Sequence& ims, int l1, int l2, int k);

/// The distinct per-pixel vectors of a sequence: one entry per different combination of
/// the n views' values at one pixel and band (8-bit values, view order). Whether a
/// correction clips depends only on these, so a search over levels tests them instead of
/// every pixel. Same argument checks as compute_corrected.
std::vector<std::vector<std::uint8_t>> distinct_view_vectors(const imaging::Sequence& ims);

/// True when compute_corrected(gm, views, l1, l2) would report clipping for views whose
/// distinct vectors are `vectors` (from distinct_view_vectors), without building images.
bool correction_clips(const Eigen::MatrixXd& gm, const std::vector<std::vector<std::uint8_t>>& vectors,
                      int l1, int l2);

}  // namespace lenticular
