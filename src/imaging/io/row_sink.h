// SPDX-License-Identifier: GPL-3.0-or-later
// Images larger than memory are written row by row: a row sink owns the file, takes the
// rows top to bottom in bands of any height and never holds more than a strip or two.
// PNG (deflated in parallel, a few strips at a time) and TIFF (uncompressed strips; big
// TIFF past 4 GB) can be written this way, with their resolution and colour profile as
// write_image writes them. A sink fed band by band writes the same bytes as write_image
// given the whole image.
//
// Like every write, a sink writes to a temporary file beside the destination and renames
// it into place only in finish(), so a sink destroyed before (a cancelled job, a full
// disk, an exception anywhere) leaves the destination untouched and no temporary file.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include "imaging/image.h"
#include "imaging/io/codec.h"

namespace imaging {

/// Receives an image band by band.
class RowSink {
 public:
  virtual ~RowSink() = default;
  /// Appends `rows` (as wide as the image and in its mode) below the rows written so far.
  virtual void write(const Image& rows) = 0;
  /// Completes the output once every row has been written.
  virtual void finish() = 0;
};

/// True when files with this extension can be written row by row (.png, .tif, .tiff).
bool is_streamable(const std::filesystem::path& path);

/// A sink writing a width × height image of `mode` to `path`. Throws ImageIoError naming
/// the file when the extension is not one of is_streamable's, the size is beyond the
/// format, the resolution is invalid or the temporary file cannot be made. write() throws
/// ImageIoError with the system's cause ("No space left on device") when the disk refuses
/// the rows, and ImageError for rows of another width or mode or past the last row;
/// finish() throws when rows are missing.
std::unique_ptr<RowSink> open_row_sink(const std::filesystem::path& path, int width, int height, Mode mode,
                                       std::optional<Resolution> resolution = std::nullopt,
                                       const WriteOptions& options = {});

}  // namespace imaging
