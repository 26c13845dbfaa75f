// SPDX-License-Identifier: GPL-3.0-or-later
// Reading and writing image files; the codec is chosen by the extension, case-insensitive:
// .png, .jpg/.jpeg, .tif/.tiff, .gif.
//
// Rules shared by every codec:
// - Reading converts what a file holds to the three modes L, RGB and RGBA: palette → RGB
//   (RGBA when the palette has transparency), grey + alpha → RGBA, 16-bit → 8-bit (the
//   high byte), CMYK → RGB; 1-, 2- and 4-bit samples are expanded to 8 bits. A CMYK file
//   with a CMYK profile is converted through it to sRGB (io/cmyk_import.h) and read with
//   the sRGB profile, `converted_from` naming the file's own; one without is taken as
//   plain inks on white paper.
// - Resolution travels beside the image in dots per inch, x and y independent: PNG pHYs
//   (whole pixels per metre, nearest), JPEG JFIF (whole dpi), TIFF rationals (228.6 stays
//   228.6). A file that states no resolution (or only an aspect ratio) gives none. GIF
//   holds no resolution.
// - An embedded ICC colour profile (PNG iCCP, JPEG APP2, the TIFF tag, GIF's ICCRGBG1
//   extension) is read beside the image and written when the options carry one. A
//   profile is kept only where it describes the mode delivered or written (grey for L,
//   RGB for RGB and RGBA, CMYK for CMYK).
// - CMYK images (a print converted for a press) are written to TIFF (separated CMYK) and
//   JPEG (Adobe's CMYK); PNG and GIF cannot hold them and refuse them before writing.
// - An image whose decoded pixels would take more than half of the computer's physical
//   memory is refused from its header, before anything is allocated.
// - Text records (WriteOptions::text) go where each format keeps text: PNG tEXt chunks
//   (keyword, text), one "key: value" line each in the TIFF ImageDescription, one JPEG
//   comment (COM) and one GIF comment extension per record. read_image_text
//   (image_text.h) reads them back.
// - Writes go to a temporary file in the destination folder that is renamed into place,
//   so a failed write leaves no half file and the destination untouched.
// - Every failure throws ImageIoError whose message names the file and the cause
//   ("Cannot read view007.png: not a PNG file", "Cannot write print.png: No space left on
//   device").
// - Threads: no global state; different files may be read and written at the same time
//   from several threads. The PNG writer compresses on all cores (parallel.h) and writes
//   the same bytes for any thread count.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "imaging/icc_profile.h"
#include "imaging/image.h"

namespace imaging {

/// An image as read from a file, with the file's resolution when it states one.
struct ImageFile {
  Image image;
  std::optional<Resolution> resolution;
  std::optional<IccProfile> profile;
  /// The file's CMYK profile when its pixels were converted through it (to `profile`, sRGB).
  std::optional<IccProfile> converted_from{};
};

/// What a file holds, read from its header only (cheap): for memory checks and listings.
struct ImageInfo {
  int width = 0;
  int height = 0;
  Mode mode = Mode::RGB;  // the mode read_image will deliver
  std::optional<Resolution> resolution;
  std::optional<IccProfile> profile;
  std::optional<IccProfile> converted_from{};  // as in ImageFile
};

/// All frames of an animated GIF, each composed onto the full canvas.
struct Animation {
  std::vector<Image> frames;
  std::vector<int> durations_ms;  // per frame: the file's hundredths of a second × 10
  /// The GIF loop count: 0 = endless, n = n repeats; empty when the file has no loop
  /// extension (it plays once).
  std::optional<int> loop = 0;
  std::optional<IccProfile> profile;
};

/// A text record kept in an image file beside its pixels. The key is 1 to 79 printable
/// ASCII characters without ": " and without a space at either end; the value is printable
/// ASCII (so the record reads the same in every format).
struct ImageText {
  std::string key;
  std::string value;
  bool operator==(const ImageText&) const = default;
};

struct WriteOptions {
  int jpeg_quality = 95;     // 1..100
  int png_compression = -1;  // zlib level 0..9; -1 = the fast default (run-length deflate)
  bool drop_alpha = false;   // an RGBA image goes to JPEG as RGB instead of being refused
  std::optional<IccProfile> profile{};  // embedded when it suits the image's mode
  bool big_tiff = false;                // TIFF: big TIFF even when the classic form would hold the image
  std::vector<ImageText> text{};        // text records, checked before anything is written
};

/// True when the extension names a format this library reads and writes.
bool is_supported_extension(const std::filesystem::path& path);

/// Reads the first (or only) image of a file. GIF: the first frame composed onto the
/// canvas, RGB when every pixel is opaque, RGBA otherwise; a GIF whose palette is the
/// plain grey ramp reads as L.
ImageFile read_image(const std::filesystem::path& path);

/// Reads the size, mode and resolution without decoding the pixels (a GIF's first frame
/// is decoded, as its mode depends on it).
ImageInfo read_image_info(const std::filesystem::path& path);

/// Reads every frame of a GIF, composed onto the canvas with the frames' disposal
/// methods; all frames share one mode (RGBA when any pixel of any frame is transparent).
/// Any other format gives one frame of duration 0 and no loop.
Animation read_animation(const std::filesystem::path& path);

/// Writes an image with an optional resolution (both densities finite and positive).
/// JPEG cannot hold alpha: an RGBA image throws ImageIoError unless options.drop_alpha
/// asks to write its colour bands alone.
/// GIF is written with an adaptive palette (exact when the image has at most 256 colours;
/// RGBA pixels with alpha below 128 become the transparent colour); GIF ignores the
/// resolution. TIFF is written uncompressed, as big TIFF when the pixels pass 4 GB (or
/// options.big_tiff asks). Throws ImageIoError for an empty image.
void write_image(const std::filesystem::path& path, const Image& image,
                 std::optional<Resolution> resolution = std::nullopt, const WriteOptions& options = {});

/// Writes an animated GIF (the path must end in .gif): frames of one size and mode, each
/// with its own median-cut palette of at most 256 colours, no dithering; every frame
/// shows for frame_ms milliseconds, stored in hundredths of a second (truncated); `loop`
/// 0 = endless, 1..65535 = that many repeats (the NETSCAPE2.0 extension); `profile`, when
/// given and suited to the frames' mode, is embedded.
void write_animation(const std::filesystem::path& path, const std::vector<Image>& frames, int frame_ms,
                     int loop = 0, const std::optional<IccProfile>& profile = std::nullopt);

}  // namespace imaging
