// SPDX-License-Identifier: GPL-3.0-or-later
// TIFF specifics: the stored layouts a scanner or another program may produce read into L,
// RGB or RGBA, and densities are stored as the simplest exact rationals.
#include <tiffio.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <vector>

#include "imaging/io/codec.h"
#include "support/stored_tiff.h"
#include "support/temp_dir.h"
#include "support/test_images.h"

using namespace imaging;
using test_support::image_of;
using test_support::StoredTiff;
using test_support::write_stored_tiff;
using test_support::TempDir;

namespace {

// Fields of a TIFF written sample by sample with libtiff; `fields` sets anything beyond
// the size, bits, samples and photometric.
struct RawTiff {
  // The defaults describe a single 8-bit grey pixel, black at zero. They are placeholders, as
  // raw_tiff() sets the size, bits, samples and photometric anew for its callers.
  std::uint32_t width = 1;
  std::uint32_t height = 1;
  std::uint16_t bits = 8;
  std::uint16_t samples = 1;
  std::uint16_t photometric = PHOTOMETRIC_MINISBLACK;
  // May be empty. When set, it runs once the common tags are in place and before the pixel data is
  // written.
  std::function<void(TIFF*)> fields;
  std::vector<std::uint8_t> data;  // rows as stored (contiguous); tiles when `tiled`
  bool tiled = false;
};

// Writes the whole picture with one libtiff call, so `data` must hold exactly one strip or one
// tile. The function returns void because the ASSERT macros of GoogleTest need that; a failed one
// leaves this helper but does not stop the test that called it.
void write_raw_tiff(const std::filesystem::path& path, const RawTiff& raw) {
  TIFF* tiff = TIFFOpen(path.c_str(), "w");
  ASSERT_NE(tiff, nullptr);
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, raw.width);
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, raw.height);
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, raw.bits);
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, raw.samples);
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, raw.photometric);
  TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  // The order matters: libtiff sizes a colour map by the bits per sample and checks the count of
  // extra samples against the samples per pixel, so both must be set first. Tags that shape the
  // layout must also be in place before the first strip or tile goes out.
  if (raw.fields) raw.fields(tiff);
  if (raw.tiled) {
    // The cast is there because libtiff takes a non-const buffer. The call returns the number of
    // bytes written, or -1 on failure, hence the test for more than 0.
    ASSERT_GT(TIFFWriteEncodedTile(tiff, 0, const_cast<std::uint8_t*>(raw.data.data()), static_cast<tmsize_t>(raw.data.size())), 0);
  } else {
    // A strip as tall as the image makes strip 0 the only one, so the single write below covers
    // every row.
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, raw.height);
    ASSERT_GT(TIFFWriteEncodedStrip(tiff, 0, const_cast<std::uint8_t*>(raw.data.data()), static_cast<tmsize_t>(raw.data.size())), 0);
  }
  TIFFClose(tiff);
}

// Builds the description for a picture in strips; `tiled` stays false, and a caller that wants a
// tile sets it afterwards together with the tile size tags.
RawTiff raw_tiff(std::uint32_t width, std::uint32_t height, std::uint16_t bits, std::uint16_t samples,
                 std::uint16_t photometric, std::vector<std::uint8_t> data, std::function<void(TIFF*)> fields = {}) {
  RawTiff raw;
  raw.width = width;
  raw.height = height;
  raw.bits = bits;
  raw.samples = samples;
  raw.photometric = photometric;
  raw.data = std::move(data);
  raw.fields = std::move(fields);
  return raw;
}

// Lays 16-bit samples out in the byte order of the machine, which is what libtiff expects in a
// write buffer: on a little-endian host 0x1234 becomes 34 12.
std::vector<std::uint8_t> bytes_of(const std::vector<std::uint16_t>& samples) {
  std::vector<std::uint8_t> out(samples.size() * 2);
  std::memcpy(out.data(), samples.data(), out.size());
  return out;
}

}  // namespace

TEST(Tiff, DensityIsStoredAsTheSimplestExactRational) {
  TempDir dir;
  write_image(dir / "print.tif", Image(3, 2, Mode::RGB), Resolution{228.6, 1440});
  const auto read = read_image(dir / "print.tif").resolution;
  ASSERT_TRUE(read);
  // Exact comparison is intended: 1143 divided by 5 in double precision gives the same value as
  // the literal 228.6, while a density that had passed through a float would differ.
  EXPECT_EQ(read->x_dpi, 228.6);
  EXPECT_EQ(read->y_dpi, 1440.0);
  // 228.6 is stored as 1143/5 (little-endian numerator then denominator), not a float's fraction.
  std::ifstream in(dir / "print.tif", std::ios::binary);
  const std::string file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // 1143 is 0x477, so the numerator is stored as 77 04 00 00 and the denominator as 05 00 00 00.
  // The length 8 must be given, as the string would otherwise end at its first zero byte.
  EXPECT_NE(file.find(std::string("\x77\x04\0\0\x05\0\0\0", 8)), std::string::npos);
}

TEST(Tiff, StoredLayoutsReadAsLRgbOrRgba) {
  struct Case {
    const char* name;
    RawTiff raw;
    Image expected;
  };
  // The lambdas below capture these arrays by reference. They run inside this test, in
  // write_raw_tiff(), while the arrays still exist.
  const std::uint16_t extra_straight[] = {EXTRASAMPLE_UNASSALPHA};
  const std::uint16_t extra_premultiplied[] = {EXTRASAMPLE_ASSOCALPHA};
  std::vector<Case> cases;
  // The high byte is kept, not a rounded scaling: 0xFF01 must give 0xFF, whereas 65281 / 257 would
  // give 254.
  cases.push_back({"16-bit RGB", raw_tiff(1, 1, 16, 3, PHOTOMETRIC_RGB, bytes_of({0x1234, 0xABCD, 0xFF01})),
                   image_of(1, 1, Mode::RGB, {0x12, 0xAB, 0xFF})});
  // Zero means white here, so samples are inverted: 0 becomes 255 and 200 becomes 55.
  cases.push_back({"white is zero", raw_tiff(2, 1, 8, 1, PHOTOMETRIC_MINISWHITE, {0, 200}),
                   image_of(2, 1, Mode::L, {255, 55})});
  // Pixels are packed from the highest bit down; the last five bits only pad the row to a whole
  // byte.
  cases.push_back({"1-bit grey", raw_tiff(3, 1, 1, 1, PHOTOMETRIC_MINISBLACK, {0b101'00000}),
                   image_of(3, 1, Mode::L, {255, 0, 255})});
  // The first pixel is full cyan, which takes away all red; the second is full black ink alone.
  cases.push_back({"CMYK", raw_tiff(2, 1, 8, 4, PHOTOMETRIC_SEPARATED, {255, 0, 0, 0, 0, 0, 0, 255}),
                   image_of(2, 1, Mode::RGB, {0, 255, 255, 0, 0, 0})});
  cases.push_back({"palette", raw_tiff(2, 1, 8, 1, PHOTOMETRIC_PALETTE, {1, 0},
                                       [](TIFF* t) {
                                         // An 8-bit palette needs 256 entries per channel; those
                                         // not listed are zero. Entries are 16-bit and read by
                                         // their high byte, so index 1 gives FF 80 00 and index 0
                                         // gives 01 02 03.
                                         static std::uint16_t r[256] = {0x0100, 0xFF00}, g[256] = {0x0200, 0x8000},
                                                              b[256] = {0x0300, 0x0000};
                                         TIFFSetField(t, TIFFTAG_COLORMAP, r, g, b);
                                       }),
                   image_of(2, 1, Mode::RGB, {0xFF, 0x80, 0, 1, 2, 3})});
  // There is no grey mode with alpha among the results, so the grey 90 is repeated in the three
  // colour bands and the alpha is kept.
  cases.push_back({"grey and alpha", raw_tiff(1, 1, 8, 2, PHOTOMETRIC_MINISBLACK, {90, 128},
                                              [&](TIFF* t) { TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, extra_straight); }),
                   image_of(1, 1, Mode::RGBA, {90, 90, 90, 128})});
  // Colour is divided by alpha on reading: 50 * 255 / 100 = 127.5 is rounded to 128, and 100 * 255
  // / 100 gives 255.
  cases.push_back({"premultiplied alpha", raw_tiff(1, 1, 8, 4, PHOTOMETRIC_RGB, {50, 100, 0, 100},
                                                   [&](TIFF* t) { TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, extra_premultiplied); }),
                   image_of(1, 1, Mode::RGBA, {128, 255, 0, 100})});
  {
    // One 16 × 16 tile holding a 5 × 3 image.
    std::vector<std::uint8_t> tile(16 * 16 * 3, 0);
    Image expected(5, 3, Mode::RGB);
    // Rows in the tile are 16 pixels apart, not 5. Pixel (4, 2) starts at byte (2 * 16 + 4) * 3 =
    // 108 and holds 174, 175, 176; the rest of the tile stays zero and must not show in the image.
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 5; ++x)
        for (int c = 0; c < 3; ++c) tile[(y * 16 + x) * 3 + c] = expected.at(x, y, c) = static_cast<std::uint8_t>(x * 40 + y * 7 + c);
    // TIFF requires tile sides to be multiples of 16, so even this small picture needs a padded
    // tile.
    RawTiff raw = raw_tiff(5, 3, 8, 3, PHOTOMETRIC_RGB, tile, [](TIFF* t) {
      TIFFSetField(t, TIFFTAG_TILEWIDTH, 16);
      TIFFSetField(t, TIFFTAG_TILELENGTH, 16);
    });
    raw.tiled = true;
    cases.push_back({"tiled", raw, std::move(expected)});
  }
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write_raw_tiff(dir / "layout.tif", c.raw);
    const ImageFile read = read_image(dir / "layout.tif");
    EXPECT_EQ(read.image, c.expected);
    // The mode reported by read_image_info() has to agree with the mode of the decoded image.
    EXPECT_EQ(read_image_info(dir / "layout.tif").mode, c.expected.mode());
  }
}

TEST(Tiff, ResolutionUnits) {
  struct Case {
    const char* name;
    std::uint16_t unit;
    float density;
    // Empty when the file gives only a ratio and no unit. For centimetres the density is
    // converted: 90 per cm * 2.54 = 228.6 dpi.
    std::optional<Resolution> expected;
  };
  const Case cases[] = {
      {"inch", RESUNIT_INCH, 228.6f, Resolution{228.6, 228.6}},
      {"centimetre", RESUNIT_CENTIMETER, 90.0f, Resolution{90 * 2.54, 90 * 2.54}},
      {"aspect only", RESUNIT_NONE, 2.0f, std::nullopt},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write_raw_tiff(dir / "unit.tif", raw_tiff(1, 1, 8, 1, PHOTOMETRIC_MINISBLACK, {7}, [&](TIFF* t) {
                     TIFFSetField(t, TIFFTAG_XRESOLUTION, c.density);
                     TIFFSetField(t, TIFFTAG_YRESOLUTION, c.density);
                     TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, c.unit);
                   }));
    EXPECT_EQ(read_image(dir / "unit.tif").resolution, c.expected);
  }
}

// One picture stored every way libtiff stores it reads the same: as its samples say (the
// high byte of 16-bit samples, 4-bit samples spread over 0 … 255, unassociated alpha kept
// as stored, even at alpha 1 … 15) and as the same samples in plain strips, whatever the
// tiles (partial at the right and bottom), planes, compression and Orientation tag: pixels
// are read in the order they are stored.
TEST(Tiff, EveryLayoutReadsTheSamePicture) {
  struct Kind {
    const char* name;
    std::uint16_t photometric;
    std::uint16_t bits;
    // The TIFF type of the alpha sample that follows the colours; 0 means there is no such sample.
    std::uint16_t extra;
  };
  const Kind kinds[] = {
      {"grey 1-bit", PHOTOMETRIC_MINISBLACK, 1, 0},
      {"grey 4-bit", PHOTOMETRIC_MINISBLACK, 4, 0},
      {"grey 8-bit", PHOTOMETRIC_MINISBLACK, 8, 0},
      {"grey 16-bit", PHOTOMETRIC_MINISBLACK, 16, 0},
      {"grey and alpha 8-bit", PHOTOMETRIC_MINISBLACK, 8, EXTRASAMPLE_UNASSALPHA},
      {"grey and premultiplied alpha 16-bit", PHOTOMETRIC_MINISBLACK, 16, EXTRASAMPLE_ASSOCALPHA},
      {"RGB 8-bit", PHOTOMETRIC_RGB, 8, 0},
      {"RGB 16-bit", PHOTOMETRIC_RGB, 16, 0},
      {"RGBA 8-bit", PHOTOMETRIC_RGB, 8, EXTRASAMPLE_UNASSALPHA},
      {"RGBA 16-bit", PHOTOMETRIC_RGB, 16, EXTRASAMPLE_UNASSALPHA},
      {"premultiplied RGBA 8-bit", PHOTOMETRIC_RGB, 8, EXTRASAMPLE_ASSOCALPHA},
      {"premultiplied RGBA 16-bit", PHOTOMETRIC_RGB, 16, EXTRASAMPLE_ASSOCALPHA},
  };
  const std::uint16_t compressions[] = {COMPRESSION_NONE, COMPRESSION_LZW,  COMPRESSION_ADOBE_DEFLATE,
                                        COMPRESSION_ZSTD, COMPRESSION_PACKBITS};
  TempDir dir;
  // Runs on across the kinds instead of restarting. Each kind writes 2 * 2 * 8 = 32 layouts, and
  // 32 leaves 2 when divided by 5, so a given layout meets another compression in the next kind
  // and all five within five kinds.
  int file = 0;
  for (const Kind& kind : kinds) {
    SCOPED_TRACE(kind.name);
    const int colours = kind.photometric == PHOTOMETRIC_RGB ? 3 : 1;
    const bool alpha = kind.extra != 0;
    // Largest sample value: 1, 15, 255 or 65535.
    const unsigned top = (1u << kind.bits) - 1;
    // Alpha runs through 0 … 15 at some pixels; premultiplied colour never exceeds it.
    const auto alpha8 = [](std::uint32_t x, std::uint32_t y) -> unsigned {
      // At (5, 5) the sum is 50, a multiple of 5, so alpha is 5; at (1, 0) it is 7, so alpha is
      // 200.
      return (x * 7 + y * 3) % 5 == 0 ? x % 16 : 200 + y % 56;
    };
    // The picture in 8 bits. Sample number `colours` is the alpha; scaling a premultiplied colour
    // by alpha / 255 keeps it at or below that alpha.
    const auto value8 = [&](std::uint32_t x, std::uint32_t y, int s) -> unsigned {
      if (s == colours) return alpha8(x, y);
      const unsigned v = (x * 13 + y * 29 + static_cast<unsigned>(s) * 71) & 255;
      return kind.extra == EXTRASAMPLE_ASSOCALPHA ? v * alpha8(x, y) / 255 : v;
    };
    // The sample at the file's own depth, used both to write each layout and to work out the
    // expected pixels. Depths below 8 bits occur only without alpha, so they take a plain pattern
    // masked to the range.
    const auto value = [&](std::uint32_t x, std::uint32_t y, int s) -> unsigned {
      if (kind.bits < 8) return (x + 3 * y + static_cast<unsigned>(s)) & top;
      const unsigned v = value8(x, y, s);
      // A low byte that rounding would carry into the high one.
      return kind.bits == 16 ? v << 8 | ((x * y + static_cast<unsigned>(s) * 17 + 128) & 255) : v;
    };
    StoredTiff spec;
    spec.bits = kind.bits;
    spec.photometric = kind.photometric;
    spec.samples = static_cast<std::uint16_t>(colours + (alpha ? 1 : 0));
    spec.extra = kind.extra;
    write_stored_tiff(dir / "strips.tif", spec, value);
    const Image strips = read_image(dir / "strips.tif").image;
    // Premultiplied kinds skip this check because their stored samples are not the pixels
    // expected; their strips reading still serves as the reference for the other layouts.
    if (kind.extra != EXTRASAMPLE_ASSOCALPHA) {
      Image expected(static_cast<int>(spec.width), static_cast<int>(spec.height),
                     alpha ? Mode::RGBA : colours == 1 ? Mode::L : Mode::RGB);
      for (std::uint32_t y = 0; y < spec.height; ++y)
        for (std::uint32_t x = 0; x < spec.width; ++x)
          for (int b = 0; b < expected.bands(); ++b) {
            // Maps an image band to a stored sample. For grey with alpha, bands 0 to 2 take sample
            // 0 and band 3 takes sample 1; for RGB with alpha, each band takes the sample of its
            // own number.
            const int s = b == 3 ? colours : std::min(b, colours - 1);
            const unsigned v = value(x, y, s);
            // 16-bit samples drop the low byte, so 0x0D80 gives 13, not 14. Smaller depths are
            // stretched: a 4-bit 7 gives 7 * 255 / 15 = 119, and 8-bit samples come out unchanged.
            expected.at(static_cast<int>(x), static_cast<int>(y), b) =
                static_cast<std::uint8_t>(kind.bits == 16 ? v >> 8 : v * 255 / top);
          }
      EXPECT_EQ(strips, expected);
    }
    for (const bool tiled : {false, true})
      for (const bool separate : {false, true})
        for (std::uint16_t orientation = 1; orientation <= 8; ++orientation) {
          // A fresh copy of the plain description each time, so no setting carries over from the
          // layout before.
          StoredTiff layout = spec;
          layout.tiled = tiled;
          layout.separate = separate;
          layout.orientation = orientation;
          layout.compression = compressions[file++ % std::size(compressions)];
          SCOPED_TRACE(std::string(tiled ? "tiles" : "strips") + (separate ? ", separate planes" : "") +
                       ", orientation " + std::to_string(orientation) + ", compression " +
                       std::to_string(layout.compression));
          write_stored_tiff(dir / "layout.tif", layout, value);
          EXPECT_EQ(read_image(dir / "layout.tif").image, strips);
        }
  }
}

// Colour spaces libtiff converts for the reader (here uncompressed YCbCr) are read in
// stored order too: no band of rows turned over in its own place by the Orientation tag.
TEST(Tiff, ConvertedColourSpacesKeepTheStoredOrder) {
  TempDir dir;
  StoredTiff spec;
  spec.height = 150;  // more than one band of rows
  spec.photometric = PHOTOMETRIC_YCBCR;
  spec.samples = 3;
  // Without this tag TIFF assumes chroma shared by blocks of 2 x 2 pixels; 1, 1 gives each pixel
  // its own Cb and Cr, matching the three samples per pixel that `value` supplies.
  spec.fields = [](TIFF* t) { TIFFSetField(t, TIFFTAG_YCBCRSUBSAMPLING, 1, 1); };
  const auto value = [](std::uint32_t x, std::uint32_t y, int s) -> unsigned {
    return s == 0 ? (x * 5 + y) & 255 : 128;
  };
  write_stored_tiff(dir / "upright.tif", spec, value);
  // This orientation asks for a half turn on display. The samples are written in the same order as
  // before, so only the tag differs between the two files.
  spec.orientation = ORIENTATION_BOTRIGHT;
  write_stored_tiff(dir / "turned.tif", spec, value);
  const Image upright = read_image(dir / "upright.tif").image;
  // Expects 115. The value depends on the row, so a flip of the rows would show: the mirrored row
  // 49 holds 64 at this column.
  EXPECT_EQ(upright.at(3, 100, 0), (3 * 5 + 100) & 255);  // grey: Y with neutral Cb and Cr
  EXPECT_EQ(read_image(dir / "turned.tif").image, upright);
}
