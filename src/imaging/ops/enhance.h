// SPDX-License-Identifier: GPL-3.0-or-later
// Brightness and contrast enhancement, each a blend of the image with a uniform image:
// brightness with black (v → b × v), contrast with the image's mean grey level
// (v → m + c × (v − m)). Results are limited to 0..255 and truncated to 8 bits, values
// within 1e-9 of a whole number snapped first, as blend() does. An alpha band is left
// unchanged. Both work row by row in place, so a full print is never copied.
#pragma once

#include "imaging/image.h"

namespace imaging {

/// Mean grey level of the image, rounded half up: the mean of luma() over all pixels for
/// RGB and RGBA (alpha ignored), of the samples for L. 0 for an empty image.
int mean_grey_level(const Image& image);

/// Multiplies every colour sample by `factor` (≥ 0); 1 leaves the image unchanged.
void apply_brightness(Image& image, double factor);

/// Moves every colour sample away from (factor > 1) or toward (factor < 1) the image's
/// own mean grey level; 0 gives a uniform grey at the mean, 1 leaves the image unchanged.
void apply_contrast(Image& image, double factor);

}  // namespace imaging
