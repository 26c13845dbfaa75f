// SPDX-License-Identifier: GPL-3.0-or-later
// Direct (intensity-based) alignment of one view onto a reference view, to a small
// fraction of a pixel.
//
// The method, coarse to fine on an image pyramid (plane.h) of both views, grey and lightly
// smoothed (a Gaussian of 1 pixel, which steadies the gradients against noise and the
// interpolation against aliasing):
// 1. On the coarsest level, phase correlation (phase_correlation.h) of the region against
//    a search window around it in the view gives a first shift, however large the drift.
// 2. On every level from the coarsest to the finest, Gauss-Newton in the inverse
//    compositional form refines the model's parameters: the gradients and the Jacobian
//    come from the reference, so they are computed once per level, and each step warps
//    only the view (Keys' cubic interpolation) and composes the inverse of the small step
//    with the estimate. The reference's gain and offset against the view are solved in
//    closed form at each step, so a change of exposure does not move the estimate.
// 3. Residuals are weighted by Tukey's biweight around a scale taken from their median
//    absolute deviation (Huber's weights for the first steps, while the estimate may
//    still be far off), so parallax, occlusions and moving things in the region count as
//    outliers instead of pulling the estimate.
// On the fine levels the region's pixels are thinned to the strongest gradient of each
// small block when there are more than a few hundred thousand, which keeps a 3000 × 2000
// view fast and loses none of the precision (that is bounded by interpolation, not by
// the count).
//
// An estimate that cannot be trusted is a failure, never a transform: a reference region
// with too little texture (AlignmentError when the reference is prepared), a view too flat
// to match, a step that does not converge, a region that leaves the view, a match of too
// little correlation, or a turn or scale far beyond a hand-held drift.
//
// Coordinates are pixels with centres at whole numbers (warp/map.h). Parameters are
// estimated on square units (the pixel aspect given), so a rigid or similarity model
// stays a true turn on non-square pixels. Sums are taken over fixed blocks of samples and
// added in order, so the estimate is the same for any thread count.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "imaging/align/motion.h"
#include "imaging/align/plane.h"
#include "imaging/errors.h"
#include "imaging/image.h"

namespace imaging {

/// The reference cannot be aligned to: its region is too small or has too little texture.
class AlignmentError : public ImageError {
 public:
  using ImageError::ImageError;
};

struct AlignmentEstimate {
  /// Sends the view's pixel positions onto the reference's (identity when failed).
  Matrix3 view_to_reference = identity_matrix();
  /// The inverse: the output-to-input map of a warp that puts the view onto the reference.
  Matrix3 reference_to_view = identity_matrix();
  /// Root mean square of the weighted residual at the finest level, in grey levels 0..255.
  double residual = 0;
  /// Correlation of the region with the warped view at the finest level, −1..1.
  double correlation = 0;
  /// Share of the region's samples that the robust weights kept, 0..1.
  double inliers = 0;
  int iterations = 0;
  /// Empty when the estimate holds; otherwise why it failed, as a sentence fragment
  /// ("too little texture", "no convergence after 40 steps").
  std::string failure;
  bool converged() const { return failure.empty(); }
};

/// The reference view prepared once for every view aligned to it.
class AlignmentReference {
 public:
  /// The reference and the region whose content is aligned (its pixels, clipped to the
  /// image). `aspect` is the pixel aspect ratio (pixel width over height). Throws
  /// AlignmentError for a region smaller than 32 × 32 pixels inside the image, or one with
  /// too little texture in some direction (a flat area, or stripes of one direction only).
  AlignmentReference(const Image& reference, const Box& region, double aspect = 1);
  ~AlignmentReference();
  AlignmentReference(AlignmentReference&&) noexcept;
  AlignmentReference& operator=(AlignmentReference&&) noexcept;

  int width() const;
  int height() const;
  const Box& region() const;
  double aspect() const;

  struct Data;
  const Data& data() const { return *m_data; }

 private:
  std::unique_ptr<Data> m_data;
};

/// The transform of `motion` that carries `view` onto the reference over the region. The
/// view must have the reference's size (ImageError otherwise). A failure is returned in
/// `failure`, with the identity.
AlignmentEstimate estimate_alignment(const AlignmentReference& reference, const Image& view, Motion motion);

}  // namespace imaging
