// SPDX-License-Identifier: GPL-3.0-or-later
// Motion models of image alignment: how one view of a hand-held sequence moves against
// another. Each model is a family of 3 × 3 matrices closed under products and inverses,
// so an estimate can be updated by composing small steps.
//
// Rules shared by the models:
// - Matrices act on homogeneous (x, y, 1), pixel centres at whole numbers (warp/map.h).
// - Turns and scales are those of the scene, not of the pixels: with a pixel aspect other
//   than 1 (pixel width over height), a turn is measured after the pixels are made square.
// - Parameters (`motion_parameters`): translation (x, y) in pixels; rigid (turn in
//   degrees, x, y); similarity (scale, turn in degrees, x, y); projective the eight
//   entries of the matrix scaled to m[2][2] = 1, row by row. (x, y) is where the matrix
//   sends the origin, the top-left pixel's centre.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "imaging/warp/map.h"

namespace imaging {

enum class Motion { translation, rigid, similarity, projective };

/// "translation", "rigid", "similarity", "projective".
std::string motion_name(Motion motion);
/// Inverse of motion_name; empty for any other text.
std::optional<Motion> motion_from_name(const std::string& name);
/// Degrees of freedom: 2, 3, 4, 8.
int parameter_count(Motion motion);

/// The parameters of a matrix of the model (see above) for pixels of aspect `aspect`.
std::vector<double> motion_parameters(Motion motion, const Matrix3& matrix, double aspect = 1);

/// The product a · b.
Matrix3 multiply(const Matrix3& a, const Matrix3& b);
/// The inverse; throws ImageError when the matrix is singular.
Matrix3 inverse(const Matrix3& matrix);
Matrix3 identity_matrix();

}  // namespace imaging
