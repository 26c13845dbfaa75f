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
#include "support/temp_dir.h"
#include "support/test_images.h"

using namespace imaging;
using test_support::image_of;
using test_support::TempDir;

namespace {

// Fields of a TIFF written sample by sample with libtiff; `fields` sets anything beyond
// the size, bits, samples and photometric.
struct RawTiff {
  std::uint32_t width = 1;
  std::uint32_t height = 1;
  std::uint16_t bits = 8;
  std::uint16_t samples = 1;
  std::uint16_t photometric = PHOTOMETRIC_MINISBLACK;
  std::function<void(TIFF*)> fields;
  std::vector<std::uint8_t> data;  // rows as stored (contiguous); tiles when `tiled`
  bool tiled = false;
};

void write_raw_tiff(const std::filesystem::path& path, const RawTiff& raw) {
  TIFF* tiff = TIFFOpen(path.c_str(), "w");
  ASSERT_NE(tiff, nullptr);
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, raw.width);
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, raw.height);
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, raw.bits);
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, raw.samples);
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, raw.photometric);
  TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  if (raw.fields) raw.fields(tiff);
  if (raw.tiled) {
    ASSERT_GT(TIFFWriteEncodedTile(tiff, 0, const_cast<std::uint8_t*>(raw.data.data()), static_cast<tmsize_t>(raw.data.size())), 0);
  } else {
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, raw.height);
    ASSERT_GT(TIFFWriteEncodedStrip(tiff, 0, const_cast<std::uint8_t*>(raw.data.data()), static_cast<tmsize_t>(raw.data.size())), 0);
  }
  TIFFClose(tiff);
}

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
  EXPECT_EQ(read->x_dpi, 228.6);
  EXPECT_EQ(read->y_dpi, 1440.0);
  // 228.6 is stored as 1143/5 (little-endian numerator then denominator), not a float's fraction.
  std::ifstream in(dir / "print.tif", std::ios::binary);
  const std::string file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  EXPECT_NE(file.find(std::string("\x77\x04\0\0\x05\0\0\0", 8)), std::string::npos);
}

TEST(Tiff, StoredLayoutsReadAsLRgbOrRgba) {
  struct Case {
    const char* name;
    RawTiff raw;
    Image expected;
  };
  const std::uint16_t extra_straight[] = {EXTRASAMPLE_UNASSALPHA};
  const std::uint16_t extra_premultiplied[] = {EXTRASAMPLE_ASSOCALPHA};
  std::vector<Case> cases;
  cases.push_back({"16-bit RGB", raw_tiff(1, 1, 16, 3, PHOTOMETRIC_RGB, bytes_of({0x1234, 0xABCD, 0xFF01})),
                   image_of(1, 1, Mode::RGB, {0x12, 0xAB, 0xFF})});
  cases.push_back({"white is zero", raw_tiff(2, 1, 8, 1, PHOTOMETRIC_MINISWHITE, {0, 200}),
                   image_of(2, 1, Mode::L, {255, 55})});
  cases.push_back({"1-bit grey", raw_tiff(3, 1, 1, 1, PHOTOMETRIC_MINISBLACK, {0b101'00000}),
                   image_of(3, 1, Mode::L, {255, 0, 255})});
  cases.push_back({"CMYK", raw_tiff(2, 1, 8, 4, PHOTOMETRIC_SEPARATED, {255, 0, 0, 0, 0, 0, 0, 255}),
                   image_of(2, 1, Mode::RGB, {0, 255, 255, 0, 0, 0})});
  cases.push_back({"palette", raw_tiff(2, 1, 8, 1, PHOTOMETRIC_PALETTE, {1, 0},
                                       [](TIFF* t) {
                                         static std::uint16_t r[256] = {0x0100, 0xFF00}, g[256] = {0x0200, 0x8000},
                                                              b[256] = {0x0300, 0x0000};
                                         TIFFSetField(t, TIFFTAG_COLORMAP, r, g, b);
                                       }),
                   image_of(2, 1, Mode::RGB, {0xFF, 0x80, 0, 1, 2, 3})});
  cases.push_back({"grey and alpha", raw_tiff(1, 1, 8, 2, PHOTOMETRIC_MINISBLACK, {90, 128},
                                              [&](TIFF* t) { TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, extra_straight); }),
                   image_of(1, 1, Mode::RGBA, {90, 90, 90, 128})});
  cases.push_back({"premultiplied alpha", raw_tiff(1, 1, 8, 4, PHOTOMETRIC_RGB, {50, 100, 0, 100},
                                                   [&](TIFF* t) { TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, extra_premultiplied); }),
                   image_of(1, 1, Mode::RGBA, {128, 255, 0, 100})});
  {
    // One 16 × 16 tile holding a 5 × 3 image.
    std::vector<std::uint8_t> tile(16 * 16 * 3, 0);
    Image expected(5, 3, Mode::RGB);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 5; ++x)
        for (int c = 0; c < 3; ++c) tile[(y * 16 + x) * 3 + c] = expected.at(x, y, c) = static_cast<std::uint8_t>(x * 40 + y * 7 + c);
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
    EXPECT_EQ(read_image_info(dir / "layout.tif").mode, c.expected.mode());
  }
}

TEST(Tiff, ResolutionUnits) {
  struct Case {
    const char* name;
    std::uint16_t unit;
    float density;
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
