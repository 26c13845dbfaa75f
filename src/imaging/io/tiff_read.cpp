// SPDX-License-Identifier: GPL-3.0-or-later
// TIFF reading with libtiff. One rule for every layout: the stored samples are decoded here,
// chunk by chunk (strips or tiles, each plane of a separate-planes file on its own) with
// libtiff's encoded-strip and encoded-tile reads, put together a band of rows at a time
// and converted to L, RGB or RGBA, so one picture reads the same whatever the layout:
// 16-bit samples give their high byte, 1-, 2- and 4-bit samples are spread over 0 … 255,
// CMYK inks become RGB (through the file's CMYK profile when it has one, cmyk_import.h),
// unassociated alpha is kept as stored and associated alpha divided out. Pixels are read in
// the order they are stored; the Orientation tag is not applied (as JPEG's EXIF
// orientation is not). Only colour spaces this file does not convert (YCbCr outside JPEG,
// CIE Lab, LogLuv) go through libtiff's RGBA interface, asked for the stored order too.
//
// A damaged file is refused, whatever its layout: every error libtiff or its codecs report
// while decoding ends the read. Before anything is allocated each chunk is checked against
// the bytes the file holds for it (no compression packs more than a known number of bytes
// into one), so a few hundred bytes cannot claim gigabytes.
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "imaging/errors.h"
#include "imaging/io/cmyk_import.h"
#include "imaging/io/codec_detail.h"
#include "imaging/io/image_rows_detail.h"
#include "imaging/io/tiff_detail.h"

namespace imaging::detail {

namespace {

enum class Alpha { none, straight, premultiplied };

// How the first image of a file is stored and what it becomes.
struct TiffLayout {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  Mode mode = Mode::RGB;
  bool own = false;  // decoded here; otherwise through libtiff's RGBA interface
  std::string refused;  // why the layout cannot be read at all, empty when it can
  std::uint16_t photometric = PHOTOMETRIC_MINISBLACK;
  std::uint16_t compression = COMPRESSION_NONE;
  std::uint16_t bits = 8;
  std::uint16_t samples = 1;  // per pixel, extra samples included
  int colours = 0;            // colour samples per pixel: 1 grey or palette, 3 RGB, 4 CMYK
  int used = 0;               // samples read: the colours and the alpha after them
  bool separate = false;      // one plane per sample
  bool tiled = false;
  std::uint32_t chunk_width = 0;  // a tile's width, or the image width for strips
  std::uint32_t chunk_rows = 0;   // a tile's height, or the rows of a strip
  Alpha alpha = Alpha::none;
  std::optional<Resolution> resolution;
  std::optional<IccProfile> profile;
  CmykColour cmyk;  // separated CMYK read here: the profile its inks are converted through

  int sample_bytes() const { return bits == 16 ? 2 : 1; }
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

int colours_of(std::uint16_t photometric) {
  switch (photometric) {
    case PHOTOMETRIC_MINISBLACK:
    case PHOTOMETRIC_MINISWHITE:
    case PHOTOMETRIC_PALETTE: return 1;
    case PHOTOMETRIC_RGB: return 3;
    case PHOTOMETRIC_SEPARATED: return 4;
    default: return 0;  // converted by libtiff, if at all
  }
}

TiffLayout layout_of(TIFF* tiff) {
  TiffLayout layout;
  TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &layout.width);
  TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &layout.height);
  std::uint16_t planar = PLANARCONFIG_CONTIG, format = SAMPLEFORMAT_UINT, inks = INKSET_CMYK;
  TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &layout.bits);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &layout.samples);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLEFORMAT, &format);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &layout.compression);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_INKSET, &inks);
  if (!TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &layout.photometric))
    layout.photometric = layout.samples >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK;
  layout.separate = planar == PLANARCONFIG_SEPARATE && layout.samples > 1;
  // JPEG-compressed YCbCr in one plane: the codec delivers RGB.
  if (layout.compression == COMPRESSION_JPEG && layout.photometric == PHOTOMETRIC_YCBCR && !layout.separate) {
    TIFFSetField(tiff, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    layout.photometric = PHOTOMETRIC_RGB;
  }
  layout.alpha = alpha_of(tiff);
  layout.resolution = resolution_of(tiff);
  layout.tiled = TIFFIsTiled(tiff) != 0;
  if (layout.tiled) {
    TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &layout.chunk_width);
    TIFFGetField(tiff, TIFFTAG_TILELENGTH, &layout.chunk_rows);
  } else {
    layout.chunk_width = layout.width;
    layout.chunk_rows = layout.height;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &layout.chunk_rows);
    layout.chunk_rows = std::clamp<std::uint32_t>(layout.chunk_rows, 1, std::max<std::uint32_t>(layout.height, 1));
  }

  const int colours = colours_of(layout.photometric);
  const bool grey = layout.photometric == PHOTOMETRIC_MINISBLACK || layout.photometric == PHOTOMETRIC_MINISWHITE;
  const bool has_alpha = layout.alpha != Alpha::none && layout.samples > (colours > 0 ? colours : 3);
  if (!has_alpha) layout.alpha = Alpha::none;
  layout.mode = has_alpha ? Mode::RGBA : grey ? Mode::L : Mode::RGB;
  if (format != SAMPLEFORMAT_UINT && format != SAMPLEFORMAT_VOID)
    layout.refused = format == SAMPLEFORMAT_INT ? "signed samples" : "floating-point samples";
  const bool bits_read_here = layout.bits == 1 || layout.bits == 2 || layout.bits == 4 || layout.bits == 8 ||
                              (layout.bits == 16 && layout.photometric != PHOTOMETRIC_PALETTE);
  layout.own = layout.refused.empty() && colours > 0 && layout.samples >= colours && bits_read_here &&
               (layout.photometric != PHOTOMETRIC_SEPARATED || (inks == INKSET_CMYK && layout.bits >= 8));
  layout.colours = colours;
  layout.used = colours + (has_alpha ? 1 : 0);
  std::uint32_t icc_length = 0;
  void* icc = nullptr;
  if (TIFFGetField(tiff, TIFFTAG_ICCPROFILE, &icc_length, &icc)) {
    const auto* bytes = static_cast<const std::uint8_t*>(icc);
    if (layout.own && layout.photometric == PHOTOMETRIC_SEPARATED) {
      layout.cmyk = cmyk_colour(bytes, icc_length);
      layout.profile = layout.cmyk.profile;
    } else {
      layout.profile = profile_read(bytes, icc_length, layout.mode);
    }
  }
  return layout;
}

// At most how many decoded bytes `stored` bytes of a chunk can give, for a chunk whose rows
// take `row_bytes`. Each compression has its bound: a run of PackBits gives at most 128
// bytes for 2, a Deflate block about 1032 for 1, an LZW code at most a string of 4096, a
// Zstandard block of 128 KB repeating one byte costs 4 bytes, an LZMA match of 273 bytes
// about an eighth of a bit, and a JPEG scan takes at least a bit per 8 × 8 block; the fax
// codes take at least a bit per row. Formats whose coding sets no such floor (WebP, LERC,
// JBIG) get a bound no real file comes near.
std::uint64_t most_decoded(std::uint16_t compression, std::uint64_t stored, std::uint64_t row_bytes) {
  std::uint64_t per_byte = 1 << 17;
  switch (compression) {
    case COMPRESSION_NONE: per_byte = 1; break;
    case COMPRESSION_PACKBITS: per_byte = 128; break;
    case COMPRESSION_THUNDERSCAN:
    case COMPRESSION_NEXT: per_byte = 32; break;
    case COMPRESSION_SGILOG:
    case COMPRESSION_SGILOG24: per_byte = 512; break;
    case COMPRESSION_DEFLATE:
    case COMPRESSION_ADOBE_DEFLATE: per_byte = 1100; break;
    case COMPRESSION_JPEG:
    case COMPRESSION_OJPEG: per_byte = 2048; break;
    case COMPRESSION_LZW: per_byte = 4096; break;
    case COMPRESSION_PIXARLOG: per_byte = 4400; break;
    case COMPRESSION_LZMA: per_byte = 8192; break;
    case COMPRESSION_ZSTD: per_byte = 32768; break;
    case COMPRESSION_CCITTRLE:
    case COMPRESSION_CCITTRLEW:
    case COMPRESSION_CCITTFAX3:
    case COMPRESSION_CCITTFAX4: return stored * 8 * row_bytes;
    default: break;
  }
  return stored * per_byte;
}

// One row of samples as the band holds them (layout.used per pixel, one byte each, or two
// for 16-bit files; palette indices as stored, other samples below 8 bits spread over
// 0 … 255) to the output mode.
class RowConverter {
 public:
  RowConverter(TIFF* tiff, const TiffLayout& layout) : m_layout(layout) {
    if (layout.photometric == PHOTOMETRIC_SEPARATED) {
      m_cmyk.emplace(layout.cmyk);
      m_inks.resize(static_cast<std::size_t>(layout.width) * 4);
      m_rgb.resize(static_cast<std::size_t>(layout.width) * 3);
    }
    if (layout.photometric != PHOTOMETRIC_PALETTE) return;
    std::uint16_t *r = nullptr, *g = nullptr, *b = nullptr;
    if (!TIFFGetField(tiff, TIFFTAG_COLORMAP, &r, &g, &b)) return;
    // Colour maps hold 16-bit values; a few old writers stored 8-bit ones.
    const int entries = 1 << layout.bits;
    bool eight_bit = true;
    for (int i = 0; i < entries; ++i) eight_bit = eight_bit && r[i] < 256 && g[i] < 256 && b[i] < 256;
    for (int i = 0; i < entries; ++i) {
      m_palette[i * 3] = static_cast<std::uint8_t>(eight_bit ? r[i] : r[i] >> 8);
      m_palette[i * 3 + 1] = static_cast<std::uint8_t>(eight_bit ? g[i] : g[i] >> 8);
      m_palette[i * 3 + 2] = static_cast<std::uint8_t>(eight_bit ? b[i] : b[i] >> 8);
    }
  }

  /// True when a stored row is already the output row.
  static bool identity(const TiffLayout& layout) {
    return layout.bits == 8 && layout.samples == bands(layout.mode) && layout.used == layout.samples &&
           layout.alpha != Alpha::premultiplied &&
           (layout.photometric == PHOTOMETRIC_MINISBLACK || layout.photometric == PHOTOMETRIC_RGB);
  }

  void convert(const std::uint8_t* in, std::uint8_t* out, std::uint32_t width) {
    const int n = m_layout.used;
    const int bands = imaging::bands(m_layout.mode);
    const bool wide = m_layout.bits == 16;
    const auto* in16 = reinterpret_cast<const std::uint16_t*>(in);
    const auto sample = [&](std::size_t i) -> int { return wide ? in16[i] >> 8 : in[i]; };
    if (m_cmyk) {
      // The inks of the whole row to RGB at once, through the file's profile when it has one.
      for (std::uint32_t x = 0; x < width; ++x)
        for (int c = 0; c < 4; ++c) m_inks[x * 4 + c] = static_cast<std::uint8_t>(sample(static_cast<std::size_t>(x) * n + c));
      m_cmyk->convert(m_inks.data(), m_rgb.data(), static_cast<int>(width));
    }
    for (std::uint32_t x = 0; x < width; ++x, out += bands) {
      const std::size_t at = static_cast<std::size_t>(x) * n;
      int rgb[3];
      switch (m_layout.photometric) {
        case PHOTOMETRIC_MINISWHITE: rgb[0] = rgb[1] = rgb[2] = 255 - sample(at); break;
        case PHOTOMETRIC_MINISBLACK: rgb[0] = rgb[1] = rgb[2] = sample(at); break;
        case PHOTOMETRIC_PALETTE:
          for (int c = 0; c < 3; ++c) rgb[c] = m_palette[in[at] * 3 + c];
          break;
        case PHOTOMETRIC_SEPARATED:
          for (int c = 0; c < 3; ++c) rgb[c] = m_rgb[x * 3 + c];
          break;
        default:
          for (int c = 0; c < 3; ++c) rgb[c] = sample(at + c);
          break;
      }
      if (m_layout.mode == Mode::L) {
        out[0] = static_cast<std::uint8_t>(rgb[0]);
        continue;
      }
      const int alpha = m_layout.alpha == Alpha::none ? 255 : sample(at + m_layout.colours);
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
  std::optional<CmykToRgb> m_cmyk;   // separated CMYK only
  std::vector<std::uint8_t> m_inks;  // a row's CMYK samples, 8 bits each
  std::vector<std::uint8_t> m_rgb;   // the same row in RGB
};

// Copies `pixels` pixels of one decoded chunk row into a band row: of the `in_samples`
// stored per pixel the first `take`, to samples `first` … of the band's `out_samples`.
void unpack_row(const std::uint8_t* in, const TiffLayout& layout, int in_samples, int take, std::uint32_t pixels,
                std::uint8_t* out, int out_samples, int first) {
  const int bits = layout.bits;
  if (bits == 8 || bits == 16) {
    const std::size_t size = static_cast<std::size_t>(bits / 8);
    if (in_samples == take && out_samples == take && first == 0) {
      std::memcpy(out, in, static_cast<std::size_t>(pixels) * take * size);
      return;
    }
    for (std::uint32_t x = 0; x < pixels; ++x)
      std::memcpy(out + (static_cast<std::size_t>(x) * out_samples + first) * size,
                  in + static_cast<std::size_t>(x) * in_samples * size, take * size);
    return;
  }
  // Samples of 1, 2 or 4 bits, the first in the high bits of a byte; rows start on a byte.
  const unsigned mask = (1u << bits) - 1;
  const bool index = layout.photometric == PHOTOMETRIC_PALETTE;
  for (std::uint32_t x = 0; x < pixels; ++x)
    for (int t = 0; t < take; ++t) {
      const std::size_t bit = (static_cast<std::size_t>(x) * in_samples + t) * bits;
      const unsigned v = (in[bit >> 3] >> (8 - bits - (bit & 7))) & mask;
      out[static_cast<std::size_t>(x) * out_samples + first + t] = static_cast<std::uint8_t>(index ? v : v * 255 / mask);
    }
}

class TiffReader {
 public:
  // "m": read through plain reads, never a map of the whole file, whose pages would stay
  // resident as the reader moves on: a print read band by band keeps only the band.
  explicit TiffReader(const std::filesystem::path& path)
      : m_path(path), m_handle(::dup(::fileno(open_input(path).get())), path, "rm") {
    if (!m_handle.get()) fail();
    m_layout = layout_of(m_handle.get());
    if (m_layout.width == 0 || m_layout.height == 0) fail_read(path, "the TIFF file has no image size");
  }

  ImageInfo info() const {
    return {static_cast<int>(m_layout.width), static_cast<int>(m_layout.height), m_layout.mode,
            m_layout.resolution, m_layout.profile, m_layout.cmyk.converted_from};
  }

  ImageFile read() {
    // Everything that can refuse the file does so before the image is allocated.
    check_decoded_size(m_path, m_layout.width, m_layout.height, bands(m_layout.mode));
    check_readable();
    Image image = Image::uninitialized(static_cast<int>(m_layout.width), static_cast<int>(m_layout.height), m_layout.mode);
    WholeImageTarget rows(image);
    decode(rows);
    return {std::move(image), m_layout.resolution, m_layout.profile, m_layout.cmyk.converted_from};
  }

  /// The rows in order into `target`, holding only a strip or a band of tiles beside it.
  ImageInfo read_rows(RowTarget& target) {
    check_readable();
    target.start(info());
    decode(target);
    return info();
  }

 private:
  // Everything that refuses the file before its pixels are decoded.
  void check_readable() {
    if (!m_layout.refused.empty()) fail_read(m_path, "unsupported TIFF layout (" + m_layout.refused + ")");
    TIFF* tiff = m_handle.get();
    if (!TIFFIsCODECConfigured(m_layout.compression))
      fail_read(m_path, "unsupported TIFF compression " + std::to_string(m_layout.compression));
    char message[1024] = {};
    if (!m_layout.own && !TIFFRGBAImageOK(tiff, message))
      fail_read(m_path, std::string("unsupported TIFF layout (") + message + ")");
    if (m_handle.strip_size_guessed()) fail_read(m_path, "corrupt TIFF data (the size stored for its strip is wrong)");
    check_stored_sizes();
    // Errors reported while the directory was read did not stop it; from here on any does.
    m_handle.clear_message();
  }

  void decode(RowTarget& target) {
    if (!m_layout.own)
      read_rgba(target);
    else if (!m_layout.tiled && !m_layout.separate)
      read_scanlines(target);
    else
      read_bands(target);
    if (!m_handle.message().empty()) fail();
  }

  // The converter of this file's rows; a CMYK profile LittleCMS cannot use refuses the file.
  RowConverter row_converter() const {
    try {
      return RowConverter(m_handle.get(), m_layout);
    } catch (const ImageError& error) {
      fail_read(m_path, std::string("its CMYK colour profile cannot be used (") + error.what() + ")");
    }
  }

  // The planes read: one holding every sample, or one per sample used.
  int planes() const { return m_layout.separate ? m_layout.used : 1; }
  std::uint32_t chunk_columns() const {
    return (m_layout.width + m_layout.chunk_width - 1) / m_layout.chunk_width;
  }
  // The strip or tile of `plane` that holds pixel (x, y).
  std::uint32_t chunk_at(std::uint32_t x, std::uint32_t y, int plane) const {
    const auto sample = static_cast<std::uint16_t>(plane);
    return m_layout.tiled ? TIFFComputeTile(m_handle.get(), x, y, 0, sample)
                          : TIFFComputeStrip(m_handle.get(), y, sample);
  }
  // Bytes of one decoded row of a chunk.
  std::uint64_t chunk_row_bytes() const {
    return m_layout.tiled ? TIFFTileRowSize64(m_handle.get()) : TIFFScanlineSize64(m_handle.get());
  }

  // Every chunk read must hold, in the bytes the file has for it, the pixels it claims.
  // Checked before anything is allocated: a file too short for its pixels is truncated.
  void check_stored_sizes() const {
    if (m_layout.chunk_width == 0 || m_layout.chunk_rows == 0) fail_read(m_path, "corrupt TIFF data (no strips or tiles)");
    TIFF* tiff = m_handle.get();
    std::error_code error;
    const std::uintmax_t file_bytes = std::filesystem::file_size(m_path, error);
    if (error) return;
    const std::uint64_t row_bytes = chunk_row_bytes();
    if (row_bytes == 0) fail();
    std::uint64_t largest = 0;
    for (int plane = 0; plane < planes(); ++plane)
      for (std::uint32_t y = 0; y < m_layout.height; y += m_layout.chunk_rows)
        for (std::uint32_t x = 0; x < m_layout.width; x += m_layout.chunk_width) {
          const std::uint32_t chunk = chunk_at(x, y, plane);
          if (chunk >= (m_layout.tiled ? TIFFNumberOfTiles(tiff) : TIFFNumberOfStrips(tiff))) fail_read(m_path, "corrupt TIFF data (a strip or tile is missing)");
          const std::uint64_t rows = m_layout.tiled ? m_layout.chunk_rows : std::min(m_layout.chunk_rows, m_layout.height - y);
          const std::uint64_t decoded = rows * row_bytes;
          const std::uint64_t offset = TIFFGetStrileOffset(tiff, chunk);
          const std::uint64_t stored = offset < file_bytes ? std::min<std::uint64_t>(TIFFGetStrileByteCount(tiff, chunk), file_bytes - offset) : 0;
          if (decoded > most_decoded(m_layout.compression, stored, row_bytes)) fail_read(m_path, "the file is truncated");
          largest = std::max(largest, decoded);
        }
    // The decoding buffers: a chunk, and a band of chunk rows across the image.
    const std::uint64_t band = static_cast<std::uint64_t>(m_layout.width) * m_layout.chunk_rows *
                               static_cast<std::uint64_t>(m_layout.used) * m_layout.sample_bytes();
    if (largest + band > decoded_size_limit())
      fail_read(m_path, "corrupt TIFF data (strips or tiles larger than this computer's memory allows)");
  }

  // One plane in strips: row by row, straight into the image when nothing is to convert.
  void read_scanlines(RowTarget& target) {
    TIFF* tiff = m_handle.get();
    RowConverter converter = row_converter();
    const bool identity = RowConverter::identity(m_layout);
    std::vector<std::uint8_t> stored(identity ? 0 : static_cast<std::size_t>(TIFFScanlineSize64(tiff)));
    std::vector<std::uint8_t> band_row(static_cast<std::size_t>(m_layout.width) * m_layout.used * m_layout.sample_bytes());
    for (std::uint32_t y = 0; y < m_layout.height; ++y) {
      std::uint8_t* out = target.row(static_cast<int>(y));
      if (TIFFReadScanline(tiff, identity ? out : stored.data(), y, 0) < 0) fail();
      if (!identity) {
        unpack_row(stored.data(), m_layout, m_layout.samples, m_layout.used, m_layout.width, band_row.data(),
                   m_layout.used, 0);
        converter.convert(band_row.data(), out, m_layout.width);
      }
      target.rows_done(static_cast<int>(y + 1));
    }
  }

  // Tiles, or strips of separate planes: a band of chunk rows is put together from every
  // chunk across it, then converted.
  void read_bands(RowTarget& target) {
    TIFF* tiff = m_handle.get();
    RowConverter converter = row_converter();
    const std::size_t row_bytes = static_cast<std::size_t>(chunk_row_bytes());
    const std::size_t chunk_size = row_bytes * m_layout.chunk_rows;
    std::vector<std::uint8_t> chunk(chunk_size);
    const std::size_t pixel_bytes = static_cast<std::size_t>(m_layout.used) * m_layout.sample_bytes();
    const std::size_t band_stride = static_cast<std::size_t>(m_layout.width) * pixel_bytes;
    std::vector<std::uint8_t> band(band_stride * m_layout.chunk_rows);
    const int in_samples = m_layout.separate ? 1 : m_layout.samples;
    const int take = m_layout.separate ? 1 : m_layout.used;
    for (std::uint32_t y = 0; y < m_layout.height; y += m_layout.chunk_rows) {
      const std::uint32_t rows = std::min(m_layout.chunk_rows, m_layout.height - y);
      for (int plane = 0; plane < planes(); ++plane)
        for (std::uint32_t x = 0; x < m_layout.width; x += m_layout.chunk_width) {
          const std::uint32_t index = chunk_at(x, y, plane);
          const tmsize_t wanted = static_cast<tmsize_t>(row_bytes * (m_layout.tiled ? m_layout.chunk_rows : rows));
          const tmsize_t got = m_layout.tiled ? TIFFReadEncodedTile(tiff, index, chunk.data(), wanted)
                                              : TIFFReadEncodedStrip(tiff, index, chunk.data(), wanted);
          if (got < wanted || !m_handle.message().empty()) fail();
          const std::uint32_t pixels = std::min(m_layout.chunk_width, m_layout.width - x);
          for (std::uint32_t r = 0; r < rows; ++r)
            unpack_row(chunk.data() + row_bytes * r, m_layout, in_samples, take, pixels,
                       band.data() + band_stride * r + x * pixel_bytes, m_layout.used, m_layout.separate ? plane : 0);
        }
      for (std::uint32_t r = 0; r < rows; ++r)
        converter.convert(band.data() + band_stride * r, target.row(static_cast<int>(y + r)), m_layout.width);
      target.rows_done(static_cast<int>(y + rows));
    }
  }

  // Colour spaces libtiff converts (YCbCr outside JPEG, CIE Lab, LogLuv): its RGBA
  // interface, asked for the stored order so that bands of rows are not turned over.
  void read_rgba(RowTarget& target) {
    TIFF* tiff = m_handle.get();
    char message[1024] = {};
    TIFFRGBAImage rgba{};
    if (!TIFFRGBAImageBegin(&rgba, tiff, 1, message))
      fail_read(m_path, std::string("unsupported TIFF layout (") + message + ")");
    rgba.req_orientation = rgba.orientation;
    // Ended however the loop is left, a stop asked between bands included.
    const std::unique_ptr<TIFFRGBAImage, void (*)(TIFFRGBAImage*)> end(&rgba, TIFFRGBAImageEnd);
    constexpr std::uint32_t band = 64;
    std::vector<std::uint32_t> raster(static_cast<std::size_t>(m_layout.width) * band);
    bool ok = true;
    for (std::uint32_t y = 0; ok && y < m_layout.height; y += band) {
      const std::uint32_t rows = std::min(band, m_layout.height - y);
      rgba.row_offset = static_cast<int>(y);
      rgba.col_offset = 0;
      ok = TIFFRGBAImageGet(&rgba, raster.data(), m_layout.width, rows) != 0 && m_handle.message().empty();
      for (std::uint32_t r = 0; ok && r < rows; ++r) {
        std::uint8_t* out = target.row(static_cast<int>(y + r));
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
      if (ok) target.rows_done(static_cast<int>(y + rows));
    }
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

ImageInfo read_tiff_rows(const std::filesystem::path& path, RowTarget& target) {
  return TiffReader(path).read_rows(target);
}

}  // namespace imaging::detail
