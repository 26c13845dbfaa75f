// SPDX-License-Identifier: GPL-3.0-or-later
// TIFF reading with libtiff. The layouts that matter (8- and 16-bit grey, RGB, palette and
// CMYK in strips, with or without alpha) are read strip by strip and converted here; every
// other layout (1-, 2- and 4-bit samples, tiles, separate planes, YCbCr, Lab …) goes
// through libtiff's RGBA interface, a band of rows at a time.
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "imaging/io/codec_detail.h"
#include "imaging/io/tiff_detail.h"

namespace imaging::detail {

namespace {

enum class Alpha { none, straight, premultiplied };

// How the first image of a file is stored and what it becomes.
struct TiffLayout {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  Mode mode = Mode::RGB;
  bool direct = false;  // read strips and convert here; otherwise the RGBA interface
  std::uint16_t photometric = PHOTOMETRIC_MINISBLACK;
  std::uint16_t bits = 8;
  std::uint16_t samples = 1;  // per pixel, extra samples included
  Alpha alpha = Alpha::none;
  std::optional<Resolution> resolution;
  std::optional<IccProfile> profile;
};

Alpha alpha_of(TIFF* tiff) {
  std::uint16_t count = 0;
  std::uint16_t* kinds = nullptr;
  if (!TIFFGetField(tiff, TIFFTAG_EXTRASAMPLES, &count, &kinds) || count == 0) return Alpha::none;
  if (kinds[0] == EXTRASAMPLE_ASSOCALPHA) return Alpha::premultiplied;
  if (kinds[0] == EXTRASAMPLE_UNASSALPHA) return Alpha::straight;
  return Alpha::none;
}

std::optional<Resolution> resolution_of(TIFF* tiff) {
  float x = 0, y = 0;
  std::uint16_t unit = RESUNIT_INCH;
  if (!TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &x) || !TIFFGetField(tiff, TIFFTAG_YRESOLUTION, &y)) return {};
  TIFFGetFieldDefaulted(tiff, TIFFTAG_RESOLUTIONUNIT, &unit);
  if (!(x > 0) || !(y > 0) || unit == RESUNIT_NONE) return {};
  const double scale = unit == RESUNIT_CENTIMETER ? 2.54 : 1.0;
  return Resolution{tiff_density(x) * scale, tiff_density(y) * scale};
}

TiffLayout layout_of(TIFF* tiff) {
  TiffLayout layout;
  TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &layout.width);
  TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &layout.height);
  std::uint16_t planar = PLANARCONFIG_CONTIG, format = SAMPLEFORMAT_UINT, compression = COMPRESSION_NONE;
  std::uint16_t inks = INKSET_CMYK;
  TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &layout.bits);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &layout.samples);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLEFORMAT, &format);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_INKSET, &inks);
  if (!TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &layout.photometric))
    layout.photometric = layout.samples >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK;
  // JPEG-compressed YCbCr: let the codec deliver RGB.
  if (compression == COMPRESSION_JPEG && layout.photometric == PHOTOMETRIC_YCBCR) {
    TIFFSetField(tiff, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    layout.photometric = PHOTOMETRIC_RGB;
  }
  layout.alpha = alpha_of(tiff);
  layout.resolution = resolution_of(tiff);

  const bool grey = layout.photometric == PHOTOMETRIC_MINISBLACK || layout.photometric == PHOTOMETRIC_MINISWHITE;
  const int colours = grey ? 1 : layout.photometric == PHOTOMETRIC_SEPARATED ? 4
                           : layout.photometric == PHOTOMETRIC_RGB ? 3 : layout.photometric == PHOTOMETRIC_PALETTE ? 1 : 0;
  const bool has_alpha = layout.alpha != Alpha::none && layout.samples > colours;
  layout.mode = has_alpha ? Mode::RGBA : grey ? Mode::L : Mode::RGB;
  layout.direct = colours > 0 && layout.samples >= colours && format == SAMPLEFORMAT_UINT &&
                  (layout.bits == 8 || (layout.bits == 16 && layout.photometric != PHOTOMETRIC_PALETTE)) &&
                  (planar == PLANARCONFIG_CONTIG || layout.samples == 1) && !TIFFIsTiled(tiff) &&
                  (layout.photometric != PHOTOMETRIC_SEPARATED || inks == INKSET_CMYK);
  if (!has_alpha) layout.alpha = Alpha::none;
  std::uint32_t icc_length = 0;
  void* icc = nullptr;
  if (TIFFGetField(tiff, TIFFTAG_ICCPROFILE, &icc_length, &icc))
    layout.profile = profile_read(static_cast<const std::uint8_t*>(icc), icc_length, layout.mode);
  return layout;
}

// One row of stored samples to the output mode.
class RowConverter {
 public:
  RowConverter(TIFF* tiff, const TiffLayout& layout) : m_layout(layout) {
    if (layout.photometric == PHOTOMETRIC_PALETTE) {
      std::uint16_t *r = nullptr, *g = nullptr, *b = nullptr;
      TIFFGetField(tiff, TIFFTAG_COLORMAP, &r, &g, &b);
      // Colour maps hold 16-bit values; a few old writers stored 8-bit ones.
      bool eight_bit = true;
      for (int i = 0; i < 256; ++i) eight_bit = eight_bit && r[i] < 256 && g[i] < 256 && b[i] < 256;
      for (int i = 0; i < 256; ++i) {
        m_palette[i * 3] = static_cast<std::uint8_t>(eight_bit ? r[i] : r[i] >> 8);
        m_palette[i * 3 + 1] = static_cast<std::uint8_t>(eight_bit ? g[i] : g[i] >> 8);
        m_palette[i * 3 + 2] = static_cast<std::uint8_t>(eight_bit ? b[i] : b[i] >> 8);
      }
    }
  }

  void convert(const std::uint8_t* in, std::uint8_t* out, std::uint32_t width) const {
    const int n = m_layout.samples;
    const int bands = imaging::bands(m_layout.mode);
    if (m_layout.bits == 8 && n == bands && m_layout.alpha != Alpha::premultiplied &&
        (m_layout.photometric == PHOTOMETRIC_MINISBLACK || m_layout.photometric == PHOTOMETRIC_RGB)) {
      std::memcpy(out, in, static_cast<std::size_t>(width) * n);
      return;
    }
    const bool wide = m_layout.bits == 16;
    const auto* in16 = reinterpret_cast<const std::uint16_t*>(in);
    const auto sample = [&](std::size_t i) -> int { return wide ? in16[i] >> 8 : in[i]; };
    for (std::uint32_t x = 0; x < width; ++x, out += bands) {
      const std::size_t at = static_cast<std::size_t>(x) * n;
      int rgb[3];
      int colours = 3;
      switch (m_layout.photometric) {
        case PHOTOMETRIC_MINISWHITE: rgb[0] = 255 - sample(at); colours = 1; break;
        case PHOTOMETRIC_MINISBLACK: rgb[0] = sample(at); colours = 1; break;
        case PHOTOMETRIC_PALETTE:
          for (int c = 0; c < 3; ++c) rgb[c] = m_palette[in[at] * 3 + c];
          break;
        case PHOTOMETRIC_SEPARATED: {
          const int paper_k = 255 - sample(at + 3);
          for (int c = 0; c < 3; ++c) rgb[c] = ((255 - sample(at + c)) * paper_k + 127) / 255;
          break;
        }
        default:
          for (int c = 0; c < 3; ++c) rgb[c] = sample(at + c);
          break;
      }
      const int first_extra = m_layout.photometric == PHOTOMETRIC_SEPARATED ? 4 : colours == 1 ? 1 : 3;
      if (colours == 1) rgb[1] = rgb[2] = rgb[0];
      if (m_layout.mode == Mode::L) {
        out[0] = static_cast<std::uint8_t>(rgb[0]);
        continue;
      }
      const int alpha = m_layout.alpha == Alpha::none ? 255 : sample(at + first_extra);
      for (int c = 0; c < 3; ++c) {
        int v = rgb[c];
        if (m_layout.alpha == Alpha::premultiplied) v = alpha == 0 ? 0 : std::min(255, (v * 255 + alpha / 2) / alpha);
        out[c] = static_cast<std::uint8_t>(v);
      }
      if (bands == 4) out[3] = static_cast<std::uint8_t>(alpha);
    }
  }

 private:
  const TiffLayout& m_layout;
  std::uint8_t m_palette[256 * 3] = {};
};

class TiffReader {
 public:
  explicit TiffReader(const std::filesystem::path& path)
      : m_path(path), m_handle(::dup(::fileno(open_input(path).get())), path, "r") {
    if (!m_handle.get()) fail();
    m_layout = layout_of(m_handle.get());
    if (m_layout.width == 0 || m_layout.height == 0) fail_read(path, "the TIFF file has no image size");
  }

  ImageInfo info() const {
    return {static_cast<int>(m_layout.width), static_cast<int>(m_layout.height), m_layout.mode,
            m_layout.resolution, m_layout.profile};
  }

  ImageFile read() {
    check_decoded_size(m_path, m_layout.width, m_layout.height, bands(m_layout.mode));
    check_stored_size();
    Image image = Image::uninitialized(static_cast<int>(m_layout.width), static_cast<int>(m_layout.height), m_layout.mode);
    if (m_layout.direct)
      read_strips(image);
    else
      read_rgba(image);
    return {std::move(image), m_layout.resolution, m_layout.profile};
  }

 private:
  // Pixels can be packed only so far: stored as they are, or at most about 64 (PackBits),
  // 1032 (Deflate) or 3640 (LZW) bytes to one byte of file. A file too short for the pixels
  // it claims is truncated: refused before memory is set aside for an image a few hundred
  // bytes claim. Other compressions have no such bound and are checked as they are read.
  void check_stored_size() const {
    TIFF* tiff = m_handle.get();
    std::uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
    if (!TIFFIsCODECConfigured(compression))
      fail_read(m_path, "unsupported TIFF compression " + std::to_string(compression));
    std::uint64_t most_per_byte = 0;
    switch (compression) {
      case COMPRESSION_NONE: most_per_byte = 1; break;
      case COMPRESSION_PACKBITS: most_per_byte = 128; break;
      case COMPRESSION_DEFLATE:
      case COMPRESSION_ADOBE_DEFLATE: most_per_byte = 1100; break;
      case COMPRESSION_LZW: most_per_byte = 4096; break;
      default: return;
    }
    std::error_code error;
    const std::uintmax_t bytes = std::filesystem::file_size(m_path, error);
    if (error) return;
    const std::uint64_t row_bytes = TIFFScanlineSize64(tiff);
    if (row_bytes / most_per_byte > bytes / m_layout.height) fail_read(m_path, "the file is truncated");
  }

  void read_strips(Image& image) {
    TIFF* tiff = m_handle.get();
    std::uint32_t rows_per_strip = m_layout.height;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &rows_per_strip);
    rows_per_strip = std::clamp<std::uint32_t>(rows_per_strip, 1, m_layout.height);
    const tmsize_t row_size = TIFFScanlineSize(tiff);
    if (row_size <= 0) fail();
    std::vector<std::uint8_t> strip(static_cast<std::size_t>(row_size) * rows_per_strip);
    const RowConverter converter(tiff, m_layout);
    for (std::uint32_t y = 0; y < m_layout.height; y += rows_per_strip) {
      const std::uint32_t rows = std::min(rows_per_strip, m_layout.height - y);
      const tmsize_t wanted = row_size * rows;
      if (TIFFReadEncodedStrip(tiff, TIFFComputeStrip(tiff, y, 0), strip.data(), wanted) < wanted) fail();
      for (std::uint32_t r = 0; r < rows; ++r)
        converter.convert(strip.data() + row_size * r, image.row(static_cast<int>(y + r)), m_layout.width);
    }
  }

  void read_rgba(Image& image) {
    TIFF* tiff = m_handle.get();
    char message[1024] = {};
    if (!TIFFRGBAImageOK(tiff, message)) fail_read(m_path, std::string("unsupported TIFF layout (") + message + ")");
    TIFFRGBAImage rgba{};
    if (!TIFFRGBAImageBegin(&rgba, tiff, 0, message)) fail_read(m_path, std::string("unsupported TIFF layout (") + message + ")");
    rgba.req_orientation = ORIENTATION_TOPLEFT;
    constexpr std::uint32_t band = 64;
    std::vector<std::uint32_t> raster(static_cast<std::size_t>(m_layout.width) * band);
    bool ok = true;
    for (std::uint32_t y = 0; ok && y < m_layout.height; y += band) {
      const std::uint32_t rows = std::min(band, m_layout.height - y);
      rgba.row_offset = static_cast<int>(y);
      rgba.col_offset = 0;
      ok = TIFFRGBAImageGet(&rgba, raster.data(), m_layout.width, rows) != 0;
      for (std::uint32_t r = 0; ok && r < rows; ++r) {
        std::uint8_t* out = image.row(static_cast<int>(y + r));
        const std::uint32_t* in = raster.data() + static_cast<std::size_t>(r) * m_layout.width;
        for (std::uint32_t x = 0; x < m_layout.width; ++x) {
          const std::uint32_t p = in[x];
          if (m_layout.mode == Mode::L) {
            *out++ = static_cast<std::uint8_t>(TIFFGetR(p));
            continue;
          }
          // The RGBA interface delivers premultiplied colour when there is alpha.
          const std::uint32_t a = m_layout.mode == Mode::RGBA ? TIFFGetA(p) : 255;
          for (const std::uint32_t v : {TIFFGetR(p), TIFFGetG(p), TIFFGetB(p)})
            *out++ = static_cast<std::uint8_t>(a == 255 ? v : a == 0 ? 0 : std::min<std::uint32_t>(255, (v * 255 + a / 2) / a));
          if (m_layout.mode == Mode::RGBA) *out++ = static_cast<std::uint8_t>(a);
        }
      }
    }
    TIFFRGBAImageEnd(&rgba);
    if (!ok) fail();
  }

  [[noreturn]] void fail() const {
    const std::string& message = m_handle.message();
    if (message.find("Not a TIFF") != std::string::npos || message.find("Cannot read TIFF header") != std::string::npos)
      fail_read(m_path, "not a TIFF file");
    // libtiff words running out of data in several ways.
    if (message.find("Read error") != std::string::npos || message.find("Seek error") != std::string::npos ||
        message.find("Can not read") != std::string::npos || message.find("past end") != std::string::npos ||
        message.find("Unexpected end") != std::string::npos)
      fail_read(m_path, "the file is truncated");
    fail_read(m_path, "corrupt TIFF data (" + (message.empty() ? std::string("unreadable") : message) + ")");
  }

  std::filesystem::path m_path;
  TiffHandle m_handle;
  TiffLayout m_layout;
};

}  // namespace

ImageInfo read_tiff_info(const std::filesystem::path& path) { return TiffReader(path).info(); }

ImageFile read_tiff(const std::filesystem::path& path) { return TiffReader(path).read(); }

}  // namespace imaging::detail
