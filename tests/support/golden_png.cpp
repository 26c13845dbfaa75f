// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/golden_png.h"

#include <png.h>

#include <stdexcept>

namespace test_support {

namespace {

// Each of these formats has one byte per sample, which lets both functions below hand the image's
// buffer to libpng directly. CMYK leaves the switch and reaches the throw.
png_uint_32 png_format(imaging::Mode mode) {
  switch (mode) {
    case imaging::Mode::L: return PNG_FORMAT_GRAY;
    case imaging::Mode::RGB: return PNG_FORMAT_RGB;
    case imaging::Mode::RGBA: return PNG_FORMAT_RGBA;
    case imaging::Mode::CMYK: break;
  }
  throw std::invalid_argument("Golden images are L, RGB or RGBA, not CMYK");
}

}  // namespace

imaging::Image read_png(const std::string& path, imaging::Mode mode) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str()))
    throw std::runtime_error("Cannot read " + path + ": " + png.message);
  // The first call filled in the file's size and own format. Replacing the format before the
  // finishing call makes libpng convert while decoding, so a grey file read as RGB arrives with
  // three samples per pixel.
  png.format = png_format(mode);
  imaging::Image image(static_cast<int>(png.width), static_cast<int>(png.height), mode);
  if (!png_image_finish_read(&png, nullptr, image.data(), static_cast<png_int_32>(image.stride()), nullptr))
    throw std::runtime_error("Cannot read " + path + ": " + png.message);
  return image;
}

void write_png(const std::string& path, const imaging::Image& image) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width());
  png.height = static_cast<png_uint_32>(image.height());
  png.format = png_format(image.mode());
  // The 0 says that the samples are 8-bit already and need no reduction. An unsupported mode has
  // thrown above, before the file is opened.
  if (!png_image_write_to_file(&png, path.c_str(), 0, image.data(), static_cast<png_int_32>(image.stride()),
                               nullptr))
    throw std::runtime_error("Cannot write " + path + ": " + png.message);
}

}  // namespace test_support
