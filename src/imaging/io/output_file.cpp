// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/io/output_file.h"

#include <algorithm>
#include <cstdio>
#include <system_error>

#include "imaging/io/codec_detail.h"

namespace imaging {

namespace {

constexpr long long jpeg_max_side = 65500;  // JPEG_MAX_DIMENSION of libjpeg
constexpr long long gif_max_side = 65535;
constexpr long long int_max_side = 2147483647;

detail::Format format_or_fail(const std::filesystem::path& path) {
  const auto format = detail::format_of(path);
  if (!format) detail::fail_write(path, "not a supported image type (use .png, .jpg, .tif or .gif)");
  return *format;
}

const char* format_name(detail::Format format) {
  switch (format) {
    case detail::Format::png:
      return "PNG";
    case detail::Format::jpeg:
      return "JPEG";
    case detail::Format::tiff:
      return "TIFF";
    case detail::Format::gif:
      return "GIF";
  }
  return "";
}

}  // namespace

long long max_file_side(const std::filesystem::path& path) {
  switch (format_or_fail(path)) {
    case detail::Format::jpeg:
      return jpeg_max_side;
    case detail::Format::gif:
      return gif_max_side;
    case detail::Format::png:
    case detail::Format::tiff:
      return int_max_side;
  }
  return int_max_side;
}

void check_file_dimensions(const std::filesystem::path& path, long long width, long long height) {
  const long long limit = max_file_side(path);
  if (width <= limit && height <= limit) return;
  detail::fail_write(path, "the image is " + std::to_string(width) + " x " + std::to_string(height) +
                               " pixels and a " + format_name(format_or_fail(path)) + " file holds at most " +
                               std::to_string(limit) + " pixels in each direction; save it as TIFF or PNG");
}

std::uint64_t file_size_estimate(const std::filesystem::path& path, long long width, long long height,
                                 Mode mode) {
  const auto w = static_cast<std::uint64_t>(std::max(width, 0LL));
  const auto h = static_cast<std::uint64_t>(std::max(height, 0LL));
  const std::uint64_t pixels = w * h * static_cast<std::uint64_t>(bands(mode));
  switch (format_or_fail(path)) {
    case detail::Format::tiff:
      // Strip offsets and counts (8 bytes each in big TIFF), a row or more per strip, and
      // the tags with a profile.
      return pixels + 16 * h + 65536;
    case detail::Format::png:
      // A filter byte per row; stored deflate blocks add 5 bytes per 16 KB; chunks and a
      // profile.
      return pixels + h + (pixels + h) / 16384 * 5 + 12 * h + 65536;
    case detail::Format::jpeg:
      return pixels / 3 + 65536;
    case detail::Format::gif:
      return w * h + 65536;
  }
  return pixels;
}

std::optional<std::uint64_t> free_disk_bytes(const std::filesystem::path& path) {
  // A missing folder is made when the file is saved, on the disk of the nearest folder
  // above it that exists.
  std::error_code error;
  std::filesystem::path folder = std::filesystem::absolute(path, error).parent_path();
  while (!std::filesystem::exists(folder, error) && folder.has_relative_path()) folder = folder.parent_path();
  const std::filesystem::space_info space = std::filesystem::space(folder, error);
  if (error || space.available == static_cast<std::uintmax_t>(-1)) return std::nullopt;
  return space.available;
}

std::string disk_room_problem(const std::filesystem::path& path, std::uint64_t needed, std::uint64_t free) {
  if (needed <= free) return {};
  return "Not enough room on the disk for " + detail::display_name(path) + ": it needs " +
         byte_size_text(needed) + " and " + byte_size_text(free) + " are free";
}

std::string byte_size_text(std::uint64_t bytes) {
  // Small files (a test print, a pattern) in megabytes, so the figure is not 0.00.
  const double gb = static_cast<double>(bytes) / 1e9;
  char text[32];
  if (gb >= 0.01)
    std::snprintf(text, sizeof text, "%.2f GB", gb);
  else
    std::snprintf(text, sizeof text, "%.2f MB", gb * 1000);
  return text;
}

}  // namespace imaging
