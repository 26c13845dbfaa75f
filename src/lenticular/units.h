// SPDX-License-Identifier: GPL-3.0-or-later
// Units: lengths in millimetres (25.4 to the inch), densities in pixels or lenses per inch.
// Every length that becomes pixels goes through mm2pix.
#pragma once

namespace lenticular {

inline constexpr double mm_per_inch = 25.4;

/// The whole number nearest to d / 25.4 × density, ties to even (d in mm, density per
/// inch). Throws std::out_of_range when the result does not fit a 64-bit integer.
long long mm2pix(double d, double density);

}  // namespace lenticular
