// SPDX-License-Identifier: GPL-3.0-or-later
// Reading and writing image files; the codec is chosen by the extension, case-insensitive:
// .png, .jpg/.jpeg, .tif/.tiff, .gif.
//
// Reading converts what a file holds to the three modes: palette → RGB (RGBA when the
// palette has transparency), grey + alpha → RGBA, 16-bit → 8-bit, CMYK → RGB.
// Resolution travels beside the image in dots per inch, x and y independent: PNG pHYs
// (whole pixels per metre, nearest), JPEG JFIF (whole dpi), TIFF rationals (228.6 stays
// 228.6). Writes go to a temporary file in the destination folder that is renamed into
// place, so a failed write leaves no half file. Every failure throws ImageIoError whose
// message names the file and the cause.
#pragma once

#include <filesystem>
#include <optional>
#include <vector>

#include "imaging/image.h"

namespace imaging {

/// An image as read from a file, with the file's resolution when it states one.
struct ImageFile {
  Image image;
  std::optional<Resolution> resolution;
};

/// What a file holds, read from its header only (cheap): for memory checks and listings.
struct ImageInfo {
  int width = 0;
  int height = 0;
  Mode mode = Mode::RGB;  // the mode read_image will deliver
  std::optional<Resolution> resolution;
};

/// All frames of an animated GIF, each in the full canvas size.
struct Animation {
  std::vector<Image> frames;
  std::vector<int> durations_ms;  // per frame
  int loop = 0;                   // 0 = endless
};

struct WriteOptions {
  int jpeg_quality = 95;      // 1..100
  int png_compression = -1;   // zlib level 0..9; -1 = the codec's fast default
};

/// True when the extension names a format this library reads and writes.
bool is_supported_extension(const std::filesystem::path& path);

/// Reads the first (or only) image of a file.
ImageFile read_image(const std::filesystem::path& path);
/// Reads the size, mode and resolution without decoding the pixels.
ImageInfo read_image_info(const std::filesystem::path& path);
/// Reads every frame of a GIF (a still GIF gives one frame).
Animation read_animation(const std::filesystem::path& path);

/// Writes an image with an optional resolution. JPEG cannot hold alpha: an RGBA image
/// throws ImageIoError (callers convert first). GIF is written with an adaptive palette.
void write_image(const std::filesystem::path& path, const Image& image,
                 std::optional<Resolution> resolution = std::nullopt, const WriteOptions& options = {});

/// Writes an animated GIF: a median-cut adaptive palette of at most 256 colours per frame,
/// no dithering; frame time in hundredths of a second (truncated); `loop` 0 = endless.
void write_animation(const std::filesystem::path& path, const std::vector<Image>& frames, int frame_ms,
                     int loop = 0);

}  // namespace imaging
