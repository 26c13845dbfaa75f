// SPDX-License-Identifier: GPL-3.0-or-later
// Direct alignment: phase correlation, the recovered transform of every motion model on
// views rendered with a known drift, and the failures that must never pass for a
// transform.
#include "imaging/align/direct_alignment.h"

#include <gtest/gtest.h>

#include "imaging/align/phase_correlation.h"
#include "imaging/parallel.h"
#include "support/drifted_views.h"

namespace {

using imaging::Matrix3;
using imaging::Motion;
using test_support::corner_error;
using test_support::photo_view;
using test_support::similarity_about;

// Renders synthetic photo views with a known transform and checks that alignment finds it again.
// phase_correlation gives a plain shift between two planes; estimate_alignment takes a prepared
// AlignmentReference, a view and a motion model, and gives matrices for both directions. Errors
// are measured at the corners of the image, in pixels. An unusable reference or a size mismatch
// throws, while a view that cannot be matched gives an estimate that has not converged.
constexpr int W = 320, H = 240;

Matrix3 identity() { return imaging::identity_matrix(); }

TEST(PhaseCorrelation, FindsAWholeAndAFractionalShift) {
  // b(x + d) = a(x) for d = (7, -4), then a fraction from a rendered shift.
  const imaging::Image a = photo_view(128, 96, identity(), 0);
  // The matrix leads from the view to the reference, so its shift of (-7, 4) is found as d = (7,
  // -4), with both signs turned.
  const imaging::Image b = photo_view(128, 96, similarity_about(0, 0, 1, 0, -7, 4), 0);
  const imaging::PhaseShift whole =
      imaging::phase_correlation(imaging::tapered(imaging::grey_plane(a)), imaging::tapered(imaging::grey_plane(b)));
  EXPECT_NEAR(whole.dx, 7, 0.3);
  EXPECT_NEAR(whole.dy, -4, 0.3);
  EXPECT_GT(whole.peak, 0.2);

  const imaging::Image c = photo_view(128, 96, similarity_about(0, 0, 1, 0, 2.5, -1.5), 0);
  const imaging::PhaseShift fraction =
      imaging::phase_correlation(imaging::tapered(imaging::grey_plane(a)), imaging::tapered(imaging::grey_plane(c)));
  EXPECT_NEAR(fraction.dx, -2.5, 0.35);
  EXPECT_NEAR(fraction.dy, 1.5, 0.35);

  // Planes with nothing in common give no clear peak.
  const imaging::Image other = photo_view(128, 96, identity(), 0, 1, 99);
  // Compared with the peak of the true match, so the check does not hang on an absolute level.
  EXPECT_LT(imaging::phase_correlation(imaging::tapered(imaging::grey_plane(a)),
                                       imaging::tapered(imaging::grey_plane(other)))
                .peak,
            whole.peak / 2);
}

// One known drift: the view is rendered with `truth`, and the estimate under `motion` has to
// return it.
struct ModelCase {
  const char* name;
  Motion motion;
  Matrix3 truth;  // view → reference
  // Applies to the view only; the reference is rendered once, with noise 2, for all cases.
  double noise;
};

TEST(DirectAlignment, RecoversTheDriftOfEveryModel) {
  const double cx = W / 2.0, cy = H / 2.0;
  Matrix3 keystone = similarity_about(cx, cy, 1.01, -1.2, 6.3, -3.1);
  // These two terms make the matrix a true perspective. At x = 320, y = 0 the divisor is 1 + 320 *
  // 2e-5 = 1.0064, a shift of about 2 pixels, far above the 0.05 allowed, so a similarity could
  // not pass.
  keystone[2][0] = 2e-5;
  keystone[2][1] = -3e-5;
  const ModelCase cases[] = {
      {"translation", Motion::translation, similarity_about(cx, cy, 1, 0, 23.4, -11.7), 2},
      {"rigid", Motion::rigid, similarity_about(cx, cy, 1, 1.7, -9.2, 14.6), 2},
      {"similarity", Motion::similarity, similarity_about(cx, cy, 0.982, -2, 17.3, 8.8), 2},
      {"similarity, no noise", Motion::similarity, similarity_about(cx, cy, 1.02, 0.6, -3.3, 0.4), 0},
      {"projective", Motion::projective, keystone, 2},
  };
  const imaging::Image reference = photo_view(W, H, identity(), 2, 5);
  // The reference is prepared once and used for every case, so an estimate must not change it.
  const imaging::AlignmentReference prepared(reference, {0, 0, W, H});
  for (const ModelCase& c : cases) {
    SCOPED_TRACE(c.name);
    const imaging::Image view = photo_view(W, H, c.truth, c.noise, 6);
    const imaging::AlignmentEstimate estimate = imaging::estimate_alignment(prepared, view, c.motion);
    ASSERT_TRUE(estimate.converged()) << estimate.failure;
    EXPECT_LT(corner_error(estimate.view_to_reference, c.truth, W, H), 0.05);
    EXPECT_GT(estimate.correlation, 0.9);
    // The two matrices must be inverses of each other, so their product is the identity but for
    // rounding.
    EXPECT_LT(corner_error(imaging::multiply(estimate.view_to_reference, estimate.reference_to_view), identity(), W, H),
              1e-9);
  }
}

TEST(DirectAlignment, FailuresAreReportedNotReturnedAsTransforms) {
  const imaging::Image flat(W, H, imaging::Mode::RGB, {128, 128, 128, 255});
  const imaging::Image textured = photo_view(W, H, identity(), 2);
  // A flat reference, or a region of it without texture, cannot be aligned on.
  EXPECT_THROW(imaging::AlignmentReference(flat, {0, 0, W, H}), imaging::AlignmentError);
  // A copy, because the untouched picture is needed again as the reference further down.
  imaging::Image half = textured.copy();
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W / 2; ++x)
      for (int b = 0; b < 3; ++b) half.at(x, y, b) = 90;
  // Covers x from 10 to 150, all inside the half painted grey. The next check takes 170 to 310 of
  // the same image and succeeds, so the region decides and not the whole picture.
  EXPECT_THROW(imaging::AlignmentReference(half, {10, 10, W / 2 - 10, H - 10}), imaging::AlignmentError);
  EXPECT_NO_THROW(imaging::AlignmentReference(half, {W / 2 + 10, 10, W - 10, H - 10}));
  // The picture has texture, but a region only 20 pixels wide is refused all the same.
  EXPECT_THROW(imaging::AlignmentReference(textured, {0, 0, 20, 200}), imaging::AlignmentError);

  // A flat view, or one of another scene, is a failure with the identity.
  const imaging::AlignmentReference prepared(textured, {0, 0, W, H});
  for (const imaging::Image* view : {&flat}) {
    const imaging::AlignmentEstimate e = imaging::estimate_alignment(prepared, *view, Motion::similarity);
    EXPECT_FALSE(e.converged());
    // Exactly the identity, so a caller who uses the matrix of a failed estimate moves nothing.
    EXPECT_EQ(e.view_to_reference, identity());
  }
  const imaging::Image other = photo_view(W, H, identity(), 2, 1, 99);
  const imaging::AlignmentEstimate e = imaging::estimate_alignment(prepared, other, Motion::similarity);
  EXPECT_FALSE(e.converged()) << "correlation " << e.correlation << ", inliers " << e.inliers;
  EXPECT_EQ(e.view_to_reference, identity());
  // A view 318 pixels wide against a reference of 320 is a wrong call and not a failed match, so
  // it throws.
  EXPECT_THROW(imaging::estimate_alignment(prepared, photo_view(W - 2, H, identity(), 0), Motion::translation),
               imaging::ImageError);
}

TEST(DirectAlignment, TheSameEstimateOnOneThreadAndOnMany) {
  const imaging::Image reference = photo_view(W, H, identity(), 2, 5);
  const imaging::Image view = photo_view(W, H, similarity_about(100, 80, 1.01, 1, 5, 3), 2, 6);
  const imaging::AlignmentReference prepared(reference, {20, 20, W - 20, H - 20});
  // The thread count is shared by the whole process, so it is put back before the check for the
  // sake of later tests.
  const int threads = imaging::thread_count();
  imaging::set_thread_count(1);
  const imaging::AlignmentEstimate one = imaging::estimate_alignment(prepared, view, Motion::similarity);
  imaging::set_thread_count(4);
  const imaging::AlignmentEstimate many = imaging::estimate_alignment(prepared, view, Motion::similarity);
  imaging::set_thread_count(threads);
  // Compared exactly and without a tolerance. Floating-point sums depend on the order of adding,
  // so the way work is split and joined must not vary with the number of threads.
  EXPECT_EQ(one.view_to_reference, many.view_to_reference);
}

}  // namespace
