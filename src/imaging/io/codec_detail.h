// SPDX-License-Identifier: GPL-3.0-or-later
// Private pieces shared by the codecs: the format table, user-readable failures, the
// decoded-size guard, and the per-format entry points that codec.cpp dispatches to.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "imaging/io/codec.h"
#include "imaging/ops/quantize.h"

namespace imaging::detail {

class TempFile;

enum class Format { png, jpeg, tiff, gif };

/// The format named by the extension (case-insensitive), or empty.
std::optional<Format> format_of(const std::filesystem::path& path);

/// The name used in messages: the file name, or the whole path when it has none.
std::string display_name(const std::filesystem::path& path);

/// Throws ImageIoError "Cannot read <name>: <cause>".
[[noreturn]] void fail_read(const std::filesystem::path& path, const std::string& cause);
/// Throws ImageIoError "Cannot write <name>: <cause>".
[[noreturn]] void fail_write(const std::filesystem::path& path, const std::string& cause);
/// The text of an errno value ("No space left on device").
std::string errno_text(int error);

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

/// Opens a file for reading. Throws for a missing file, a folder and an empty file.
FilePtr open_input(const std::filesystem::path& path);

/// Throws ImageIoError before anything is allocated when a width × height image with
/// `bands` samples per pixel would take more than half of the computer's physical memory
/// (an image must fit beside the program and at least one working copy).
void check_decoded_size(const std::filesystem::path& path, long long width, long long height, int bands);

/// Bytes that check_decoded_size allows for one decoded image.
unsigned long long decoded_size_limit();

/// write_image up to the rename: the checks, and the image encoded into a closed temporary
/// file beside `path`, which the caller moves into place (or drops, removing it).
std::unique_ptr<TempFile> staged_image(const std::filesystem::path& path, const Image& image,
                                       std::optional<Resolution> resolution, const WriteOptions& options);

/// The profile to embed in a file of `mode`: the options' profile when it suits the mode,
/// otherwise none.
const IccProfile* profile_to_write(const WriteOptions& options, Mode mode);
/// The profile a reader delivers: `bytes` when there are any and they suit `mode`.
std::optional<IccProfile> profile_read(const std::uint8_t* bytes, std::size_t size, Mode mode);


/// Throws ImageIoError naming the file unless every record is one ImageText allows.
void check_text(const std::filesystem::path& path, const std::vector<ImageText>& text);
/// A record as the formats without keyed text keep it: "key: value".
std::string text_line(const ImageText& record);
/// The record of a "key: value" line; a line without ": " is kept whole under `fallback_key`.
ImageText text_record(std::string_view line, const std::string& fallback_key);

// Per-format entry points; `path` is what messages name.
ImageInfo read_png_info(const std::filesystem::path& path);
/// How PNG image data is decoded: plain 8-bit files from one inflated buffer (the fast
/// default), or every file row by row through libpng (for comparison in benchmarks and tests).
enum class PngDecoding { whole_buffer, row_by_row };
ImageFile read_png(const std::filesystem::path& path, PngDecoding decoding = PngDecoding::whole_buffer);

/// A file format written row by row into a temporary file: the whole image at once or band
/// by band give the same bytes.
class RowEncoder {
 public:
  virtual ~RowEncoder() = default;
  /// Takes the next `count` rows, contiguous, width × bands bytes each.
  virtual void rows(const std::uint8_t* data, int count) = 0;
  /// Writes what follows the last row; the caller commits the file.
  virtual void finish() = 0;
};

std::unique_ptr<RowEncoder> png_encoder(TempFile& out, int width, int height, Mode mode,
                                        const std::optional<Resolution>& resolution,
                                        const WriteOptions& options);

ImageInfo read_jpeg_info(const std::filesystem::path& path);
ImageFile read_jpeg(const std::filesystem::path& path);
void write_jpeg(TempFile& out, const Image& image, const std::optional<Resolution>& resolution,
                const WriteOptions& options);

ImageInfo read_tiff_info(const std::filesystem::path& path);
ImageFile read_tiff(const std::filesystem::path& path);
std::unique_ptr<RowEncoder> tiff_encoder(TempFile& out, int width, int height, Mode mode,
                                         const std::optional<Resolution>& resolution,
                                         const WriteOptions& options);

ImageInfo read_gif_info(const std::filesystem::path& path);
Animation read_gif(const std::filesystem::path& path, bool first_frame_only);
void write_gif(TempFile& out, std::span<const Image> frames, int frame_ms, std::optional<int> loop,
               const std::optional<IccProfile>& profile, const std::vector<ImageText>& text = {});
/// Frame i of an animation as palette indices: a frame kept by the caller, or one made into
/// `scratch`.
using PaletteFrames = std::function<const PaletteImage&(std::size_t i, PaletteImage& scratch)>;
/// Writes `count` palette frames of width × height that show pictures of `mode` (for the
/// colour profile), each stored with its own palette and indices.
void write_gif_palettes(TempFile& out, int width, int height, Mode mode, std::size_t count, const PaletteFrames& frame,
                        int frame_ms, std::optional<int> loop, const std::optional<IccProfile>& profile,
                        const std::vector<ImageText>& text = {});

}  // namespace imaging::detail
