// SPDX-License-Identifier: GPL-3.0-or-later
// What can be known about an output file before it is made: whether its format holds an
// image of that size, how many bytes it will take, and whether the disk has room. A long
// job checks these first, so a print that cannot be written is refused before any work.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "imaging/image.h"

namespace imaging {

/// The largest width and height a file of this format holds: JPEG 65,500 (what libjpeg
/// writes), GIF 65,535, PNG and TIFF 2,147,483,647. Throws ImageIoError for an extension
/// that names no format.
long long max_file_side(const std::filesystem::path& path);

/// Throws ImageIoError "Cannot write print.jpg: the image is 143400 x 4040 pixels and a JPEG
/// file holds at most 65500 pixels in each direction; save it as TIFF or PNG" when the
/// format cannot hold a width × height image (a CMYK image is sent to TIFF alone).
void check_file_dimensions(const std::filesystem::path& path, long long width, long long height,
                           Mode mode = Mode::RGB);

/// True when the format holds pixels of `mode`: every format holds L, RGB and RGBA (JPEG
/// without the alpha); only TIFF and JPEG hold CMYK. Throws ImageIoError for an extension
/// that names no format.
bool file_holds_mode(const std::filesystem::path& path, Mode mode);

/// Throws ImageIoError "Cannot write print.png: a PNG file cannot hold CMYK pixels; save it
/// as TIFF or JPEG" when the format does not hold pixels of `mode`.
void check_file_mode(const std::filesystem::path& path, Mode mode);

/// Throws ImageIoError when `resolution` cannot be stored in the format of `path` (or the
/// extension names no format): "Cannot write view_0.jpg: a density of 1e+06 x 1000 dpi
/// cannot be stored in a JPEG file (it holds 1 to 65535 dpi)". Densities that are not
/// finite and positive are refused for every format; JPEG holds whole dots per inch 1 …
/// 65535, PNG whole pixels per metre 1 … 2,147,483,647 (about 0.013 … 54,500,000 dpi),
/// TIFF 0.000001 … 4,000,000,000 dpi; GIF stores none. Checked before the work of a long
/// job, and again by every write.
void check_file_resolution(const std::filesystem::path& path, const std::optional<Resolution>& resolution);

/// Bytes the file will take, for the room check and the job summary: uncompressed TIFF
/// exactly (pixels, strip tables and tags); PNG at most (the pixels and one filter byte per
/// row, with deflate's worst case); JPEG and GIF a rough figure (a third of the pixels; one
/// byte per pixel).
std::uint64_t file_size_estimate(const std::filesystem::path& path, long long width, long long height,
                                 Mode mode);

/// Bytes free for a file written to `path` (on the disk holding its folder, or the nearest
/// folder above it that exists); empty when the system does not tell.
std::optional<std::uint64_t> free_disk_bytes(const std::filesystem::path& path);

/// Empty when `needed` bytes fit into `free`; otherwise the message "Not enough room on
/// the disk for print.tif: it needs 1.74 GB and 0.52 GB are free" (both in one unit).
std::string disk_room_problem(const std::filesystem::path& path, std::uint64_t needed, std::uint64_t free);

/// A byte count in gigabytes with two decimals ("1.74 GB"); below 0.01 GB in megabytes
/// ("0.27 MB").
std::string byte_size_text(std::uint64_t bytes);

/// Two byte counts in one unit, the one byte_size_text chooses for the smaller: "10.24 MB"
/// and "6.21 MB", never "0.01 GB" beside "6.21 MB".
std::pair<std::string, std::string> byte_sizes_text(std::uint64_t a, std::uint64_t b);

}  // namespace imaging
