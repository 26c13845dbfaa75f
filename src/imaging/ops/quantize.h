// SPDX-License-Identifier: GPL-3.0-or-later
// Reduction of an image to an adaptive palette of at most 256 colours by median cut,
// without dithering (for GIF files).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "imaging/image.h"

namespace imaging {

/// An image as indices into a palette of RGB colours.
struct PaletteImage {
  int width = 0;
  int height = 0;
  std::vector<std::array<std::uint8_t, 3>> palette;
  std::vector<std::uint8_t> indices;  // width × height, row by row
  /// Index of the transparent entry (the last one), or −1 when every pixel is opaque.
  int transparent_index = -1;
};

/// The image with a palette of at most `max_colours` (1..256) colours.
///
/// When the image has no more distinct colours than allowed, the palette holds exactly
/// those colours (in ascending R, G, B order) and nothing is lost. Otherwise the colour
/// cube is cut at medians: the box holding the most pixels is split across its widest
/// channel so that each half holds about half of its pixels, until there are
/// `max_colours` boxes; each box becomes the pixel-weighted mean of its colours (rounded)
/// and every pixel takes the entry of its box. No dithering.
///
/// L images are treated as grey RGB. In RGBA images the pixels with alpha below 128 get
/// one extra transparent entry (black), placed last; the others share the remaining
/// `max_colours` − 1 entries. Deterministic and identical for any thread count.
/// Throws ImageError for an empty image or max_colours outside 1..256 (2..256 for RGBA).
PaletteImage quantize_median_cut(const Image& image, int max_colours);

/// The same kind of palette from a histogram of the colours in cells of 8 × 8 × 8, for
/// small images made again and again (the frames of an animation), where sorting every
/// pixel's colour costs more than the frame. The cells are cut at their pixel medians as
/// above; each entry is the mean of the pixels of its cells (rounded) and every pixel takes
/// the entry of its cell. An image with no more distinct colours than allowed keeps them
/// exactly, as above. Transparency, errors and determinism as above; runs on one thread.
PaletteImage quantize_histogram(const Image& image, int max_colours);

/// A grey (L) image as indices into the grey ramp (index = grey level, nothing lost). The
/// ramp runs to the power of two (at least 2) above the brightest level, so a GIF colour
/// table of that size reads as grey. Throws ImageError unless the image is a non-empty L
/// image.
PaletteImage grey_ramp(const Image& grey);

/// The pixels a palette image shows: RGB, or RGBA when it has a transparent entry (whose
/// pixels are black with alpha 0, the others opaque). Quantising the result again with
/// at least as many colours gives the same pixels back.
Image expand_palette(const PaletteImage& image);

}  // namespace imaging
