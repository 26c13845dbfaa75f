// SPDX-License-Identifier: GPL-3.0-or-later
// Row sinks: band by band they write the bytes write_image writes; big TIFF when asked,
// read back by libtiff; a sink that fails or is given up leaves no file; the checks made
// before a long write (format limits, size estimate, disk room).
#include "imaging/io/row_sink.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "imaging/errors.h"
#include "imaging/io/codec.h"
#include "imaging/io/output_file.h"
#include "imaging/ops/ops.h"
#include "support/file_size_limit.h"
#include "support/icc_profiles.h"
#include "support/temp_dir.h"
#include "support/test_images.h"

using namespace imaging;
namespace fs = std::filesystem;

namespace {

std::string bytes_of(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// Writes `image` through a sink in bands of `band` rows.
void write_in_bands(const fs::path& path, const Image& image, int band, const WriteOptions& options = {},
                    std::optional<Resolution> resolution = Resolution{720, 228.6}) {
  const auto sink = open_row_sink(path, image.width(), image.height(), image.mode(), resolution, options);
  for (int y = 0; y < image.height(); y += band)
    sink->write(crop(image, {0, y, image.width(), std::min(image.height(), y + band)}));
  sink->finish();
}

/// Samples from a hash: nothing for deflate to shrink.
Image noise_image(int width, int height, Mode mode) {
  Image image(width, height, mode);
  std::uint32_t state = 12345;
  for (std::size_t i = 0; i < image.byte_size(); ++i) {
    state = state * 1664525u + 1013904223u;
    image.data()[i] = static_cast<std::uint8_t>(state >> 24);
  }
  return image;
}

std::size_t files_in(const fs::path& folder) {
  return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

}  // namespace

TEST(RowSink, BandByBandWritesTheBytesOfTheWholeImage) {
  // Wide rows make PNG strips of a few rows (a strip is about 512 KB of filtered data, four
  // rows at least) and TIFF strips of one row; narrow ones put many rows in a strip, so
  // bands end inside strips and inside the rows a strip is primed with.
  const WriteOptions with_profile{.profile = test_support::icc_profile("Adobe RGB (1998)")};
  test_support::TempDir dir;
  for (const Mode mode : {Mode::L, Mode::RGB, Mode::RGBA})
    for (const int width : {300, 60000})
      for (const char* ext : {".png", ".tif"}) {
        const Image image = test_support::busy_image(width, width > 1000 ? 13 : 1500, mode);
        const fs::path whole = dir / (std::string("whole") + ext);
        write_image(whole, image, Resolution{720, 228.6}, with_profile);
        EXPECT_TRUE(read_image(whole).image == image) << ext << " " << mode_name(mode) << " width " << width;
        for (const int band : {1, 7, 5000}) {
          SCOPED_TRACE(std::string(ext) + " " + mode_name(mode) + " width " + std::to_string(width) +
                       " band " + std::to_string(band));
          const fs::path banded = dir / (std::string("banded") + ext);
          write_in_bands(banded, image, band, with_profile);
          EXPECT_TRUE(bytes_of(banded) == bytes_of(whole));
        }
      }
}

TEST(RowSink, SmallFileForcedToBigTiffReadsBackWithLibtiff) {
  test_support::TempDir dir;
  const Image image = test_support::busy_image(70, 50, Mode::RGB);
  const fs::path path = dir / "big.tif";
  write_in_bands(path, image, 9, {.profile = test_support::icc_profile("Big"), .big_tiff = true});
  const std::string bytes = bytes_of(path);
  ASSERT_GE(bytes.size(), 4u);
  EXPECT_EQ(bytes[2], 43);  // the big TIFF version number (little-endian)

  TIFF* tiff = TIFFOpen(path.c_str(), "r");
  ASSERT_NE(tiff, nullptr);
  EXPECT_TRUE(TIFFIsBigTIFF(tiff));
  std::uint32_t width = 0, height = 0;
  TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
  TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
  EXPECT_EQ(width, 70u);
  EXPECT_EQ(height, 50u);
  std::vector<std::uint8_t> row(static_cast<std::size_t>(TIFFScanlineSize(tiff)));
  for (std::uint32_t y = 0; y < height; ++y) {
    ASSERT_EQ(TIFFReadScanline(tiff, row.data(), y), 1);
    ASSERT_EQ(std::memcmp(row.data(), image.row(static_cast<int>(y)), image.stride()), 0) << "row " << y;
  }
  TIFFClose(tiff);

  const ImageFile back = read_image(path);
  EXPECT_TRUE(back.image == image);
  EXPECT_EQ(back.resolution, (Resolution{720, 228.6}));
  EXPECT_EQ(back.profile, test_support::icc_profile("Big"));
}

TEST(RowSink, AFailedOrAbandonedWriteLeavesNoFile) {
  test_support::TempDir dir;
  const Image image = noise_image(4000, 40, Mode::RGB);
  for (const char* name : {"print.png", "print.tif"}) {
    SCOPED_TRACE(name);
    const fs::path path = dir / name;
    // The disk fills after 100 KB: the band that passes it is refused with the cause.
    {
      test_support::FileSizeLimit full(100'000);
      auto sink = open_row_sink(path, image.width(), image.height(), image.mode());
      try {
        for (int y = 0; y < image.height(); y += 4) sink->write(crop(image, {0, y, image.width(), y + 4}));
        sink->finish();
        ADD_FAILURE() << "the write went through";
      } catch (const ImageIoError& e) {
        EXPECT_EQ(std::string(e.what()), std::string("Cannot write ") + name + ": File too large");
      }
    }
    EXPECT_EQ(files_in(dir.path()), 0u);

    // Given up half way (a cancelled job): nothing, not even the temporary file.
    {
      auto sink = open_row_sink(path, image.width(), image.height(), image.mode());
      sink->write(crop(image, {0, 0, image.width(), 20}));
    }
    EXPECT_EQ(files_in(dir.path()), 0u);

    // Finishing with rows missing is refused, and an earlier file stays as it was.
    write_image(path, test_support::busy_image(5, 5, Mode::L));
    const std::string before = bytes_of(path);
    {
      auto sink = open_row_sink(path, image.width(), image.height(), image.mode());
      sink->write(crop(image, {0, 0, image.width(), 20}));
      EXPECT_THROW(sink->finish(), ImageIoError);
      EXPECT_THROW(sink->write(image), ImageError);  // more rows than the image has
    }
    EXPECT_EQ(bytes_of(path), before);
    EXPECT_EQ(files_in(dir.path()), 1u);
    fs::remove(path);
  }
  EXPECT_THROW(open_row_sink(dir / "print.jpg", 10, 10, Mode::RGB), ImageIoError);
}

TEST(OutputFile, LimitsSizesAndRoom) {
  try {
    check_file_dimensions("print.jpg", 143400, 4040);
    ADD_FAILURE() << "accepted";
  } catch (const ImageIoError& e) {
    EXPECT_EQ(std::string(e.what()),
              "Cannot write print.jpg: the image is 143400 x 4040 pixels and a JPEG file holds at most 65500 "
              "pixels "
              "in each direction; save it as TIFF or PNG");
  }
  EXPECT_NO_THROW(check_file_dimensions("print.jpg", 65500, 65500));
  EXPECT_THROW(check_file_dimensions("print.gif", 65536, 1), ImageIoError);
  EXPECT_NO_THROW(check_file_dimensions("print.tif", 143400, 7540));

  // The TIFF estimate is a little above the file it describes.
  test_support::TempDir dir;
  const Image image = test_support::busy_image(3001, 200, Mode::RGB);
  for (const char* name : {"a.tif", "a.png"}) {
    write_image(dir / name, image, Resolution{300, 300}, {.profile = test_support::icc_profile("P")});
    const auto size = fs::file_size(dir / name);
    const auto estimate = file_size_estimate(dir / name, image.width(), image.height(), image.mode());
    EXPECT_GE(estimate, size) << name;
    EXPECT_LT(estimate, image.byte_size() + 100'000) << name;
  }
  EXPECT_EQ(disk_room_problem("out/print.tif", 1'740'000'000, 2'000'000'000), "");
  EXPECT_EQ(disk_room_problem("out/print.tif", 1'740'000'000, 523'000'000),
            "Not enough room on the disk for print.tif: it needs 1.74 GB and 0.52 GB are free");
  // "it needs 0.01 GB and 6.21 MB are free" mixed the units.
  EXPECT_EQ(disk_room_problem("out/print.tif", 10'240'000, 6'210'000),
            "Not enough room on the disk for print.tif: it needs 10.24 MB and 6.21 MB are free");
  EXPECT_TRUE(free_disk_bytes(dir / "x.tif").has_value());
}

// A density that ends in a file header is checked against what the format holds before a
// job's work, not only by the write after it: a pixel aspect of 1e300 reached the save as
// "invalid resolution inf x 1000 dpi".
TEST(OutputFile, DensitiesTheFormatsHold) {
  struct Case {
    const char* file;
    double x, y;
    const char* refusal;  // empty when the format holds it
  };
  const Case cases[] = {
      {"v.jpg", 1, 65535, ""},
      {"v.jpg", 0.4, 1000, "a density of 0.4 x 1000 dpi cannot be stored in a JPEG file (it holds 1 to 65535 dpi)"},
      {"v.jpg", 1000, 65536, "a density of 1000 x 65536 dpi cannot be stored in a JPEG file (it holds 1 to 65535 dpi)"},
      {"v.png", 0.02, 5e7, ""},
      {"v.png", 1e-3, 300, "a density of 0.001 x 300 dpi cannot be stored in a PNG file (it holds about 0.013 to 54500000 dpi)"},
      {"v.tif", 228.6, 4e9, ""},
      {"v.tif", 5e9, 1, "a density of 5e+09 x 1 dpi cannot be stored in a TIFF file (it holds 0.000001 to 4000000000 dpi)"},
      {"v.gif", 1e-300, 1e300, ""},
      {"v.png", std::numeric_limits<double>::infinity(), 1000, "invalid resolution inf x 1000 dpi"},
      {"v.tif", 0, 1000, "invalid resolution 0 x 1000 dpi"},
      {"v.bmp", 300, 300, "not a supported image type (use .png, .jpg, .tif or .gif)"},
  };
  test_support::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + std::to_string(c.x) + " x " + std::to_string(c.y));
    const std::string expected = *c.refusal ? "Cannot write " + std::string(c.file) + ": " + c.refusal : "";
    std::string refused;
    try {
      check_file_resolution(c.file, Resolution{c.x, c.y});
    } catch (const ImageIoError& e) {
      refused = e.what();
    }
    EXPECT_EQ(refused, expected);
    // The write refuses what the check refuses, and stores what it accepts.
    bool written = true;
    try {
      write_image(dir / c.file, Image(2, 2, Mode::RGB), Resolution{c.x, c.y});
    } catch (const ImageIoError&) {
      written = false;
    }
    EXPECT_EQ(written, !*c.refusal);
  }
}
