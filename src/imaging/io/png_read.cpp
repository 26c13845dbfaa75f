// SPDX-License-Identifier: GPL-3.0-or-later
// PNG reading with libpng. libpng reports errors by longjmp, so every call into it happens
// inside a C-style function that holds no C++ object with a destructor and returns false on
// failure; the C++ side throws afterwards. The image data of plain 8-bit files is inflated
// in one call instead (png_inflate.cpp); libpng reads their header and decodes the rest.
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "imaging/io/codec_detail.h"
#include "imaging/io/image_rows_detail.h"
#include "imaging/io/png_detail.h"

namespace imaging::detail {

namespace {

// Plain data shared with the libpng callbacks.
struct PngReadState {
  std::FILE* file = nullptr;
  png_structp png = nullptr;
  png_infop info = nullptr;
  char message[256] = {};
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  int channels = 0;
  int passes = 1;
  bool plain = false;  // 8-bit grey, RGB or RGBA, not interlaced: nothing to convert
  bool has_resolution = false;
  png_uint_32 x_ppm = 0;
  png_uint_32 y_ppm = 0;
  png_bytep icc = nullptr;  // owned by `info`
  png_uint_32 icc_length = 0;
  png_alloc_size_t chunk_limit = 0;  // the most one chunk (or a profile inflated from one) may take
};

void on_png_error(png_structp png, png_const_charp message) {
  auto* state = static_cast<PngReadState*>(png_get_error_ptr(png));
  std::snprintf(state->message, sizeof state->message, "%s", message);
  png_longjmp(png, 1);
}

void on_png_warning(png_structp, png_const_charp) {}

// Reads the header and sets up the conversion to 8-bit L, RGB or RGBA.
bool png_read_header(PngReadState* s) {
  png_byte signature[8];
  if (std::fread(signature, 1, 8, s->file) != 8 || png_sig_cmp(signature, 0, 8) != 0) {
    std::snprintf(s->message, sizeof s->message, "not a PNG file");
    return false;
  }
  s->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, s, on_png_error, on_png_warning);
  if (!s->png) return false;
  s->info = png_create_info_struct(s->png);
  if (!s->info) return false;
  if (setjmp(png_jmpbuf(s->png))) return false;
  png_init_io(s->png, s->file);
  png_set_sig_bytes(s->png, 8);
  // A chunk's stated length is not trusted: chunks the reader has no use for (texts,
  // suggested palettes, EXIF, private ones) are skipped without being held, and no other
  // may take more than the file could hold, so a few bytes claiming gigabytes cost nothing.
  static constexpr png_byte unused[] = "tEXt\0zTXt\0iTXt\0sPLT\0eXIf";
  png_set_keep_unknown_chunks(s->png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
  png_set_keep_unknown_chunks(s->png, PNG_HANDLE_CHUNK_NEVER, unused, 5);
  png_set_chunk_malloc_max(s->png, s->chunk_limit);
  png_read_info(s->png, s->info);

  const int colour = png_get_color_type(s->png, s->info);
  const bool transparent = png_get_valid(s->png, s->info, PNG_INFO_tRNS) != 0;
  s->plain =
      png_get_bit_depth(s->png, s->info) == 8 && !transparent &&
      png_get_interlace_type(s->png, s->info) == PNG_INTERLACE_NONE &&
      (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_RGB || colour == PNG_COLOR_TYPE_RGB_ALPHA);
  if (png_get_bit_depth(s->png, s->info) == 16) png_set_strip_16(s->png);
  if (colour == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(s->png);
  if (colour == PNG_COLOR_TYPE_GRAY) png_set_expand_gray_1_2_4_to_8(s->png);
  if (transparent) png_set_tRNS_to_alpha(s->png);
  // Grey with alpha (stored, or from a transparent grey value) becomes RGBA.
  if ((colour == PNG_COLOR_TYPE_GRAY && transparent) || colour == PNG_COLOR_TYPE_GRAY_ALPHA)
    png_set_gray_to_rgb(s->png);
  s->passes = png_set_interlace_handling(s->png);
  png_read_update_info(s->png, s->info);

  s->width = png_get_image_width(s->png, s->info);
  s->height = png_get_image_height(s->png, s->info);
  s->channels = png_get_channels(s->png, s->info);
  png_uint_32 x = 0, y = 0;
  int unit = 0;
  if (png_get_pHYs(s->png, s->info, &x, &y, &unit) && unit == PNG_RESOLUTION_METER && x > 0 && y > 0) {
    s->has_resolution = true;
    s->x_ppm = x;
    s->y_ppm = y;
  }
  png_charp icc_name = nullptr;
  int icc_compression = 0;
  if (!png_get_iCCP(s->png, s->info, &icc_name, &icc_compression, &s->icc, &s->icc_length)) {
    s->icc = nullptr;
    s->icc_length = 0;
  }
  return true;
}

// Decodes every row (every pass for interlaced files) into rows of `stride` bytes.
bool png_read_pixels(PngReadState* s, png_bytep pixels, size_t stride) {
  if (setjmp(png_jmpbuf(s->png))) return false;
  for (int pass = 0; pass < s->passes; ++pass)
    for (png_uint_32 y = 0; y < s->height; ++y) png_read_row(s->png, pixels + stride * y, nullptr);
  return true;
}

// Decodes the next row of a file that is not interlaced.
bool png_read_next_row(PngReadState* s, png_bytep row) {
  if (setjmp(png_jmpbuf(s->png))) return false;
  png_read_row(s->png, row, nullptr);
  return true;
}

// Owns the libpng structures; a member of its own so that they are freed when the
// reader's constructor throws.
struct PngStructs : PngReadState {
  PngStructs() = default;
  ~PngStructs() { png_destroy_read_struct(&png, &info, nullptr); }
  PngStructs(const PngStructs&) = delete;
  PngStructs& operator=(const PngStructs&) = delete;
};

class PngReader {
 public:
  PngReader(const std::filesystem::path& path, PngDecoding decoding)
      : m_path(path), m_file(open_input(path)), m_decoding(decoding) {
    m_state.file = m_file.get();
    // No chunk can hold more than the file, and none is allowed less than 16 MB, room for
    // any colour profile inflated from a small file.
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    m_state.chunk_limit = std::max<png_alloc_size_t>(error ? 0 : size, png_alloc_size_t{16} << 20);
    if (!png_read_header(&m_state)) fail();
  }

  ImageInfo info() const {
    ImageInfo info;
    info.width = static_cast<int>(m_state.width);
    info.height = static_cast<int>(m_state.height);
    info.mode = m_state.channels == 1 ? Mode::L : m_state.channels == 3 ? Mode::RGB : Mode::RGBA;
    // Pixels per metre to dots per inch: ppm × 254 / 10000, one correctly rounded division,
    // so 9000 ppm gives exactly 228.6.
    if (m_state.has_resolution)
      info.resolution = Resolution{m_state.x_ppm * 254.0 / 10000.0, m_state.y_ppm * 254.0 / 10000.0};
    info.profile = profile_read(m_state.icc, m_state.icc_length, info.mode);
    return info;
  }

  ImageFile read() {
    ImageInfo header = info();
    if (m_state.channels != 1 && m_state.channels != 3 && m_state.channels != 4)
      fail_read(m_path, "unexpected PNG layout");
    check_decoded_size(m_path, header.width, header.height, m_state.channels);
    if (m_decoding == PngDecoding::whole_buffer && m_state.plain) {
      Image image = inflate_png_pixels(m_file.get(), header.width, header.height, header.mode);
      if (!image.empty()) return {std::move(image), header.resolution, std::move(header.profile)};
      // Something unusual: libpng decodes the file again and names the fault, if any.
      return PngReader(m_path, PngDecoding::row_by_row).read();
    }
    Image image = Image::uninitialized(header.width, header.height, header.mode);
    if (!png_read_pixels(&m_state, image.data(), image.stride())) fail();
    return {std::move(image), header.resolution, std::move(header.profile)};
  }

  /// The rows in order into `target`. An interlaced file spreads every row over seven
  /// passes, so it is decoded whole first.
  ImageInfo read_rows(RowTarget& target) {
    ImageInfo header = info();
    if (m_state.channels != 1 && m_state.channels != 3 && m_state.channels != 4)
      fail_read(m_path, "unexpected PNG layout");
    target.start(header);
    const auto stride = static_cast<std::size_t>(header.width) * m_state.channels;
    if (m_state.passes > 1) {
      const ImageFile whole = read();
      for (int y = 0; y < header.height; ++y) {
        std::memcpy(target.row(y), whole.image.row(y), stride);
        target.rows_done(y + 1);
      }
      return header;
    }
    for (int y = 0; y < header.height; ++y) {
      if (!png_read_next_row(&m_state, target.row(y))) fail();
      target.rows_done(y + 1);
    }
    return header;
  }

 private:
  [[noreturn]] void fail() const {
    if (std::strcmp(m_state.message, "not a PNG file") == 0) fail_read(m_path, m_state.message);
    if (std::ferror(m_file.get())) fail_read(m_path, errno_text(errno));
    // A chunk claiming more than the file holds is a file cut short.
    if (std::feof(m_file.get()) || std::strstr(m_state.message, "chunk data is too large"))
      fail_read(m_path, "the file is truncated");
    if (m_state.message[0] == 0) fail_read(m_path, "out of memory");
    fail_read(m_path, std::string("corrupt PNG data (") + m_state.message + ")");
  }

  std::filesystem::path m_path;
  FilePtr m_file;
  PngDecoding m_decoding;
  PngStructs m_state;
};

}  // namespace

ImageInfo read_png_info(const std::filesystem::path& path) {
  return PngReader(path, PngDecoding::row_by_row).info();
}

ImageFile read_png(const std::filesystem::path& path, PngDecoding decoding) {
  return PngReader(path, decoding).read();
}

ImageInfo read_png_rows(const std::filesystem::path& path, RowTarget& target) {
  return PngReader(path, PngDecoding::row_by_row).read_rows(target);
}

}  // namespace imaging::detail
