// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a file band by band gives the rows read_image gives, in order, in bands of the
// size asked (the last one shorter), for every format and TIFF layout; a stop asked
// between bands ends the read.
#include <tiffio.h>
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <vector>

#include "imaging/errors.h"
#include "imaging/io/codec.h"
#include "imaging/io/image_rows.h"
#include "support/stored_tiff.h"
#include "support/temp_dir.h"

using namespace imaging;
using test_support::StoredTiff;
using test_support::TempDir;

namespace {

Image pattern(int width, int height, Mode mode) {
  Image image(width, height, mode);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int b = 0; b < image.bands(); ++b) image.at(x, y, b) = static_cast<std::uint8_t>((x * 7 + y * 31 + b * 89) & 255);
  return image;
}

// The bands put back together, with the band heights seen.
struct Collected {
  Image image;
  std::vector<int> heights;
};

Collected collect(const std::filesystem::path& path, int band_rows) {
  Collected c;
  int next = 0;
  read_image_rows(
      path, band_rows,
      [&](const Image& band, int first) {
        EXPECT_EQ(first, next);
        c.heights.push_back(band.height());
        for (int r = 0; r < band.height(); ++r) std::memcpy(c.image.row(first + r), band.row(r), band.stride());
        next = first + band.height();
      },
      [&](const ImageInfo& info) { c.image = Image(info.width, info.height, info.mode); });
  EXPECT_EQ(next, c.image.height());
  return c;
}

}  // namespace

TEST(ImageRows, EveryFormatGivesTheRowsOfTheWholeRead) {
  TempDir dir;
  for (const char* name : {"a.png", "a.jpg", "a.tif", "a.gif"})
    for (const Mode mode : {Mode::L, Mode::RGB, Mode::RGBA}) {
      if (std::string(name) == "a.jpg" && mode == Mode::RGBA) continue;
      SCOPED_TRACE(std::string(name) + " " + std::to_string(bands(mode)));
      write_image(dir / name, pattern(29, 23, mode), Resolution{720, 228.6});
      const ImageFile whole = read_image(dir / name);
      const Collected bands = collect(dir / name, 5);
      EXPECT_EQ(bands.image, whole.image);
      EXPECT_EQ(bands.heights, (std::vector<int>{5, 5, 5, 5, 3}));
    }
}

TEST(ImageRows, EveryTiffLayout) {
  TempDir dir;
  const auto value = [](std::uint32_t x, std::uint32_t y, int s) -> unsigned { return (x * 13 + y * 29 + s * 71) & 255; };
  for (const bool tiled : {false, true})
    for (const bool separate : {false, true})
      for (const std::uint16_t photometric : {PHOTOMETRIC_RGB, PHOTOMETRIC_YCBCR}) {
        if (photometric == PHOTOMETRIC_YCBCR && (tiled || separate)) continue;  // libtiff's own conversion path
        StoredTiff spec;
        spec.samples = 3;
        spec.photometric = photometric;
        spec.tiled = tiled;
        spec.separate = separate;
        if (photometric == PHOTOMETRIC_YCBCR)
          spec.fields = [](TIFF* t) { TIFFSetField(t, TIFFTAG_YCBCRSUBSAMPLING, 1, 1); };
        SCOPED_TRACE(std::to_string(tiled) + std::to_string(separate) + std::to_string(photometric));
        test_support::write_stored_tiff(dir / "t.tif", spec, value);
        const Collected bands = collect(dir / "t.tif", 7);
        EXPECT_EQ(bands.image, read_image(dir / "t.tif").image);
        // Every band but the last holds at least the rows asked (a row of 16-row tiles comes whole).
        for (std::size_t i = 0; i + 1 < bands.heights.size(); ++i) EXPECT_GE(bands.heights[i], 7);
      }
}

TEST(ImageRows, AStopBetweenBandsEndsTheRead) {
  TempDir dir;
  write_image(dir / "a.tif", pattern(8, 40, Mode::RGB));
  int bands_seen = 0;
  EXPECT_THROW(read_image_rows(dir / "a.tif", 4,
                               [&](const Image&, int) {
                                 if (++bands_seen == 3) throw std::runtime_error("stop");
                               }),
               std::runtime_error);
  EXPECT_EQ(bands_seen, 3);
  EXPECT_THROW(read_image_rows(dir / "missing.png", 4, [](const Image&, int) {}), ImageIoError);
}
