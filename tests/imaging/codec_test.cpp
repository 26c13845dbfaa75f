// SPDX-License-Identifier: GPL-3.0-or-later
// Codec round trips per format and mode, resolution metadata, and the header-only reader.
#include <gtest/gtest.h>

#include <cmath>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "imaging/errors.h"
#include "imaging/io/codec.h"
#include "support/temp_dir.h"
#include "support/test_images.h"

using namespace imaging;
using test_support::TempDir;

namespace {

// Writes generated pictures into a temporary directory, reads them back and compares what returns
// with what went in. The extension of each file name picks the format, so most tests are tables of
// names run through the same steps. The Content choice matters because it decides how much loss a
// format may show: JPEG is given smooth pictures, colour GIFs few colours. Refused input has to
// end in ImageIoError, and the last test repeats write, read and refusal on eight threads with
// separate files.
enum class Content { busy, smooth, few_colours };

Image make(Content content, Mode mode) {
  switch (content) {
    // Tall enough for several TIFF strips and PNG strips.
    case Content::busy: return test_support::busy_image(320, 1000, mode);
    case Content::smooth: return test_support::smooth_image(320, 1000, mode);
    case Content::few_colours: return test_support::few_colour_image(320, 1000, mode, 200);
  }
  // Every enumerator returns above; this covers the path the language still allows, an enum value
  // outside the list.
  return {};
}

// Compares raw samples over the length of a, so b must be at least as large; callers check mode
// and size first. The bytes are promoted to int before subtracting, so 3 - 250 gives -247 and
// counts as 247 instead of wrapping.
int max_difference(const Image& a, const Image& b) {
  int worst = 0;
  for (std::size_t i = 0; i < a.byte_size(); ++i) worst = std::max(worst, std::abs(a.data()[i] - b.data()[i]));
  return worst;
}

struct RoundTrip {
  const char* file;
  Mode mode;
  Content content;
  int tolerance;  // largest sample difference allowed; 0 = lossless
};

}  // namespace

TEST(Codec, RoundTripsEveryModeAndFormat) {
  const RoundTrip cases[] = {
      {"l.png", Mode::L, Content::busy, 0},         {"rgb.PNG", Mode::RGB, Content::busy, 0},
      {"rgba.png", Mode::RGBA, Content::busy, 0},   {"l.jpg", Mode::L, Content::smooth, 3},
      {"rgb.JPEG", Mode::RGB, Content::smooth, 12},  {"l.tif", Mode::L, Content::busy, 0},
      {"rgb.TIFF", Mode::RGB, Content::busy, 0},    {"rgba.tif", Mode::RGBA, Content::busy, 0},
      // GIF is lossless for greys, for up to 256 colours and for on/off transparency.
      {"l.gif", Mode::L, Content::busy, 0},         {"few-greys.gif", Mode::L, Content::smooth, 0},         {"rgb.gif", Mode::RGB, Content::few_colours, 0},
      {"rgba.GIF", Mode::RGBA, Content::few_colours, 0},
  };
  TempDir dir;
  for (const RoundTrip& c : cases) {
    SCOPED_TRACE(c.file);
    const Image image = make(c.content, c.mode);
    write_image(dir / c.file, image);
    const ImageFile read = read_image(dir / c.file);
    // These three are ASSERTs because max_difference would read past the end of a smaller image. A
    // failure here also skips the remaining cases.
    ASSERT_EQ(read.image.mode(), c.mode);
    ASSERT_EQ(read.image.width(), image.width());
    ASSERT_EQ(read.image.height(), image.height());
    EXPECT_LE(max_difference(read.image, image), c.tolerance);
    // No resolution was passed to write_image, so the reader must report none instead of a
    // default.
    EXPECT_FALSE(read.resolution.has_value());
  }
}

TEST(Codec, ResolutionIsKeptPerAxis) {
  struct Case {
    const char* file;
    Resolution written;
    Resolution expected;
  };
  // PNG example: 72 / 0.0254 = 2834.65, stored as 2835 and read back as 2835 * 0.0254 = 72.009
  // dpi. For JPEG, the tie 72.5 is expected to become 72, not 73.
  const Case cases[] = {
      // PNG stores whole pixels per metre: 228.6 dpi is exactly 9000, 300 dpi is 11811.
      {"a.png", {228.6, 300}, {228.6, 11811 * 0.0254}},
      {"b.png", {72, 144}, {2835 * 0.0254, 5669 * 0.0254}},
      // JPEG stores whole dpi, nearest.
      {"a.jpg", {228.6, 300}, {229, 300}},
      {"b.jpg", {72.5, 599.4}, {72, 599}},
      // TIFF stores rationals: exact.
      {"a.tif", {228.6, 1440}, {228.6, 1440}},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    write_image(dir / c.file, test_support::smooth_image(8, 4, Mode::RGB), c.written);
    const auto read = read_image(dir / c.file).resolution;
    ASSERT_TRUE(read.has_value());
    EXPECT_NEAR(read->x_dpi, c.expected.x_dpi, 1e-9);
    EXPECT_NEAR(read->y_dpi, c.expected.y_dpi, 1e-9);
  }
  // 9000 pixels per metre read back as the very number 228.6, not a neighbour of it.
  write_image(dir / "exact.png", Image(2, 2, Mode::L), Resolution{228.6, 228.6});
  // Compares doubles exactly, where the table above allows 1e-9: 9000 * 0.0254 is subject to
  // rounding and could land beside 228.6.
  EXPECT_EQ(read_image(dir / "exact.png").resolution->x_dpi, 228.6);
  // GIF has no resolution: it is not stored and none is read.
  write_image(dir / "none.gif", Image(2, 2, Mode::L), Resolution{300, 300});
  EXPECT_FALSE(read_image(dir / "none.gif").resolution);
}

TEST(Codec, InfoMatchesTheDecodedImage) {
  TempDir dir;
  const std::pair<const char*, Mode> cases[] = {{"i.png", Mode::RGBA}, {"i.jpg", Mode::L}, {"j.jpg", Mode::RGB},
                                                {"i.tif", Mode::RGBA}, {"i.gif", Mode::L},  {"j.gif", Mode::RGB}};
  for (const auto& [file, mode] : cases) {
    SCOPED_TRACE(file);
    // Width and height differ, and so do the two resolutions, so swapped axes would show.
    write_image(dir / file, test_support::smooth_image(20, 10, mode), Resolution{300, 150});
    const ImageInfo info = read_image_info(dir / file);
    const ImageFile read = read_image(dir / file);
    EXPECT_EQ(info.width, 20);
    EXPECT_EQ(info.height, 10);
    EXPECT_EQ(info.mode, read.image.mode());
    EXPECT_EQ(info.resolution, read.resolution);
    // Two empty optionals compare equal, so the line above would pass if both readers lost the
    // resolution. This one demands a value for every format but GIF.
    EXPECT_EQ(info.resolution.has_value(), !std::string(file).ends_with(".gif"));
  }
}

TEST(Codec, ExtensionsAreCaseInsensitive) {
  for (const char* name : {"a.png", "a.PNG", "a.jpg", "a.Jpeg", "a.tif", "a.TIFF", "a.gif"})
    EXPECT_TRUE(is_supported_extension(name)) << name;
  // Only the last extension counts, and it needs its dot: "a.png.txt" and a bare "png" are both
  // refused.
  for (const char* name : {"a.bmp", "a", "a.png.txt", "png"}) EXPECT_FALSE(is_supported_extension(name)) << name;
}

TEST(Codec, JpegRefusesAlphaAndBadQuality) {
  TempDir dir;
  const Image rgba(4, 4, Mode::RGBA);
  try {
    write_image(dir / "print.jpg", rgba);
    FAIL() << "RGBA written as JPEG";
  } catch (const ImageIoError& e) {
    EXPECT_STREQ(e.what(), "Cannot write print.jpg: JPEG cannot store transparency; convert the image to RGB first");
  }
  WriteOptions options;
  // libjpeg itself raises a quality of 0 to 1 without complaint, so the error has to come from
  // write_image.
  options.jpeg_quality = 0;
  EXPECT_THROW(write_image(dir / "q.jpg", Image(4, 4, Mode::RGB), std::nullopt, options), ImageIoError);
  // Covers both refusals above: neither may leave a partial or temporary file behind.
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(Codec, DropAlphaWritesTheColourBandsToJpegOnly) {
  TempDir dir;
  const Image rgba = test_support::busy_image(16, 16, Mode::RGBA);
  write_image(dir / "print.jpg", rgba, std::nullopt, {.drop_alpha = true});
  const Image back = read_image(dir / "print.jpg").image;
  ASSERT_EQ(back.mode(), Mode::RGB);
  EXPECT_EQ(back.width(), 16);
  // Formats that store transparency keep it.
  write_image(dir / "print.png", rgba, std::nullopt, {.drop_alpha = true});
  EXPECT_EQ(read_image(dir / "print.png").image.mode(), Mode::RGBA);
}

TEST(Codec, JpegQualityChangesSize) {
  TempDir dir;
  const Image image = test_support::busy_image(64, 64, Mode::RGB);
  WriteOptions low, high;
  low.jpeg_quality = 20;
  high.jpeg_quality = 98;
  write_image(dir / "low.jpg", image, std::nullopt, low);
  write_image(dir / "high.jpg", image, std::nullopt, high);
  // If the quality were ignored both files would have the same size, and twice that size is not
  // less than it.
  EXPECT_LT(std::filesystem::file_size(dir / "low.jpg") * 2, std::filesystem::file_size(dir / "high.jpg"));
}

// Callers decode several views at once: the codecs keep no shared state, and a failing
// file on one thread does not disturb the others.
TEST(Codec, FilesAreReadAndWrittenOnSeveralThreadsAtOnce) {
  TempDir dir;
  const char* extensions[] = {".png", ".jpg", ".tif", ".gif"};
  std::vector<std::thread> threads;
  std::atomic<int> failures{0};
  // The lambda takes t by value because the loop goes on changing it while earlier threads run.
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&, t] {
      for (int round = 0; round < 5; ++round) {
        // Neighbouring threads start on different formats: thread 0 goes png, jpg, tif, gif, png,
        // thread 1 starts at jpg. Round 4 returns to the first extension and so overwrites an
        // existing file.
        const char* ext = extensions[(t + round) % 4];
        const auto path = dir / ("t" + std::to_string(t) + ext);
        const Image image = test_support::few_colour_image(120 + t, 90, Mode::RGB, 100);
        write_image(path, image, Resolution{300, 300});
        const ImageFile read = read_image(path);
        if (read.image.width() != image.width() || (std::string(ext) != ".jpg" && read.image != image)) ++failures;
        const auto bad = dir / ("bad" + std::to_string(t) + ext);
        // The unnamed stream is closed at the end of this statement, so the text is on disk before
        // read_image opens the file.
        std::ofstream(bad) << "not an image";
        try {
          read_image(bad);
          // Reached only if the bad file was accepted. An exception of another type would leave
          // the thread function and end the process through std::terminate.
          ++failures;
        } catch (const ImageIoError&) {
        }
      }
    });
  // Joining comes before the count is read, and destroying a thread that is still joinable would
  // terminate the program.
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(failures, 0);
}
