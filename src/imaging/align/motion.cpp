// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/align/motion.h"

#include <cmath>
#include <numbers>
#include <Eigen/Dense>

#include "imaging/errors.h"

namespace imaging {

// Names and counts the motion models, reads their parameters back out of a matrix, and supplies
// the 3 × 3 algebra with which the aligner composes its steps. Text is matched against the names
// given here, so both directions agree. The functions share no state.
std::string motion_name(Motion motion) {
  switch (motion) {
    case Motion::translation: return "translation";
    case Motion::rigid: return "rigid";
    case Motion::similarity: return "similarity";
    case Motion::projective: return "projective";
  }
  return {};
}

std::optional<Motion> motion_from_name(const std::string& name) {
  // A model missing from this list cannot be found by its name.
  for (const Motion m : {Motion::translation, Motion::rigid, Motion::similarity, Motion::projective})
    if (motion_name(m) == name) return m;
  return std::nullopt;
}

// The solver sizes its normal equations by this count, so it must equal the entries
// steepest_descent writes.
int parameter_count(Motion motion) {
  switch (motion) {
    case Motion::translation: return 2;
    case Motion::rigid: return 3;
    case Motion::similarity: return 4;
    case Motion::projective: return 8;
  }
  return 0;
}

Matrix3 multiply(const Matrix3& a, const Matrix3& b) {
  Matrix3 c{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) c[i][j] += a[i][k] * b[k][j];
  return c;
}

Matrix3 inverse(const Matrix3& matrix) {
  Eigen::Matrix3d m;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) m(i, j) = matrix[i][j];
  bool invertible = false;
  Eigen::Matrix3d inv;
  double det = 0;
  m.computeInverseAndDetWithCheck(inv, det, invertible, 1e-300);
  // An infinite determinant passes the 1e-300 magnitude check, so finiteness is tested separately.
  if (!invertible || !std::isfinite(det)) throw ImageError("The transform cannot be inverted");
  Matrix3 out;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) out[i][j] = inv(i, j);
  return out;
}

Matrix3 identity_matrix() { return {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}; }

std::vector<double> motion_parameters(Motion motion, const Matrix3& m, double aspect) {
  const double x = m[0][2] / m[2][2], y = m[1][2] / m[2][2];
  // The linear part on square pixels: diag(aspect, 1) · A · diag(1 / aspect, 1).
  const double a = m[0][0], b = m[0][1] * aspect, c = m[1][0] / aspect, d = m[1][1];
  // For scale s and turn θ the arguments are 2s·sin θ and 2s·cos θ, so the scale cancels: b = -1,
  // c = 1, a = d = 0 gives 90.
  const double turn = std::atan2(c - b, a + d) * 180 / std::numbers::pi;
  switch (motion) {
    case Motion::translation: return {x, y};
    case Motion::rigid: return {turn, x, y};
    case Motion::similarity: return {std::sqrt(std::abs(a * d - b * c)), turn, x, y};
    case Motion::projective: {
      std::vector<double> h;
      // Skips the last entry, which is 1 after the division, leaving eight.
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
          if (i < 2 || j < 2) h.push_back(m[i][j] / m[2][2]);
      return h;
    }
  }
  return {};
}

}  // namespace imaging
