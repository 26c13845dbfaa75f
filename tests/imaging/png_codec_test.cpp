// SPDX-License-Identifier: GPL-3.0-or-later
// PNG specifics: every stored layout reads into L, RGB or RGBA; the parallel writer makes
// files that an independent decoder reads back exactly, the same bytes for any thread count.
#include <gtest/gtest.h>
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <variant>
#include <vector>

#include "imaging/errors.h"
#include "imaging/io/codec.h"
#include "imaging/io/codec_detail.h"
#include "imaging/parallel.h"
#include "support/golden_png.h"
#include "support/temp_dir.h"
#include "support/test_images.h"

using namespace imaging;
using test_support::image_of;
using test_support::TempDir;

namespace {

// A PNG stored exactly as described, written with libpng: `rows` holds the packed samples.
struct RawPng {
  int width = 0;
  int height = 0;
  int bit_depth = 8;
  int colour_type = PNG_COLOR_TYPE_RGB;
  bool interlaced = false;
  std::vector<png_color> palette;
  // Alpha by palette index. It may be shorter than the palette: PNG treats the entries beyond its
  // end as opaque.
  std::vector<png_byte> palette_alpha;
  bool grey_transparent = false;
  png_color_16 transparent_grey{};
  int filter = 0;  // one PNG_FILTER_… flag forces that filter on every row; 0 lets libpng choose
  std::vector<std::vector<png_byte>> rows;
};

// Fills in the header fields only; palette, transparency, filter and rows keep their defaults
// until the caller sets them.
RawPng layout(int width, int height, int bit_depth, int colour_type, bool interlaced = false) {
  RawPng raw;
  raw.width = width;
  raw.height = height;
  raw.bit_depth = bit_depth;
  raw.colour_type = colour_type;
  raw.interlaced = interlaced;
  return raw;
}

// libpng reports errors by longjmp, which runs no destructors. So this function creates no C++
// objects that need one: the caller owns the file, the description and the row pointers, and gets
// false on failure.
bool write_raw_png_c(std::FILE* file, const RawPng* raw, png_bytepp rows) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // Has to stand before the libpng calls that may fail, as they jump back here. The default error
  // handler is in use because no handlers were passed above.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, raw->width, raw->height, raw->bit_depth, raw->colour_type,
               raw->interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (!raw->palette.empty())
    png_set_PLTE(png, info, raw->palette.data(), static_cast<int>(raw->palette.size()));
  if (!raw->palette_alpha.empty())
    png_set_tRNS(png, info, raw->palette_alpha.data(), static_cast<int>(raw->palette_alpha.size()), nullptr);
  if (raw->grey_transparent) png_set_tRNS(png, info, nullptr, 0, &raw->transparent_grey);
  if (raw->filter) png_set_filter(png, PNG_FILTER_TYPE_BASE, raw->filter);
  png_write_info(png, info);
  // Runs the Adam7 passes by itself, so the full rows are handed over once, interlaced or not.
  png_write_image(png, rows);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

// Takes the description by value because libpng wants pointers to mutable bytes. The pointers lead
// into this copy's rows, which live until the function returns.
void write_raw_png(const std::filesystem::path& path, RawPng raw) {
  std::vector<png_bytep> rows;
  for (auto& row : raw.rows) rows.push_back(row.data());
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  const bool ok = write_raw_png_c(file, &raw, rows.data());
  // Closed before the assertion, since a failing ASSERT returns at once and would leave the file
  // open. It leaves only this helper; the calling test goes on.
  std::fclose(file);
  ASSERT_TRUE(ok);
}

std::vector<char> file_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void put_bytes(const std::filesystem::path& path, const std::vector<char>& bytes) {
  // The temporary stream closes at the end of the statement, so the bytes are in the file before a
  // test reads it.
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

RawPng raw_of(const Image& image, int filter) {
  // Indexed by the numeric value of the mode, so the order here must follow the enum: L, RGB,
  // RGBA.
  const int types[] = {PNG_COLOR_TYPE_GRAY, PNG_COLOR_TYPE_RGB, PNG_COLOR_TYPE_RGB_ALPHA};
  RawPng raw = layout(image.width(), image.height(), 8, types[static_cast<int>(image.mode())]);
  raw.filter = filter;
  for (int y = 0; y < image.height(); ++y) raw.rows.emplace_back(image.row(y), image.row(y) + image.stride());
  return raw;
}

/// What reading gives: the image, or the error's message.
std::variant<Image, std::string> outcome(const std::function<ImageFile()>& read) {
  try {
    // Only ImageIoError turns into a message; another exception type passes through and fails the
    // test.
    return read().image;
  } catch (const ImageIoError& e) {
    return std::string(e.what());
  }
}

}  // namespace

TEST(Png, EveryStoredLayoutReadsAsLRgbOrRgba) {
  struct Case {
    const char* name;
    RawPng raw;
    Image expected;
  };
  std::vector<Case> cases;
  {
    RawPng raw = layout(2, 1, 8, PNG_COLOR_TYPE_PALETTE);
    raw.palette = {{10, 20, 30}, {200, 100, 50}};
    // Indices 1 then 0, so the second palette entry comes first in the expected pixels.
    raw.rows = {{1, 0}};
    cases.push_back({"palette", raw, image_of(2, 1, Mode::RGB, {200, 100, 50, 10, 20, 30})});
  }
  {
    RawPng raw = layout(3, 1, 2, PNG_COLOR_TYPE_PALETTE);
    raw.palette = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
    // Two alphas for three entries: index 2 has none and must read as 255. One entry that is not
    // opaque is enough to make the whole image RGBA.
    raw.palette_alpha = {0, 128};
    raw.rows = {{0b00'01'10'00}};  // indices 0, 1, 2
    cases.push_back({"palette with transparency", raw, image_of(3, 1, Mode::RGBA, {1, 2, 3, 0, 4, 5, 6, 128, 7, 8, 9, 255})});
  }
  {
    RawPng raw = layout(3, 1, 1, PNG_COLOR_TYPE_GRAY);
    // Samples fill a byte from its top bit: 1, 0, 1, then five bits of padding. They are scaled to
    // the full range, so 1 becomes 255.
    raw.rows = {{0b101'00000}};
    cases.push_back({"1-bit grey", raw, image_of(3, 1, Mode::L, {255, 0, 255})});
  }
  {
    RawPng raw = layout(2, 1, 8, PNG_COLOR_TYPE_GRAY_ALPHA);
    // Pairs of grey and alpha. Grey is copied to three bands, and the second pixel keeps its 77
    // although its alpha is 0.
    raw.rows = {{9, 200, 77, 0}};
    cases.push_back({"grey and alpha", raw, image_of(2, 1, Mode::RGBA, {9, 9, 9, 200, 77, 77, 77, 0})});
  }
  {
    RawPng raw = layout(2, 1, 8, PNG_COLOR_TYPE_GRAY);
    raw.grey_transparent = true;
    raw.transparent_grey.gray = 40;
    // 40 equals the transparent value and gets alpha 0 but keeps its colour; 41, one step away,
    // stays opaque.
    raw.rows = {{40, 41}};
    cases.push_back({"grey with a transparent value", raw, image_of(2, 1, Mode::RGBA, {40, 40, 40, 0, 41, 41, 41, 255})});
  }
  {
    RawPng raw = layout(1, 2, 16, PNG_COLOR_TYPE_RGB);
    // Samples are big-endian and reduced to their high byte, not rounded: 0x00FF gives 0 and
    // 0x0100 gives 1.
    raw.rows = {{0x12, 0x34, 0xAB, 0xCD, 0xFF, 0x01}, {0, 0xFF, 1, 0, 0x80, 0x80}};
    cases.push_back({"16-bit RGB", raw, image_of(1, 2, Mode::RGB, {0x12, 0xAB, 0xFF, 0, 1, 0x80})});
  }
  {
    RawPng raw = layout(2, 1, 16, PNG_COLOR_TYPE_GRAY);
    raw.rows = {{0xFE, 0xFF, 0x01, 0x00}};
    cases.push_back({"16-bit grey", raw, image_of(2, 1, Mode::L, {0xFE, 0x01})});
  }
  {
    const Image source = test_support::busy_image(13, 11, Mode::RGB);
    // 13 by 11 is no multiple of Adam7's 8 by 8 block, so the passes have partial blocks at the
    // right and bottom edges.
    RawPng raw = layout(13, 11, 8, PNG_COLOR_TYPE_RGB, true);
    for (int y = 0; y < 11; ++y) raw.rows.emplace_back(source.row(y), source.row(y) + source.stride());
    cases.push_back({"interlaced", raw, source.copy()});
  }
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write_raw_png(dir / "layout.png", c.raw);
    const ImageFile read = read_image(dir / "layout.png");
    EXPECT_EQ(read.image.mode(), c.expected.mode());
    EXPECT_EQ(read.image, c.expected);
    // The info call must name the mode that a full read gives, not the stored colour type: grey
    // with a transparent value is RGBA in both.
    EXPECT_EQ(read_image_info(dir / "layout.png").mode, c.expected.mode());
  }
}

// Plain 8-bit files are inflated in one piece and unfiltered by vector kernels: every filter
// on every mode, rows whose length is not a multiple of the vector width, many IDAT chunks.
TEST(Png, WholeBufferDecodingGivesLibpngsPixelsForEveryFilter) {
  const std::pair<const char*, int> filters[] = {{"none", PNG_FILTER_NONE},   {"sub", PNG_FILTER_SUB},
                                                 {"up", PNG_FILTER_UP},       {"average", PNG_FILTER_AVG},
                                                 {"Paeth", PNG_FILTER_PAETH}, {"adaptive", 0}};
  TempDir dir;
  for (const Mode mode : {Mode::L, Mode::RGB, Mode::RGBA})
    for (const auto& [name, filter] : filters) {
      SCOPED_TRACE(mode_name(mode) + " " + name);
      // Rows of 203, 609 and 812 bytes: none is a multiple of 16, so each mode leaves a remainder
      // after the vector loop.
      const Image image = test_support::busy_image(203, 97, mode);
      write_raw_png(dir / "f.png", raw_of(image, filter));
      EXPECT_EQ(read_image(dir / "f.png").image, image);
    }
}

// A damaged file reads as libpng reads it: the same pixels or the same message.
TEST(Png, DamagedDataFailsAsWithLibpng) {
  TempDir dir;
  Image image(300, 200, Mode::RGB);  // noise, so the data spans many chunks
  std::uint32_t state = 1;
  for (std::size_t i = 0; i < image.byte_size(); ++i) {
    // A linear congruential generator with a fixed start, wrapping at 32 bits, gives the same
    // noise on every run. The top byte is taken because the low bits of such a generator repeat
    // after short periods.
    state = state * 1664525u + 1013904223u;
    image.data()[i] = static_cast<std::uint8_t>(state >> 24);
  }
  write_raw_png(dir / "good.png", raw_of(image, 0));
  const std::vector<char> good = file_bytes(dir / "good.png");
  ASSERT_GT(good.size(), 100000u);  // libpng writes 8 KB IDAT chunks: many of them
  struct Case {
    const char* name;
    std::function<void(std::vector<char>&)> damage;
  };
  // Each entry edits the bytes in place. IEND has no data, so it is 12 bytes long: length, type
  // and checksum of four bytes each.
  const Case cases[] = {
      {"a flipped byte in the middle", [](std::vector<char>& b) { b[b.size() / 2] ^= 0x10; }},
      {"cut in the middle", [](std::vector<char>& b) { b.resize(b.size() / 2); }},
      {"without IEND", [](std::vector<char>& b) { b.erase(b.end() - 12, b.end()); }},
      {"bytes after IEND", [](std::vector<char>& b) { b.insert(b.end(), 100, 'x'); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh copy for each case, so that damage does not add up.
    std::vector<char> bytes = good;
    c.damage(bytes);
    put_bytes(dir / "bad.png", bytes);
    const auto fast = outcome([&] { return read_image(dir / "bad.png"); });
    const auto libpng =
        outcome([&] { return detail::read_png(dir / "bad.png", detail::PngDecoding::row_by_row); });
    // The variants are equal only if both hold an image or both a message, and the contents match.
    // Both reads use the same path, so a file name in a message cannot make them differ.
    EXPECT_EQ(fast, libpng);
  }
}

TEST(Png, WriterOutputDecodesExactlyWithLibpng) {
  struct Case {
    const char* name;
    Image image;
    int level;
  };
  Case cases[] = {
      // Several strips and more than one batch of strips, so seams and dictionaries count.
      {"tall RGB, fast default", test_support::busy_image(300, 5000, Mode::RGB), -1},
      {"tall L, level 9", test_support::busy_image(200, 3000, Mode::L), 9},
      {"RGBA, stored", test_support::busy_image(50, 40, Mode::RGBA), 0},
      // Rows longer than the deflate window and than a strip.
      {"wide rows", test_support::busy_image(150000, 5, Mode::RGBA), -1},
      {"one pixel", Image(1, 1, Mode::L, white), -1},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteOptions options;
    options.png_compression = c.level;
    write_image(dir / "w.png", c.image, Resolution{300, 300}, options);
    // Decoded by the test helper, not by read_image, so that an error shared by the library's
    // writer and reader cannot hide itself.
    EXPECT_EQ(test_support::read_png((dir / "w.png").string(), c.image.mode()), c.image);
  }
}

TEST(Png, WriterMakesTheSameBytesForOneAndTwoThreads) {
  const Image image = test_support::busy_image(400, 4000, Mode::RGB);
  TempDir dir;
  set_thread_count(1);
  write_image(dir / "one.png", image);
  set_thread_count(2);
  write_image(dir / "two.png", image);
  // The thread count outlives the test, so it is put back to 0 for the tests that follow.
  set_thread_count(0);
  EXPECT_EQ(file_bytes(dir / "one.png"), file_bytes(dir / "two.png"));
}

// Prints carry flat margins and patterns of repeated rows; the fast default must still
// shrink them to almost nothing (a fixed filter with run-length matching does not).
TEST(Png, FastDefaultShrinksFlatAndRepeatedContent) {
  // Rows 100 to 899 are identical, with black bars 9 pixels wide every 37, between white margins
  // of 100 rows.
  Image pattern(3000, 1000, Mode::RGB, white);
  for (int y = 100; y < 900; ++y)
    for (int x = 0; x < 3000; ++x)
      if (x % 37 < 9) pattern.at(x, y, 0) = pattern.at(x, y, 1) = pattern.at(x, y, 2) = 0;
  TempDir dir;
  write_image(dir / "pattern.png", pattern);
  // The pixels take 3000 · 1000 · 3 = 9,000,000 bytes, so the file must stay below 45,000.
  EXPECT_LT(std::filesystem::file_size(dir / "pattern.png"), pattern.byte_size() / 200);
  EXPECT_EQ(read_image(dir / "pattern.png").image, pattern);
}
