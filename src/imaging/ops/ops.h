// SPDX-License-Identifier: GPL-3.0-or-later
// Basic pixel operations: crop, paste, mirror, quarter turns, blend, mode conversion, grey conversion.
//
// Shared rules: boxes are (left, top, right, bottom) with right and bottom excluded; what
// falls outside a source reads as zero in every band; what falls outside a destination is
// clipped. Images of different modes are never mixed silently: operations that combine
// two images require the same mode and throw ImageError otherwise.
#pragma once

#include "imaging/image.h"

namespace imaging {

/// The pixels of `box`; parts of the box outside the image are zero in every band.
/// Throws ImageError when the box has a negative width or height.
Image crop(const Image& image, const Box& box);

/// Copies `source` into `destination` with its top-left corner at (x, y), replacing the
/// pixels under it (no blending); whatever falls outside `destination` is clipped.
/// Both images must have the same mode.
void paste(Image& destination, const Image& source, int x, int y);

/// Fills the part of `box` that lies inside `destination` with `colour`.
void fill_box(Image& destination, const Box& box, Colour colour);

/// The image mirrored left to right.
Image mirror_left_right(const Image& image);

enum class Turn { Clockwise, CounterClockwise };

/// The image turned a quarter turn: width and height exchange.
Image turn_quarter(const Image& image, Turn turn);

/// in1 + alpha × (in2 − in1) per sample, truncated to 8 bits (values within 1e-9 of a
/// whole number are snapped first); alpha outside 0..1 extrapolates and clips to 0..255.
/// Both images must have the same size and mode.
Image blend(const Image& in1, const Image& in2, double alpha);

/// ITU-R 601-2 luma, rounded half up: (R × 299 + G × 587 + B × 114 + 500) / 1000.
inline std::uint8_t luma(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return static_cast<std::uint8_t>((r * 299 + g * 587 + b * 114 + 500) / 1000);
}

/// The image in another mode. L → RGB/RGBA replicates the grey; → RGBA adds opaque alpha;
/// RGBA → RGB drops alpha; RGB/RGBA → L uses luma() and ignores alpha.
Image convert(const Image& image, Mode mode);

/// Shorthand for convert(image, Mode::L).
inline Image to_grey(const Image& image) { return convert(image, Mode::L); }

}  // namespace imaging
