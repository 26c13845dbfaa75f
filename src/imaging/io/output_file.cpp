// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/io/output_file.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <system_error>

#include "imaging/io/codec_detail.h"

namespace imaging {

namespace {

// write_jpeg asserts at compile time that libjpeg's limit equals this number, so the two must
// change together.
constexpr long long jpeg_max_side = 65500;  // JPEG_MAX_DIMENSION of libjpeg
constexpr long long gif_max_side = 65535;
// The largest 32-bit signed value, which is also as far as the int width and height of an
// ImageInfo reach.
constexpr long long int_max_side = 2147483647;

// The dereference after the check relies on fail_write throwing: for an unknown extension `format`
// is empty.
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
  // Reached only by a value outside the enumerators; the switch has no default, so a compiler can
  // warn when a new format is left out.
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

void check_file_dimensions(const std::filesystem::path& path, long long width, long long height, Mode mode) {
  const long long limit = max_file_side(path);
  // The limit itself passes: a JPEG side of 65500 is accepted and 65501 refused. Zero and negative
  // sides pass too, as only the upper bound is tested here.
  if (width <= limit && height <= limit) return;
  detail::fail_write(path, "the image is " + std::to_string(width) + " x " + std::to_string(height) +
                               " pixels and a " + format_name(format_or_fail(path)) + " file holds at most " +
                               std::to_string(limit) + " pixels in each direction; save it as " +
                               (mode == Mode::CMYK ? "TIFF" : "TIFF or PNG"));
}

bool file_holds_mode(const std::filesystem::path& path, Mode mode) {
  // Looked up before the mode is tested, so an unknown extension throws even for L or RGB, which
  // every format holds.
  const detail::Format format = format_or_fail(path);
  return mode != Mode::CMYK || format == detail::Format::tiff || format == detail::Format::jpeg;
}

void check_file_mode(const std::filesystem::path& path, Mode mode) {
  if (file_holds_mode(path, mode)) return;
  detail::fail_write(path, std::string("a ") + format_name(format_or_fail(path)) + " file cannot hold " +
                               mode_name(mode) + " pixels; save it as TIFF or JPEG");
}

void check_file_resolution(const std::filesystem::path& path, const std::optional<Resolution>& resolution) {
  // Comes before the early return, so an unknown extension is refused even when there is no
  // resolution to check.
  const detail::Format format = format_or_fail(path);
  if (!resolution) return;
  const double x = resolution->x_dpi, y = resolution->y_dpi;
  char text[200];
  // Infinity is greater than 0, so the comparison alone would let it through. For GIF this is the
  // only test that can refuse a density.
  const auto valid = [](double dpi) { return std::isfinite(dpi) && dpi > 0; };
  if (!valid(x) || !valid(y)) {
    std::snprintf(text, sizeof text, "invalid resolution %g x %g dpi", x, y);
    detail::fail_write(path, text);
  }
  // What the writers store: whole dpi (JPEG), whole pixels per metre (PNG), rationals (TIFF).
  const auto fits = [format](double dpi) {
    switch (format) {
      case detail::Format::jpeg: {
        // Rounds as whole_dpi does in the JPEG writer, so both accept the same values: 0.5 goes to
        // the even 0 and is refused, 65535.4 becomes 65535 and fits.
        const double whole = std::nearbyint(dpi);
        return whole >= 1 && whole <= 65535;
      }
      case detail::Format::png: {
        // An inch is 0.0254 m, so 300 dpi gives 11811.02, stored as 11811 pixels per metre.
        const double per_metre = std::nearbyint(dpi * 10000.0 / 254.0);
        return per_metre >= 1 && per_metre <= 2147483647.0;
      }
      case detail::Format::tiff:
        return dpi >= 1e-6 && dpi <= 4e9;
      case detail::Format::gif:
        return true;
    }
    return true;
  };
  if (fits(x) && fits(y)) return;
  // GIF never gets here, because `fits` accepts every density for it; the last range is therefore
  // TIFF's.
  const char* range = format == detail::Format::jpeg ? "1 to 65535 dpi"
                      : format == detail::Format::png ? "about 0.013 to 54500000 dpi"
                                                      : "0.000001 to 4000000000 dpi";
  std::snprintf(text, sizeof text, "a density of %g x %g dpi cannot be stored in a %s file (it holds %s)", x, y,
                format_name(format), range);
  detail::fail_write(path, text);
}

std::uint64_t file_size_estimate(const std::filesystem::path& path, long long width, long long height,
                                 Mode mode) {
  // A negative side counts as 0; cast directly, it would wrap to an enormous unsigned number.
  const auto w = static_cast<std::uint64_t>(std::max(width, 0LL));
  const auto h = static_cast<std::uint64_t>(std::max(height, 0LL));
  const std::uint64_t pixels = w * h * static_cast<std::uint64_t>(bands(mode));
  switch (format_or_fail(path)) {
    case detail::Format::tiff:
      // Strip offsets and counts (8 bytes each in big TIFF), a row or more per strip, and
      // the tags with a profile.
      return pixels + 16 * h + 65536;
    // For 1000 x 1000 RGB: 3,000,000 + 1,000 filter bytes + 183 * 5 + 12,000 + 65,536 = 3,079,451
    // bytes.
    case detail::Format::png:
      // A filter byte per row; stored deflate blocks add 5 bytes per 16 KB; chunks and a
      // profile.
      return pixels + h + (pixels + h) / 16384 * 5 + 12 * h + 65536;
    case detail::Format::jpeg:
      return pixels / 3 + 65536;
    case detail::Format::gif:
      // Uses w * h rather than `pixels`, since a GIF pixel is one palette index however many bands
      // the mode has.
      return w * h + 65536;
  }
  return pixels;
}

std::optional<std::uint64_t> free_disk_bytes(const std::filesystem::path& path) {
  // A missing folder is made when the file is saved, on the disk of the nearest folder
  // above it that exists.
  std::error_code error;
  // Made absolute first, so that a bare file name has a parent folder to ask about. The loop then
  // climbs until a folder exists or only the root, which has no relative part, is left.
  std::filesystem::path folder = std::filesystem::absolute(path, error).parent_path();
  while (!std::filesystem::exists(folder, error) && folder.has_relative_path()) folder = folder.parent_path();
  const std::filesystem::space_info space = std::filesystem::space(folder, error);
  // space() resets `error`, so this tests that call alone and not the earlier lookups. The library
  // marks an unknown figure with -1 cast to unsigned.
  if (error || space.available == static_cast<std::uintmax_t>(-1)) return std::nullopt;
  return space.available;
}

std::string disk_room_problem(const std::filesystem::path& path, std::uint64_t needed, std::uint64_t free) {
  if (needed <= free) return {};
  const auto [needed_text, free_text] = byte_sizes_text(needed, free);
  return "Not enough room on the disk for " + detail::display_name(path) + ": it needs " + needed_text + " and " +
         free_text + " are free";
}

namespace {

// Small files (a test print, a pattern) in megabytes, so the figure is not 0.00.
bool in_megabytes(std::uint64_t bytes) { return static_cast<double>(bytes) / 1e9 < 0.01; }

std::string size_text(std::uint64_t bytes, bool megabytes) {
  char text[40];
  // Units are decimal: 9,999,999 bytes read "10.00 MB", while 10,000,000 are no longer below the
  // threshold and read "0.01 GB".
  std::snprintf(text, sizeof text, megabytes ? "%.2f MB" : "%.2f GB",
                static_cast<double>(bytes) / (megabytes ? 1e6 : 1e9));
  return text;
}

}  // namespace

std::string byte_size_text(std::uint64_t bytes) { return size_text(bytes, in_megabytes(bytes)); }

std::pair<std::string, std::string> byte_sizes_text(std::uint64_t a, std::uint64_t b) {
  // The smaller count decides for both, so 1,740,000,000 needed with 0 free reads "1740.00 MB" and
  // "0.00 MB".
  const bool megabytes = in_megabytes(std::min(a, b));
  return {size_text(a, megabytes), size_text(b, megabytes)};
}

}  // namespace imaging
