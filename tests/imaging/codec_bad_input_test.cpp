// SPDX-License-Identifier: GPL-3.0-or-later
// Files a user may hand the codecs by mistake, and destinations that cannot be written:
// each ends in an ImageIoError naming the file and the cause, never a crash, a partial
// image or a half-written file.
#include <gtest/gtest.h>
#include <tiffio.h>
#include <zlib.h>

#include <cstdio>
// clang-format off
#include <jpeglib.h>
// clang-format on

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "imaging/errors.h"
#include "imaging/io/codec.h"
#include "imaging/io/image_text.h"
#include "support/file_size_limit.h"
#include "support/stored_tiff.h"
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

// A GIF whose one frame is 0 pixels wide and 5 high.
Bytes empty_frame_gif() {
  Bytes out = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0, 0, 0, 255, 255, 255};
  out.insert(out.end(), {0x2C, 0, 0, 0, 0, 0, 0, 5, 0, 0, 2, 2, 0x4C, 0x01, 0, ';'});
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
      {"empty.gif", bytes(empty_frame_gif()), "Cannot read empty.gif: corrupt GIF data (a frame of 0 x 5 pixels)"},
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

namespace {

// Where the data of strip or tile `index` of a TIFF lie.
std::pair<std::size_t, std::size_t> chunk_bytes(const fs::path& path, std::uint32_t index) {
  TIFF* tiff = TIFFOpen(path.c_str(), "r");
  if (!tiff) return {0, 0};
  const auto offset = static_cast<std::size_t>(TIFFGetStrileOffset(tiff, index));
  const auto count = static_cast<std::size_t>(TIFFGetStrileByteCount(tiff, index));
  TIFFClose(tiff);
  return {offset, count};
}

// A busy RGB picture in `spec`'s layout, with the middle of chunk `index` overwritten (or
// an end marker put there, for JPEG).
Bytes tiff_with_damaged_chunk(const fs::path& path, test_support::StoredTiff spec, std::uint32_t index) {
  spec.width = spec.height = 64;
  spec.photometric = PHOTOMETRIC_RGB;
  spec.samples = 3;
  test_support::write_stored_tiff(path, spec, [](std::uint32_t x, std::uint32_t y, int s) {
    return (x * 37 + y * 11 + static_cast<unsigned>(s) * 101 + ((x * y) % 7) * 19) & 255u;
  });
  const auto [offset, count] = chunk_bytes(path, index);
  Bytes bytes = file_bytes(path);
  if (spec.compression != COMPRESSION_JPEG) return damaged(std::move(bytes), offset + count / 3, count / 3);
  bytes[offset + count / 2] = 0xFF;
  bytes[offset + count / 2 + 1] = 0xD9;
  return bytes;
}

// A TIFF of a few bytes claiming width × height pixels of `samples` 8-bit samples.
Bytes tiny_tiff_claiming(const fs::path& path, std::uint32_t width, std::uint32_t height, std::uint16_t samples,
                         std::uint16_t compression) {
  TIFF* tiff = TIFFOpen(path.c_str(), "w");
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, samples);
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, samples >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK);
  TIFFSetField(tiff, TIFFTAG_COMPRESSION, compression);
  TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, height);
  char some_bytes[4] = {1, 2, 3, 4};
  TIFFWriteRawStrip(tiff, 0, some_bytes, sizeof some_bytes);
  TIFFClose(tiff);
  return file_bytes(path);
}

// A baseline JPEG of a busy 64 × 64 picture with a restart marker after every MCU row.
Bytes jpeg_with_restarts(const fs::path& path) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  jpeg_stdio_dest(&info, file);
  info.image_width = info.image_height = 64;
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  info.restart_in_rows = 1;
  jpeg_start_compress(&info, TRUE);
  const Image picture = test_support::busy_image(64, 64, Mode::RGB);
  for (int y = 0; y < 64; ++y) {
    JSAMPROW row = const_cast<JSAMPROW>(picture.row(y));
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::fclose(file);
  return file_bytes(path);
}

}  // namespace

// Damage that a decoder notices ends the read in every layout and codec, never a picture
// with garbled blocks, rows or grey bands; a header claiming more pixels than its data
// can hold is refused before any memory is taken.
TEST(CodecBadInput, DamagedDataIsRefusedInEveryLayout) {
  TempDir dir;
  using test_support::StoredTiff;
  const fs::path scratch = dir / "scratch";
  StoredTiff tiles;
  tiles.tiled = true;
  tiles.compression = COMPRESSION_LZW;
  StoredTiff planes;
  planes.separate = true;
  planes.compression = COMPRESSION_LZW;
  StoredTiff jpeg_tiles = tiles;
  jpeg_tiles.compression = COMPRESSION_JPEG;

  // JPEG: cut short with an end marker appended; a restart interval cut out; a frame header
  // claiming twice the scan's width.
  const Bytes jpeg = valid_file(dir / "v.jpg");
  Bytes cut_jpeg = cut(jpeg, 0.6);
  cut_jpeg.insert(cut_jpeg.end(), {0xFF, 0xD9});
  Bytes no_restart = jpeg_with_restarts(scratch);
  const std::size_t rst0 = after_marker(no_restart, 0xD0), rst1 = after_marker(no_restart, 0xD1);
  ASSERT_GT(rst1, rst0);
  no_restart.erase(no_restart.begin() + static_cast<std::ptrdiff_t>(rst0 - 2), no_restart.begin() + static_cast<std::ptrdiff_t>(rst1 - 2));
  Bytes wide_frame = jpeg;
  const std::size_t sof = after_marker(jpeg, 0xC0);
  wide_frame[sof + 6] = 128;  // width 64 → 128: length(2), precision(1), height(2), width(2)

  struct Case {
    const char* name;
    Bytes bytes;
    std::string expected;  // the start of the message
  };
  const Case cases[] = {
      {"tile.tif", tiff_with_damaged_chunk(scratch, tiles, 5), "Cannot read tile.tif: corrupt TIFF data ("},
      {"plane.tif", tiff_with_damaged_chunk(scratch, planes, 17), "Cannot read plane.tif: corrupt TIFF data ("},
      {"jpeg.tif", tiff_with_damaged_chunk(scratch, jpeg_tiles, 6),
       "Cannot read jpeg.tif: corrupt TIFF data (JPEG: premature end of data segment)"},
      {"zstd.tif", tiny_tiff_claiming(scratch, 8194, 21250, 1, COMPRESSION_ZSTD), "Cannot read zstd.tif: the file is truncated"},
      {"jpeg-claim.tif", tiny_tiff_claiming(scratch, 8194, 21250, 3, COMPRESSION_JPEG),
       "Cannot read jpeg-claim.tif: the file is truncated"},
      {"samples.tif", tiny_tiff_claiming(scratch, 2, 2, 9, COMPRESSION_NONE), "Cannot read samples.tif: corrupt TIFF data (the size stored for its strip is wrong)"},
      {"cut.jpg", cut_jpeg, "Cannot read cut.jpg: corrupt JPEG data (premature end of data segment)"},
      {"restart.jpg", no_restart, "Cannot read restart.jpg: corrupt JPEG data (found marker 0xd1 instead of RST0)"},
      {"wide.jpg", wide_frame, "Cannot read wide.jpg: corrupt JPEG data ("},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    put_bytes(dir / c.name, c.bytes);
    const std::string message = read_error(dir / c.name);
    EXPECT_EQ(message.substr(0, c.expected.size()), c.expected) << message;
  }
}

namespace {

// A PNG header (1 × 1 RGB) followed by a chunk of `type` that claims `length` bytes and
// holds `data`, then nothing.
Bytes png_with_lying_chunk(const char* type, std::uint32_t length, const Bytes& data) {
  Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  Bytes ihdr;
  big_endian(ihdr, 1);
  big_endian(ihdr, 1);
  ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});
  png_chunk(out, "IHDR", ihdr);
  big_endian(out, length);
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

// The peak of this process's address space, in bytes.
std::uint64_t peak_address_space() {
  std::ifstream status("/proc/self/status");
  std::string key;
  std::uint64_t kib = 0;
  while (status >> key) {
    if (key == "VmPeak:" && status >> kib) return kib * 1024;
    status.ignore(4096, '\n');
  }
  return 0;
}

}  // namespace

// A chunk length claiming gigabytes costs nothing, to the picture's reader and to the
// reader of text records alike (which set aside and zeroed 2 GB for a lying tEXt): each file is
// read in a fresh process whose address space may grow by no more than 256 MB on the way,
// and refused as cut short.
TEST(CodecBadInput, LyingPngChunksTakeNoMemory) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  TempDir dir;
  const std::uint32_t two_gb = 0x7ffffff0;
  const std::pair<const char*, Bytes> files[] = {
      {"text.png", png_with_lying_chunk("tEXt", two_gb, {'k', 0, 'v'})},
      {"ztext.png", png_with_lying_chunk("zTXt", two_gb, {'k', 0, 0})},
      {"itext.png", png_with_lying_chunk("iTXt", two_gb, {'k', 0, 0, 0})},
      {"palette.png", png_with_lying_chunk("sPLT", two_gb, {'p', 0, 8})},
      {"private.png", png_with_lying_chunk("prVt", two_gb, {1, 2, 3})},
      {"profile.png", png_with_lying_chunk("iCCP", two_gb, {'i', 0, 0})},
  };
  for (const auto& [name, bytes] : files) {
    SCOPED_TRACE(name);
    const fs::path path = dir / name;
    put_bytes(path, bytes);
    const std::string expected = std::string("Cannot read ") + name + ": the file is truncated";
    EXPECT_EXIT(
        {
          const std::uint64_t before = peak_address_space();
          // The text records are read without the pixels; a lying length gives none.
          const bool refused = read_error(path) == expected && read_image_text(path).empty();
          std::exit(refused && peak_address_space() - before < (256u << 20) ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
  }
}
