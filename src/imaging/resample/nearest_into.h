// SPDX-License-Identifier: GPL-3.0-or-later
// Nearest-neighbour resampling of a box into an image that is kept from call to call: a
// panel that prepares the same sizes after every click writes over its earlier images
// instead of touching fresh memory for each.
#pragma once

#include "imaging/image.h"

namespace imaging {

/// resize_box_nearest (resample.h) written into `out`, whose buffer is kept when it already
/// is width × height in the image's mode, and replaced otherwise. `out` must not be `image`.
void resize_box_nearest_into(const Image& image, const Box& box, int width, int height, Image& out,
                             Colour outside = {});

}  // namespace imaging
