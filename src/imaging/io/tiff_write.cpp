// SPDX-License-Identifier: GPL-3.0-or-later
// TIFF writing with libtiff: uncompressed strips (the most widely readable form, and the
// fastest to write), big TIFF past 4 GB, the resolution in dots per inch, the colour
// profile when there is one, text records as "key: value" lines of the ImageDescription.
// CMYK goes as separated CMYK ink (0 no ink), as presses take it.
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
#include <memory>
#include <string>
#include <vector>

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

/// The TIFF encoder: rows are gathered into strips, each written as soon as it is full.
/// The layout (strips of about 256 KB, classic or big TIFF) follows from the image size
/// alone, so however the rows arrive the file is the same.
class TiffEncoder final : public RowEncoder {
 public:
  TiffEncoder(TempFile& out, int width, int height, Mode mode, const std::optional<Resolution>& resolution,
              const WriteOptions& options)
      : m_out(out),
        m_stride(static_cast<std::size_t>(width) * static_cast<std::size_t>(bands(mode))),
        m_height(static_cast<std::uint32_t>(height)),
        m_resolution(resolution),
        m_handle(::dup(out.fd()), out.destination(),
                 options.big_tiff || needs_big_tiff(m_stride, height) ? "w8" : "w") {
    TIFF* tiff = m_handle.get();
    if (!tiff) fail();
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(width));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, m_height);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, bands(mode));
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, photometric(mode));
    if (mode == Mode::CMYK) TIFFSetField(tiff, TIFFTAG_INKSET, INKSET_CMYK);
    if (mode == Mode::RGBA) {
      const std::uint16_t extra[1] = {EXTRASAMPLE_UNASSALPHA};
      TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, extra);
    }
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    // Strips of about 256 KB.
    m_rows_per_strip = static_cast<std::uint32_t>(
        std::clamp<std::size_t>((std::size_t{1} << 18) / m_stride, 1, static_cast<std::size_t>(height)));
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, m_rows_per_strip);
    if (resolution) {
      if (resolution->x_dpi > 4e9 || resolution->y_dpi > 4e9 || resolution->x_dpi < 1e-6 ||
          resolution->y_dpi < 1e-6)
        fail_write(out.destination(), "resolution out of the range a TIFF file can hold");
      TIFFSetField(tiff, TIFFTAG_XRESOLUTION, resolution->x_dpi);
      TIFFSetField(tiff, TIFFTAG_YRESOLUTION, resolution->y_dpi);
      TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    }
    if (const IccProfile* profile = profile_to_write(options, mode))
      TIFFSetField(tiff, TIFFTAG_ICCPROFILE, static_cast<std::uint32_t>(profile->bytes.size()),
                   profile->bytes.data());
    if (!options.text.empty()) {
      std::string description;
      for (const ImageText& record : options.text) description += (description.empty() ? "" : "\n") + text_line(record);
      TIFFSetField(tiff, TIFFTAG_IMAGEDESCRIPTION, description.c_str());
    }
  }

  void rows(const std::uint8_t* data, int count) override {
    auto left = static_cast<std::uint32_t>(count);
    while (left > 0) {
      const std::uint32_t strip_rows = std::min(m_rows_per_strip, m_height - m_next_row);
      // Whole strips are written straight from the caller's rows; the rest is gathered.
      if (m_gathered == 0 && left >= strip_rows) {
        write_strip(data, strip_rows);
        data += m_stride * strip_rows;
        left -= strip_rows;
        continue;
      }
      const std::uint32_t take = std::min(left, strip_rows - m_gathered);
      m_strip.resize(m_stride * strip_rows);
      std::memcpy(m_strip.data() + m_stride * m_gathered, data, m_stride * take);
      m_gathered += take;
      data += m_stride * take;
      left -= take;
      if (m_gathered == strip_rows) {
        write_strip(m_strip.data(), strip_rows);
        m_gathered = 0;
      }
    }
  }

  void finish() override {
    if (!m_handle.close()) fail();
    if (m_resolution && !patch_resolution(m_out.fd(), simplest_rational(m_resolution->x_dpi),
                                          simplest_rational(m_resolution->y_dpi)))
      m_out.fail_errno(errno ? errno : EIO);
  }

 private:
  static std::uint16_t photometric(Mode mode) {
    switch (mode) {
      case Mode::L: return PHOTOMETRIC_MINISBLACK;
      case Mode::RGB:
      case Mode::RGBA: return PHOTOMETRIC_RGB;
      case Mode::CMYK: return PHOTOMETRIC_SEPARATED;
    }
    return PHOTOMETRIC_RGB;
  }

  // Classic TIFF addresses 4 GB; bigger images need big TIFF.
  static bool needs_big_tiff(std::size_t stride, int height) {
    return stride * static_cast<std::uint64_t>(height) > (std::uint64_t{1} << 32) - (std::uint64_t{1} << 24);
  }

  void write_strip(const std::uint8_t* rows, std::uint32_t count) {
    const auto size = static_cast<tmsize_t>(m_stride * count);
    if (TIFFWriteEncodedStrip(m_handle.get(), m_next_row / m_rows_per_strip, const_cast<std::uint8_t*>(rows),
                              size) != size)
      fail();
    m_next_row += count;
  }

  [[noreturn]] void fail() const {
    if (m_handle.error_number() != 0) m_out.fail_errno(m_handle.error_number());
    fail_write(m_out.destination(), m_handle.message().empty() ? "libtiff failed" : m_handle.message());
  }

  TempFile& m_out;
  std::size_t m_stride;
  std::uint32_t m_height;
  std::optional<Resolution> m_resolution;
  TiffHandle m_handle;
  std::uint32_t m_rows_per_strip = 1;
  std::uint32_t m_next_row = 0;  // first row not yet written
  std::uint32_t m_gathered = 0;  // rows waiting in m_strip
  std::vector<std::uint8_t> m_strip;
};

}  // namespace

std::unique_ptr<RowEncoder> tiff_encoder(TempFile& out, int width, int height, Mode mode,
                                         const std::optional<Resolution>& resolution,
                                         const WriteOptions& options) {
  return std::make_unique<TiffEncoder>(out, width, height, mode, resolution, options);
}

}  // namespace imaging::detail
