// SPDX-License-Identifier: GPL-3.0-or-later
// Resampling by separable convolution, horizontal pass first, then vertical.
//
// Filters and their codes (the "Resize interpolation" preference): 0 nearest, 1 Lanczos
// (a = 3), 2 bilinear, 3 bicubic (a = −0.5), 4 box, 5 Hamming. Pixel centres are aligned
// (output x samples the input at (x + 0.5) × in / out); when reducing, the support is
// widened by the reduction factor; near the border the weights are renormalised over the
// pixels that exist; results are rounded and clipped to 0..255. RGBA is filtered with
// premultiplied alpha (all filters but nearest). Output is identical for any thread count.
#pragma once

#include <optional>

#include "imaging/image.h"

namespace imaging {

enum class Filter { Nearest = 0, Lanczos = 1, Bilinear = 2, Bicubic = 3, Box = 4, Hamming = 5 };

/// The filter of a preference code 0..5; empty for other codes.
std::optional<Filter> filter_from_code(int code);

/// The image resized to width × height (both ≥ 1). Only the passes whose size changes run.
Image resize(const Image& image, int width, int height, Filter filter);

/// Horizontal resampling against padding, computing only the columns that are kept:
/// the result equals columns [0, keep) of resize(P, out_width, image.height(), filter)
/// where P is `image` widened on the right to `padded_width` columns of `pad` (every band).
/// Used by the centred calibration, which resamples each half against white padding
/// without building the padded copy.
Image resize_width_padded(const Image& image, int padded_width, int out_width, int keep, Filter filter,
                          std::uint8_t pad);

}  // namespace imaging
