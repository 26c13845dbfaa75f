// SPDX-License-Identifier: GPL-3.0-or-later
// The convolution filters of the resampler: each is a weight function of the distance in
// input pixels (before widening) and the support beyond which it is zero.
//
// The functions are written term for term as in the common imaging libraries whose output
// our golden results come from (Hamming's 0.54 and 0.46 are single precision there, and
// box covers (−0.5, 0.5]); a reordered expression moves a weight by one ulp, which can
// flip a rounded sample, so keep them as they are.
#pragma once

#include <cmath>
#include <numbers>

#include "imaging/resample/resample.h"

namespace imaging::resample_detail {

struct FilterKernel {
  double (*weight)(double x);
  double support;  // weight(x) is 0 for |x| >= support
};

inline double box_weight(double x) { return (x > -0.5 && x <= 0.5) ? 1.0 : 0.0; }

inline double bilinear_weight(double x) {
  if (x < 0.0) x = -x;
  return x < 1.0 ? 1.0 - x : 0.0;
}

inline double hamming_weight(double x) {
  if (x < 0.0) x = -x;
  if (x == 0.0) return 1.0;
  if (x >= 1.0) return 0.0;
  x = x * std::numbers::pi;
  return std::sin(x) / x * (0.54f + 0.46f * std::cos(x));
}

/// Keys' cubic with a = −0.5.
inline double bicubic_weight(double x) {
  constexpr double a = -0.5;
  if (x < 0.0) x = -x;
  if (x < 1.0) return ((a + 2.0) * x - (a + 3.0)) * x * x + 1;
  if (x < 2.0) return (((x - 5) * x + 8) * x - 4) * a;
  return 0.0;
}

inline double sinc(double x) {
  if (x == 0.0) return 1.0;
  x = x * std::numbers::pi;
  return std::sin(x) / x;
}

/// Sinc windowed by sinc, a = 3.
inline double lanczos_weight(double x) {
  if (-3.0 <= x && x < 3.0) return sinc(x) * sinc(x / 3);
  return 0.0;
}

/// The kernel of a convolution filter (not Nearest, which picks instead of weighting).
inline FilterKernel filter_kernel(Filter filter) {
  switch (filter) {
    case Filter::Box: return {box_weight, 0.5};
    case Filter::Bilinear: return {bilinear_weight, 1.0};
    case Filter::Hamming: return {hamming_weight, 1.0};
    case Filter::Bicubic: return {bicubic_weight, 2.0};
    case Filter::Lanczos: return {lanczos_weight, 3.0};
    case Filter::Nearest: break;
  }
  return {box_weight, 0.5};  // Nearest never reaches the convolution
}

}  // namespace imaging::resample_detail
