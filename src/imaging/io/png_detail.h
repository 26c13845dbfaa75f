// SPDX-License-Identifier: GPL-3.0-or-later
// The PNG reader's fast path: the image data of a plain 8-bit file inflated in one call and
// unfiltered here, instead of row by row through libpng and zlib.
#pragma once

#include <cstddef>
#include <cstdio>

#include "imaging/image.h"

namespace imaging::detail {

/// Filtered bytes (rows plus their filter bytes) up to which an image is inflated from one
/// buffer. Larger images (big prints) are read row by row, which needs no second copy.
inline constexpr std::size_t whole_buffer_limit = std::size_t{256} << 20;

/// The image data of a non-interlaced 8-bit grey, RGB or RGBA file of width × height
/// pixels of `mode`. `file` stands just after the length and type of the first IDAT chunk,
/// where libpng's header reading leaves it. An empty image for anything unusual (a
/// checksum or stream error, a short file, too much or too little data, an unknown
/// filter): the caller then decodes the file through libpng, whose message names the fault.
Image inflate_png_pixels(std::FILE* file, int width, int height, Mode mode);

}  // namespace imaging::detail
