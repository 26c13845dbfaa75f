// SPDX-License-Identifier: GPL-3.0-or-later
// Projective transforms from four point pairs. Both point sets are first moved to their
// centroid and scaled to unit mean distance, which keeps the 8 × 9 system well
// conditioned for print-sized coordinates (57,000 pixels); the null vector of that system
// is the transform.
#include "imaging/warp/map.h"

#include <Eigen/Dense>
#include <cmath>
#include <string>

#include "imaging/errors.h"

namespace imaging {

namespace {

Matrix3 from_eigen(const Eigen::Matrix3d& m) {
  Matrix3 out{};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) out[r][c] = m(r, c);
  return out;
}

Eigen::Matrix3d to_eigen(const Matrix3& m) {
  Eigen::Matrix3d out;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) out(r, c) = m[r][c];
  return out;
}

/// Scales so that m(2, 2) = 1 when that entry is clearly non-zero, else to unit norm.
Eigen::Matrix3d normalised(Eigen::Matrix3d m) {
  const double norm = m.norm();
  if (std::abs(m(2, 2)) > 1e-12 * norm) return m / m(2, 2);
  return m / norm;
}

/// Similarity that moves the points' centroid to the origin and their mean distance to √2.
Eigen::Matrix3d conditioning(const std::array<Point, 4>& points) {
  double cx = 0, cy = 0;
  for (const Point& p : points) {
    cx += p.x / 4;
    cy += p.y / 4;
  }
  double mean = 0;
  for (const Point& p : points) mean += std::hypot(p.x - cx, p.y - cy) / 4;
  const double s = std::sqrt(2.0) / mean;
  Eigen::Matrix3d t;
  t << s, 0, -s * cx, 0, s, -s * cy, 0, 0, 1;
  return t;
}

/// True when a, b and c lie on one line (or two of them coincide), judged by the sine of
/// the angle at a, so the test does not depend on the scale of the coordinates.
bool collinear(Point a, Point b, Point c) {
  const double ux = b.x - a.x, uy = b.y - a.y, vx = c.x - a.x, vy = c.y - a.y;
  const double lu = std::hypot(ux, uy), lv = std::hypot(vx, vy);
  if (lu == 0 || lv == 0) return true;
  return std::abs(ux * vy - uy * vx) <= 1e-9 * lu * lv;
}

void check_points(const std::array<Point, 4>& points, const char* which) {
  for (const Point& p : points)
    if (!std::isfinite(p.x) || !std::isfinite(p.y))
      throw ImageError(std::string("Cannot estimate a projective transform: the ") + which +
                       " points are not all finite numbers");
  for (int i = 0; i < 4; ++i)
    for (int j = i + 1; j < 4; ++j)
      for (int k = j + 1; k < 4; ++k)
        if (collinear(points[i], points[j], points[k]))
          throw ImageError(std::string("Cannot estimate a projective transform: three of the ") + which +
                           " points lie on one line");
}

}  // namespace

Projective::Projective() : m_matrix{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}} {}

Projective::Projective(const Matrix3& matrix) : m_matrix(matrix) {
  for (const auto& row : matrix)
    for (double v : row)
      if (!std::isfinite(v)) throw ImageError("Invalid projective transform: an entry is not a finite number");
  const Eigen::Matrix3d m = to_eigen(matrix);
  if (!(std::abs(m.determinant()) > 1e-14 * std::pow(m.norm(), 3)))
    throw ImageError("Invalid projective transform: the matrix is singular");
}

Projective Projective::from_points(const std::array<Point, 4>& from, const std::array<Point, 4>& to) {
  check_points(from, "source");
  check_points(to, "target");
  const Eigen::Matrix3d tf = conditioning(from), tt = conditioning(to);
  Eigen::Matrix<double, 9, 9> a = Eigen::Matrix<double, 9, 9>::Zero();
  for (int i = 0; i < 4; ++i) {
    const Eigen::Vector3d p = tf * Eigen::Vector3d(from[i].x, from[i].y, 1);
    const Eigen::Vector3d q = tt * Eigen::Vector3d(to[i].x, to[i].y, 1);
    const double x = p.x(), y = p.y(), X = q.x(), Y = q.y();
    a.row(2 * i) << x, y, 1, 0, 0, 0, -X * x, -X * y, -X;
    a.row(2 * i + 1) << 0, 0, 0, x, y, 1, -Y * x, -Y * y, -Y;
  }
  // The ninth row stays zero: the null vector is the right singular vector of the
  // smallest singular value.
  Eigen::JacobiSVD<Eigen::Matrix<double, 9, 9>> svd(a, Eigen::ComputeFullV);
  const Eigen::Matrix<double, 9, 1> h = svd.matrixV().col(8);
  Eigen::Matrix3d hn;
  hn << h(0), h(1), h(2), h(3), h(4), h(5), h(6), h(7), h(8);
  return Projective(from_eigen(normalised(tt.inverse() * hn * tf)));
}

Projective Projective::inverse() const {
  return Projective(from_eigen(normalised(to_eigen(m_matrix).inverse())));
}

Point Projective::map(Point p) const {
  const auto& m = m_matrix;
  const double x = m[0][0] * p.x + m[0][1] * p.y + m[0][2];
  const double y = m[1][0] * p.x + m[1][1] * p.y + m[1][2];
  const double w = m[2][0] * p.x + m[2][1] * p.y + m[2][2];
  return {x / w, y / w};
}

FlowField::FlowField(int w, int h, int c) : width(w), height(h), channels(c) {
  if (w < 0 || h < 0) throw ImageError("Invalid flow field size " + std::to_string(w) + " x " + std::to_string(h));
  if (c < 1 || c > 4) throw ImageError("Invalid flow field: " + std::to_string(c) + " channels");
  const std::size_t n = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * static_cast<std::size_t>(c);
  v.assign(n, 0.0f);
  u.assign(n, 0.0f);
}

FlowField FlowField::negated() const {
  FlowField out = *this;
  for (float& x : out.v) x = -x;
  for (float& x : out.u) x = -x;
  return out;
}

}  // namespace imaging
