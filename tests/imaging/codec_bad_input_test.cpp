// SPDX-License-Identifier: GPL-3.0-or-later
// Files a user may hand the codecs by mistake, and destinations that cannot be written:
// each ends in an ImageIoError naming the file and the cause, never a crash, a partial
// image or a half-written file.
#include <gtest/gtest.h>
#include <tiffio.h>
#include <zlib.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "imaging/errors.h"
#include "imaging/io/codec.h"
#include "support/file_size_limit.h"
#include "support/temp_dir.h"
#include "support/test_images.h"

using namespace imaging;
using test_support::TempDir;
namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<unsigned char>;

Bytes file_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void put_bytes(const fs::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A valid file of the format named by `path`, as bytes.
Bytes valid_file(const fs::path& path) {
  write_image(path, test_support::smooth_image(64, 64, Mode::RGB), Resolution{300, 300});
  Bytes bytes = file_bytes(path);
  fs::remove(path);
  return bytes;
}

void big_endian(Bytes& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<unsigned char>(v >> shift));
}

void png_chunk(Bytes& out, const char* type, const Bytes& data) {
  big_endian(out, static_cast<std::uint32_t>(data.size()));
  Bytes body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  out.insert(out.end(), body.begin(), body.end());
  big_endian(out, static_cast<std::uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
}

// A well-formed PNG header claiming width × height RGBA pixels, followed by a few bytes of data.
Bytes huge_png(std::uint32_t width, std::uint32_t height) {
  Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  Bytes ihdr;
  big_endian(ihdr, width);
  big_endian(ihdr, height);
  ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
  png_chunk(out, "IHDR", ihdr);
  png_chunk(out, "IDAT", {0x78, 0x01, 0x01, 0x00, 0x00, 0xff, 0xff});
  return out;
}

// A TIFF directory claiming width × height RGBA pixels, without pixel data.
void write_huge_tiff(const fs::path& path, std::uint32_t width, std::uint32_t height) {
  TIFF* tiff = TIFFOpen(path.c_str(), "w");
  ASSERT_NE(tiff, nullptr);
  const std::uint16_t alpha[] = {EXTRASAMPLE_UNASSALPHA};
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 4);
  TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, alpha);
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, height);
  char some_bytes[16] = {};
  TIFFWriteRawStrip(tiff, 0, some_bytes, sizeof some_bytes);
  TIFFClose(tiff);
}

// An arithmetic-coded progressive JPEG header claiming a 65500 x 65500 grey image, with one
// byte of data: its decoder would keep every block of the image before reading it.
Bytes huge_arithmetic_jpeg() {
  return {0xFF, 0xD8, 0xFF, 0xCA, 0, 11, 8, 0xFF, 0xDC, 0xFF, 0xDC, 1, 1, 0x11, 0,
          0xFF, 0xDA, 0, 8, 1, 1, 0x00, 0, 0, 0, 0};
}

// A GIF whose 9800 x 9800 screen holds one 1 x 1 frame.
Bytes huge_screen_gif() {
  Bytes out = {'G', 'I', 'F', '8', '9', 'a', 0x48, 0x26, 0x48, 0x26, 0x80, 0, 0, 0, 0, 0, 255, 255, 255};
  out.insert(out.end(), {0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x4C, 0x01, 0, ';'});
  return out;
}

// Overwrites `count` bytes from `offset` with a pattern that no decoder accepts silently.
Bytes damaged(Bytes bytes, std::size_t offset, std::size_t count) {
  for (std::size_t i = offset; i < offset + count && i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(0xA5 ^ i);
  return bytes;
}

Bytes cut(Bytes bytes, double fraction) {
  bytes.resize(static_cast<std::size_t>(static_cast<double>(bytes.size()) * fraction));
  return bytes;
}

// The offset just past a JPEG marker (0xFF, code).
std::size_t after_marker(const Bytes& bytes, unsigned char code) {
  for (std::size_t i = 0; i + 1 < bytes.size(); ++i)
    if (bytes[i] == 0xFF && bytes[i + 1] == code) return i + 2;
  return 0;
}

std::string read_error(const fs::path& path) {
  try {
    read_image(path);
  } catch (const ImageIoError& e) {
    return e.what();
  }
  return "no error";
}

}  // namespace

TEST(CodecBadInput, EveryBadFileGivesAClearMessage) {
  TempDir dir;
  struct Case {
    const char* file;
    std::function<void(const fs::path&)> make;
    std::string expected;  // the whole message, or its start when it ends in "..."
  };
  const auto bytes = [](Bytes data) { return [data](const fs::path& p) { put_bytes(p, data); }; };
  const auto text = [](const char* data) {
    return [data](const fs::path& p) { std::ofstream(p) << data; };
  };
  const Bytes png = valid_file(dir / "v.png");
  const Bytes jpeg = valid_file(dir / "v.jpg");
  const Bytes tiff = valid_file(dir / "v.tif");
  const Bytes gif = valid_file(dir / "v.gif");
  Bytes jpeg_zero_height = jpeg;
  const std::size_t sof = after_marker(jpeg, 0xC0);
  ASSERT_GT(sof, 0u);
  jpeg_zero_height[sof + 3] = jpeg_zero_height[sof + 4] = 0;  // length(2), precision(1), height(2)

  const std::vector<Case> cases = {
      {"missing.png", [](const fs::path&) {}, "Cannot read missing.png: No such file or directory"},
      {"folder.png", [](const fs::path& p) { fs::create_directory(p); },
       "Cannot read folder.png: it is a folder, not a file"},
      {"empty.jpg", text(""), "Cannot read empty.jpg: the file is empty"},
      {"notes.bmp", text("BM"), "Cannot read notes.bmp: not a supported image type (use .png, .jpg, .tif or .gif)"},
      {"view007.png", text("this is a text file, not a picture"), "Cannot read view007.png: not a PNG file"},
      {"short.png", bytes(cut(png, 0.5)), "Cannot read short.png: the file is truncated"},
      {"header.png", bytes(cut(png, 0.05)), "Cannot read header.png: the file is truncated"},
      {"damaged.png", bytes(damaged(png, png.size() / 2, 8)), "Cannot read damaged.png: corrupt PNG data (IDAT: ..."},
      {"huge.png", bytes(huge_png(100000, 100000)),
       "Cannot read huge.png: the image of 100000 x 100000 pixels needs 40.0 GB of memory, more than the..."},
      {"photo.jpg", text("GIF89a is not what a JPEG starts with"), "Cannot read photo.jpg: not a JPEG file"},
      {"short.jpg", bytes(cut(jpeg, 0.5)), "Cannot read short.jpg: the file is truncated"},
      {"header.jpg", bytes(cut(jpeg, 0.02)), "Cannot read header.jpg: the file is truncated"},
      {"huge.jpg", bytes(huge_arithmetic_jpeg()), "Cannot read huge.jpg: the file is truncated"},
      {"zero.jpg", bytes(jpeg_zero_height), "Cannot read zero.jpg: corrupt JPEG data (Empty JPEG image (DNL not supported))"},
      {"scan.tif", text("II* but nothing else of a TIFF file"), "Cannot read scan.tif: not a TIFF file"},
      {"short.tif", bytes(cut(tiff, 0.5)), "Cannot read short.tif: the file is truncated"},
      {"header.tif", bytes(cut(tiff, 0.001)), "Cannot read header.tif: the file is truncated"},
      {"damaged.tif", bytes(damaged(tiff, tiff.size() - 120, 60)), "Cannot read damaged.tif: ..."},
      {"huge.tif", [](const fs::path& p) { write_huge_tiff(p, 100000, 100000); },
       "Cannot read huge.tif: the image of 100000 x 100000 pixels needs 40.0 GB of memory, more than the..."},
      {"anim.gif", text("PNG? no, not a GIF either"), "Cannot read anim.gif: not a GIF file"},
      {"short.gif", bytes(cut(gif, 0.5)), "Cannot read short.gif: the file is truncated"},
      {"header.gif", bytes(cut(gif, 0.01)), "Cannot read header.gif: the file is truncated"},
      {"screen.gif", bytes(huge_screen_gif()),
       "Cannot read screen.gif: corrupt GIF data (a screen of 9800 x 9800 pixels is more than a file of 35 bytes can "
       "fill)"},
      {"damaged.gif", bytes(damaged(gif, 20, 30)), "Cannot read damaged.gif: ..."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const fs::path path = dir / c.file;
    c.make(path);
    const std::string message = read_error(path);
    if (c.expected.ends_with("..."))
      EXPECT_EQ(message.substr(0, c.expected.size() - 3), c.expected.substr(0, c.expected.size() - 3));
    else
      EXPECT_EQ(message, c.expected);
    // The header reader refuses the same files.
    // What is wrong with the file as a whole makes the header reader fail as well.
    const bool whole_file = c.expected.find("No such") != std::string::npos || c.expected.find("folder") != std::string::npos ||
                            c.expected.find("empty") != std::string::npos || c.expected.find(": not a ") != std::string::npos;
    if (whole_file) {
      EXPECT_THROW(read_image_info(path), ImageIoError);
    }
  }
}

TEST(CodecBadInput, FailedWritesLeaveNoFileBehind) {
  TempDir dir;
  put_bytes(dir / "not-a-folder", {1, 2, 3});
  fs::create_directory(dir / "taken.png");
  const Image image = test_support::smooth_image(16, 16, Mode::RGB);
  struct Case {
    fs::path path;
    std::string expected;
  };
  const Case cases[] = {
      {dir / "no-such-folder" / "print.png", "Cannot write print.png: No such file or directory"},
      {dir / "not-a-folder" / "print.tif", "Cannot write print.tif: Not a directory"},
      {dir / "taken.png", "Cannot write taken.png: Is a directory"},
      {dir / "print.bmp", "Cannot write print.bmp: not a supported image type (use .png, .jpg, .tif or .gif)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    try {
      write_image(c.path, image);
      ADD_FAILURE() << "written";
    } catch (const ImageIoError& e) {
      EXPECT_EQ(std::string(e.what()), c.expected);
    }
  }
  EXPECT_THROW(write_image(dir / "empty.png", Image()), ImageIoError);
  EXPECT_THROW(write_image(dir / "bad.png", image, Resolution{0, 300}), ImageIoError);
  // Only what the test made is left: no temporary files.
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir.path())) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"not-a-folder", "taken.png"}));
}

// The file system refusing more data half way (a full disk) keeps the old file intact.
TEST(CodecBadInput, WriteFailingHalfWayKeepsTheOldFile) {
  TempDir dir;
  const fs::path path = dir / "print.png";
  put_bytes(path, {'o', 'l', 'd'});
  // Noise, so that every format needs far more than the limit below.
  Image image(1000, 1000, Mode::RGB);
  std::uint32_t seed = 1;
  for (std::size_t i = 0; i < image.byte_size(); ++i) image.data()[i] = static_cast<std::uint8_t>((seed = seed * 1664525u + 1013904223u) >> 24);

  std::string message;
  {
    const test_support::FileSizeLimit full_disk(100000);
    for (const char* name : {"print.png", "print.jpg", "print.tif", "print.gif"}) {
      try {
        write_image(dir / name, image);
      } catch (const ImageIoError& e) {
        message += std::string(e.what()) + "\n";
      }
    }
  }

  EXPECT_EQ(message, "Cannot write print.png: File too large\nCannot write print.jpg: File too large\n"
                     "Cannot write print.tif: File too large\nCannot write print.gif: File too large\n");
  EXPECT_EQ(file_bytes(path), (Bytes{'o', 'l', 'd'}));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}
