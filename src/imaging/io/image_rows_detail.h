// SPDX-License-Identifier: GPL-3.0-or-later
// What the readers share to hand on an image's rows as they are decoded, instead of
// filling a whole image: the reader asks the target for the row to fill, and tells it when
// the rows before a point are complete.
#pragma once

#include <cstdint>
#include <filesystem>

#include "imaging/io/codec.h"

namespace imaging::detail {

class RowTarget {
 public:
  virtual ~RowTarget() = default;
  /// The file's header, before any row.
  virtual void start(const ImageInfo& info) = 0;
  /// The buffer for row y (width × bands bytes), valid until rows_done passes y.
  virtual std::uint8_t* row(int y) = 0;
  /// Rows before `end` are decoded. May throw (a cancel); the reader then stops.
  virtual void rows_done(int end) = 0;
};

/// A whole image as a row target: how the readers that decode row by row fill an image.
class WholeImageTarget : public RowTarget {
 public:
  explicit WholeImageTarget(Image& image) : m_image(image) {}
  void start(const ImageInfo&) override {}
  std::uint8_t* row(int y) override { return m_image.row(y); }
  void rows_done(int) override {}

 private:
  Image& m_image;
};

/// Reads the file's rows in order into `target`, holding only what the format needs beside
/// it (a strip or a band of tiles). The image's size is not checked against memory: the
/// target decides what it keeps. Errors as the whole-image readers.
ImageInfo read_png_rows(const std::filesystem::path& path, RowTarget& target);
ImageInfo read_jpeg_rows(const std::filesystem::path& path, RowTarget& target);
ImageInfo read_tiff_rows(const std::filesystem::path& path, RowTarget& target);

}  // namespace imaging::detail
