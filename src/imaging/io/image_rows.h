// SPDX-License-Identifier: GPL-3.0-or-later
// Reading an image file band by band, for files too large to hold whole (a print of
// 143,400 × 4,040 pixels is 1.7 GB of RGB): the rows are decoded in order and handed on a
// band at a time, and only the band and the decoder's own chunk are held. TIFF (every
// layout), PNG and JPEG are decoded this way; an interlaced PNG, which spreads every row
// over seven passes, and GIF are read whole and then handed on band by band.
//
// Pixels, modes, resolution and errors are those of read_image (codec.h).
#pragma once

#include <filesystem>
#include <functional>

#include "imaging/io/codec.h"

namespace imaging {

/// Called with each band of rows, top to bottom: band.height() rows starting at row
/// first_row. The band's buffer is reused for the next band. A throw (a cancel) stops the
/// read and is passed on.
using RowBands = std::function<void(const Image& band, int first_row)>;

/// Reads the file at `path` in bands of `band_rows` rows (at least 1; the last band may be
/// shorter, and a band of a tiled TIFF whose tiles are taller holds a whole row of tiles) and returns what its header states. `info` is called once with the header
/// before the first band, so a caller can set up for the size. Throws ImageIoError naming
/// the file.
ImageInfo read_image_rows(const std::filesystem::path& path, int band_rows, const RowBands& take,
                          const std::function<void(const ImageInfo&)>& info = {});

}  // namespace imaging
