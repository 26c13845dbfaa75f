// SPDX-License-Identifier: GPL-3.0-or-later
// Output-to-input maps for warps: a projective transform, or per-pixel displacements.
//
// Rules shared by the maps:
// - Points are (x, y) = (column, row), y downward, pixel centres at whole numbers.
// - A map sends an OUTPUT position to the INPUT position whose value it takes.
// - Non-finite results (a point sent to infinity) are allowed; warps treat them as lying
//   outside the input.
// - Errors throw ImageError with a readable message.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

namespace imaging {

struct Point {
  double x = 0;
  double y = 0;
  bool operator==(const Point&) const = default;
};

/// 3 × 3 matrix, rows first: m[row][column].
using Matrix3 = std::array<std::array<double, 3>, 3>;

/// A projective transform of the plane, applied in homogeneous coordinates:
/// (x, y) → (X / W, Y / W) with (X, Y, W) = M · (x, y, 1).
class Projective {
 public:
  /// The identity.
  Projective();
  /// The transform of a matrix. Throws ImageError when an entry is not finite or the
  /// matrix is singular (it would not be invertible).
  explicit Projective(const Matrix3& matrix);

  /// The transform that sends from[i] to to[i] for the four pairs, exactly (to rounding):
  /// the eight-parameter solution, scaled so that m[2][2] = 1 whenever that entry is not
  /// zero. Throws ImageError when a coordinate is not finite or when three points of
  /// either set lie on one line (which includes repeated points).
  static Projective from_points(const std::array<Point, 4>& from, const std::array<Point, 4>& to);

  /// The inverse transform (scaled so that m[2][2] = 1 when that entry is not zero).
  Projective inverse() const;

  /// The image of a point: append 1, multiply, divide by the third coordinate. A point on
  /// the vanishing line gives non-finite coordinates.
  Point map(Point p) const;

  const Matrix3& matrix() const { return m_matrix; }

 private:
  Matrix3 m_matrix;
};

/// Per-pixel displacements of an image with `channels` channels, stored [row][column]
/// [channel]: v is the row displacement, u the column displacement, in pixels. As a map,
/// output pixel (r, c) of channel k reads the input at (r + t·v, c + t·u) for a fraction t.
struct FlowField {
  int width = 0;
  int height = 0;
  int channels = 0;
  std::vector<float> v;
  std::vector<float> u;

  FlowField() = default;
  /// A zero field. Throws ImageError for negative sizes or channels outside 1..4.
  FlowField(int width, int height, int channels);

  std::size_t index(int row, int column, int channel) const {
    return (static_cast<std::size_t>(row) * static_cast<std::size_t>(width) + static_cast<std::size_t>(column)) *
               static_cast<std::size_t>(channels) +
           static_cast<std::size_t>(channel);
  }
  /// The field with both displacements negated (the forward flow standing in for the
  /// backward one).
  FlowField negated() const;
};

}  // namespace imaging
