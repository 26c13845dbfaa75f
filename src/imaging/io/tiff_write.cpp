// SPDX-License-Identifier: GPL-3.0-or-later
// TIFF writing with libtiff: uncompressed strips (the most widely readable form, and the
// fastest to write), the resolution in dots per inch.
//
// libtiff keeps XResolution and YResolution as floats and writes the float's exact value
// (228.6 becomes 7490765/32768). So that a density stays the decimal the user entered,
// the two rationals are rewritten in the finished file with the simplest fraction equal
// to the double (228.6 → 1143/5). That needs only the first directory's entries, parsed
// below for classic and big TIFF.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "imaging/io/codec_detail.h"
#include "imaging/io/temp_file.h"
#include "imaging/io/tiff_detail.h"

namespace imaging::detail {

namespace {

struct Rational {
  std::uint32_t numerator = 0;
  std::uint32_t denominator = 1;
};

// The first continued-fraction convergent whose quotient is the double itself; the last
// one that fits 32 bits when none is.
Rational simplest_rational(double value) {
  std::uint64_t p0 = 0, q0 = 1, p1 = 1, q1 = 0;  // convergents h(n−2)/k(n−2), h(n−1)/k(n−1)
  double rest = value;
  Rational best{static_cast<std::uint32_t>(std::min(std::round(value), 4294967295.0)), 1};
  for (int i = 0; i < 64; ++i) {
    const double whole = std::floor(rest);
    if (whole > 4294967295.0) break;
    const auto a = static_cast<std::uint64_t>(whole);
    const std::uint64_t p2 = a * p1 + p0, q2 = a * q1 + q0;
    if (p2 > 0xffffffffu || q2 > 0xffffffffu) break;
    best = {static_cast<std::uint32_t>(p2), static_cast<std::uint32_t>(q2)};
    if (static_cast<double>(p2) / static_cast<double>(q2) == value || rest == whole) break;
    p0 = p1, q0 = q1, p1 = p2, q1 = q2;
    rest = 1.0 / (rest - whole);
  }
  return best;
}

class FileBytes {
 public:
  FileBytes(int fd, bool big_endian) : m_fd(fd), m_big(big_endian) {}
  bool read(std::uint64_t offset, void* data, std::size_t size) const {
    return ::pread(m_fd, data, size, static_cast<off_t>(offset)) == static_cast<ssize_t>(size);
  }
  std::uint64_t number(std::uint64_t offset, int size) const {
    std::uint8_t b[8] = {};
    if (!read(offset, b, static_cast<std::size_t>(size))) return 0;
    std::uint64_t v = 0;
    for (int i = 0; i < size; ++i) v |= std::uint64_t{b[m_big ? size - 1 - i : i]} << (8 * i);
    return v;
  }
  bool put32(std::uint64_t offset, std::uint32_t v) const {
    std::uint8_t b[4];
    for (int i = 0; i < 4; ++i) b[m_big ? 3 - i : i] = static_cast<std::uint8_t>(v >> (8 * i));
    return ::pwrite(m_fd, b, 4, static_cast<off_t>(offset)) == 4;
  }

 private:
  int m_fd;
  bool m_big;
};

// Rewrites the XResolution and YResolution rationals of the first directory. Returns false
// when the file cannot be patched (a read or write failed).
bool patch_resolution(int fd, Rational x, Rational y) {
  char order[2];
  if (::pread(fd, order, 2, 0) != 2) return false;
  const FileBytes file(fd, order[0] == 'M');
  const bool big_tiff = file.number(2, 2) == 43;
  const std::uint64_t directory = big_tiff ? file.number(8, 8) : file.number(4, 4);
  const std::uint64_t count = big_tiff ? file.number(directory, 8) : file.number(directory, 2);
  const std::uint64_t first = directory + (big_tiff ? 8 : 2);
  const int entry_size = big_tiff ? 20 : 12;
  for (std::uint64_t i = 0; i < count; ++i) {
    const std::uint64_t entry = first + i * static_cast<std::uint64_t>(entry_size);
    const auto tag = file.number(entry, 2);
    if (tag != TIFFTAG_XRESOLUTION && tag != TIFFTAG_YRESOLUTION) continue;
    if (file.number(entry + 2, 2) != TIFF_RATIONAL || file.number(entry + 4, big_tiff ? 8 : 4) != 1) return false;
    // A rational's 8 bytes sit inside a big-TIFF entry, elsewhere in a classic one.
    const std::uint64_t value = big_tiff ? entry + 12 : file.number(entry + 8, 4);
    const Rational r = tag == TIFFTAG_XRESOLUTION ? x : y;
    if (!file.put32(value, r.numerator) || !file.put32(value + 4, r.denominator)) return false;
  }
  return true;
}

}  // namespace

void write_tiff(TempFile& out, const Image& image, const std::optional<Resolution>& resolution) {
  // Classic TIFF addresses 4 GB; bigger prints need big TIFF.
  const bool big = image.byte_size() > (std::uint64_t{1} << 32) - (std::uint64_t{1} << 24);
  TiffHandle handle(::dup(out.fd()), out.destination(), big ? "w8" : "w");
  TIFF* tiff = handle.get();
  const auto fail = [&] {
    if (handle.error_number() != 0) out.fail_errno(handle.error_number());
    fail_write(out.destination(), handle.message().empty() ? "libtiff failed" : handle.message());
  };
  if (!tiff) fail();
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(image.width()));
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(image.height()));
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, image.bands());
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, image.mode() == Mode::L ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB);
  if (image.mode() == Mode::RGBA) {
    const std::uint16_t extra[1] = {EXTRASAMPLE_UNASSALPHA};
    TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, extra);
  }
  TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
  TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
  // Strips of about 256 KB.
  const auto rows_per_strip = static_cast<std::uint32_t>(
      std::clamp<std::size_t>((std::size_t{1} << 18) / image.stride(), 1, static_cast<std::size_t>(image.height())));
  TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, rows_per_strip);
  if (resolution) {
    if (resolution->x_dpi > 4e9 || resolution->y_dpi > 4e9 || resolution->x_dpi < 1e-6 || resolution->y_dpi < 1e-6)
      fail_write(out.destination(), "resolution out of the range a TIFF file can hold");
    TIFFSetField(tiff, TIFFTAG_XRESOLUTION, resolution->x_dpi);
    TIFFSetField(tiff, TIFFTAG_YRESOLUTION, resolution->y_dpi);
    TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
  }
  for (std::uint32_t y = 0, strip = 0; y < static_cast<std::uint32_t>(image.height()); y += rows_per_strip, ++strip) {
    const std::uint32_t rows = std::min(rows_per_strip, static_cast<std::uint32_t>(image.height()) - y);
    const auto size = static_cast<tmsize_t>(image.stride() * rows);
    if (TIFFWriteEncodedStrip(tiff, strip, const_cast<std::uint8_t*>(image.row(static_cast<int>(y))), size) != size)
      fail();
  }
  if (!handle.close()) fail();
  if (resolution && !patch_resolution(out.fd(), simplest_rational(resolution->x_dpi), simplest_rational(resolution->y_dpi)))
    out.fail_errno(errno ? errno : EIO);
}

}  // namespace imaging::detail
