// SPDX-License-Identifier: GPL-3.0-or-later
// JPEG reading with libjpeg-turbo: grey stays L, colour becomes RGB, CMYK and YCCK are
// converted to RGB (through the file's CMYK profile when it has one, cmyk_import.h; a file
// with Adobe's marker stores its inks inverted). libjpeg reports errors by longjmp, so each
// call into it sits in a C-style function without C++ objects that need destructors; the
// C++ side throws after.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <vector>

#include "imaging/errors.h"
#include "imaging/io/cmyk_import.h"
#include "imaging/io/codec_detail.h"
#include "imaging/io/image_rows_detail.h"
#include "imaging/io/jpeg_detail.h"

namespace imaging::detail {

namespace {

struct JpegReadState {
  JpegErrors errors;
  jpeg_decompress_struct info;
  bool created;
  bool cmyk;
  bool inverted_cmyk;  // Adobe writes CMYK with inverted samples
  JOCTET* icc;         // the embedded profile, malloc'ed by libjpeg; null when none
  unsigned icc_length;
};

bool jpeg_read_header_c(JpegReadState* s, std::FILE* file) {
  s->info.err = jpeg_errors_init(&s->errors);
  if (setjmp(s->errors.jump)) return false;
  jpeg_create_decompress(&s->info);
  s->created = true;
  jpeg_stdio_src(&s->info, file);
  jpeg_save_markers(&s->info, JPEG_APP0 + 2, 0xffff);
  jpeg_read_header(&s->info, TRUE);
  if (!jpeg_read_icc_profile(&s->info, &s->icc, &s->icc_length)) s->icc = nullptr;
  switch (s->info.jpeg_color_space) {
    case JCS_GRAYSCALE: s->info.out_color_space = JCS_GRAYSCALE; break;
    case JCS_CMYK:
    case JCS_YCCK:
      s->info.out_color_space = JCS_CMYK;
      s->cmyk = true;
      s->inverted_cmyk = s->info.saw_Adobe_marker;
      break;
    default: s->info.out_color_space = JCS_RGB; break;
  }
  jpeg_calc_output_dimensions(&s->info);
  return true;
}

// Grey or RGB rows straight into the image.
bool jpeg_read_pixels_c(JpegReadState* s, std::uint8_t* pixels, size_t stride) {
  if (setjmp(s->errors.jump)) return false;
  jpeg_start_decompress(&s->info);
  while (s->info.output_scanline < s->info.output_height) {
    JSAMPROW target = pixels + stride * s->info.output_scanline;
    jpeg_read_scanlines(&s->info, &target, 1);
  }
  return true;
}

bool jpeg_start_c(JpegReadState* s) {
  if (setjmp(s->errors.jump)) return false;
  jpeg_start_decompress(&s->info);
  return true;
}

// Decodes the next row after jpeg_start_c, as the file holds it (CMYK left to convert).
bool jpeg_read_next_row_c(JpegReadState* s, JSAMPROW row) {
  if (setjmp(s->errors.jump)) return false;
  jpeg_read_scanlines(&s->info, &row, 1);
  return true;
}

// Owns the libjpeg structures; a member of its own so that they are freed when the
// reader's constructor throws.
struct JpegDecompressor : JpegReadState {
  JpegDecompressor() { std::memset(static_cast<JpegReadState*>(this), 0, sizeof(JpegReadState)); }
  ~JpegDecompressor() {
    if (created) jpeg_destroy_decompress(&info);
    std::free(icc);
  }
  JpegDecompressor(const JpegDecompressor&) = delete;
  JpegDecompressor& operator=(const JpegDecompressor&) = delete;
};

class JpegReader {
 public:
  explicit JpegReader(const std::filesystem::path& path) : m_path(path), m_file(open_input(path)) {
    if (!jpeg_read_header_c(&m_state, m_file.get())) fail();
  }

  ImageInfo info() const {
    ImageInfo info;
    info.width = static_cast<int>(m_state.info.output_width);
    info.height = static_cast<int>(m_state.info.output_height);
    info.mode = m_state.info.out_color_space == JCS_GRAYSCALE ? Mode::L : Mode::RGB;
    const auto& d = m_state.info;
    if (d.saw_JFIF_marker && d.X_density > 0 && d.Y_density > 0) {
      if (d.density_unit == 1) info.resolution = Resolution{double(d.X_density), double(d.Y_density)};
      if (d.density_unit == 2) info.resolution = Resolution{d.X_density * 2.54, d.Y_density * 2.54};
    }
    if (m_state.cmyk) {
      const CmykColour colour = cmyk_colour(m_state.icc, m_state.icc_length);
      info.profile = colour.profile;
      info.converted_from = colour.converted_from;
    } else {
      info.profile = profile_read(m_state.icc, m_state.icc_length, info.mode);
    }
    return info;
  }

  ImageFile read() {
    ImageInfo header = info();
    check_decoded_size(m_path, header.width, header.height, m_state.cmyk ? 4 : bands(header.mode));
    if (shorter_than_its_blocks()) fail_read(m_path, "the file is truncated");
    Image image = Image::uninitialized(header.width, header.height, header.mode);
    if (m_state.cmyk) {
      WholeImageTarget rows(image);
      read_cmyk_rows(header, rows);
    } else if (!jpeg_read_pixels_c(&m_state, image.data(), image.stride())) {
      fail();
    }
    return {std::move(image), header.resolution, std::move(header.profile), std::move(header.converted_from)};
  }

  /// The rows in order into `target`.
  ImageInfo read_rows(RowTarget& target) {
    ImageInfo header = info();
    if (shorter_than_its_blocks()) fail_read(m_path, "the file is truncated");
    target.start(header);
    if (m_state.cmyk) {
      read_cmyk_rows(header, target);
      return header;
    }
    if (!jpeg_start_c(&m_state)) fail();
    for (int y = 0; y < header.height; ++y) {
      if (!jpeg_read_next_row_c(&m_state, target.row(y))) fail();
      target.rows_done(y + 1);
    }
    return header;
  }

 private:
  // Each 8 x 8 block of a Huffman-coded scan takes at least one bit, so a file with fewer
  // bits than blocks is cut off. Arithmetic coding has no such floor: a block that repeats
  // the one before costs a tiny fraction of a bit. Even so, no file holds more than 2^17
  // blocks a byte (a whole 143,000-pixel-wide grey print needs kilobytes), and a progressive
  // file's decoder keeps every block of the image before it reads any data, so a few bytes
  // claiming a huge image would otherwise ask for gigabytes. Found from the header, before
  // anything is allocated.
  bool shorter_than_its_blocks() const {
    unsigned long long blocks = 0;
    for (int c = 0; c < m_state.info.num_components; ++c)
      blocks += static_cast<unsigned long long>(m_state.info.comp_info[c].width_in_blocks) *
                m_state.info.comp_info[c].height_in_blocks;
    std::error_code error;
    const std::uintmax_t bytes = std::filesystem::file_size(m_path, error);
    if (error) return false;
    return m_state.info.arith_code ? bytes < blocks / (1ull << 17) : bytes < blocks / 8;
  }

  // CMYK rows, each decoded as stored, its inks put the usual way up (0 no ink) and
  // converted to RGB.
  void read_cmyk_rows(const ImageInfo& header, RowTarget& target) {
    std::optional<CmykToRgb> to_rgb;
    try {
      to_rgb.emplace(CmykColour{header.profile, header.converted_from});
    } catch (const ImageError& error) {
      fail_read(m_path, std::string("its CMYK colour profile cannot be used (") + error.what() + ")");
    }
    std::vector<JSAMPLE> inks(static_cast<std::size_t>(header.width) * 4);
    if (!jpeg_start_c(&m_state)) fail();
    for (int y = 0; y < header.height; ++y) {
      if (!jpeg_read_next_row_c(&m_state, inks.data())) fail();
      if (m_state.inverted_cmyk)
        for (JSAMPLE& ink : inks) ink = static_cast<JSAMPLE>(255 - ink);
      to_rgb->convert(inks.data(), target.row(y), header.width);
      target.rows_done(y + 1);
    }
  }

  [[noreturn]] void fail() const {
    if (m_state.errors.truncated) fail_read(m_path, "the file is truncated");
    if (m_state.errors.damaged) fail_read(m_path, std::string("corrupt JPEG data (") + m_state.errors.message + ")");
    if (std::ferror(m_file.get())) fail_read(m_path, errno_text(m_state.errors.error_number));
    const int code = m_state.errors.manager.msg_code;
    if (code == JERR_NO_SOI) fail_read(m_path, "not a JPEG file");
    if (code == JERR_INPUT_EMPTY || code == JERR_INPUT_EOF) fail_read(m_path, "the file is truncated");
    if (m_state.errors.message[0] == 0) fail_read(m_path, "out of memory");
    fail_read(m_path, std::string("corrupt JPEG data (") + m_state.errors.message + ")");
  }

  std::filesystem::path m_path;
  FilePtr m_file;
  JpegDecompressor m_state;
};

}  // namespace

ImageInfo read_jpeg_info(const std::filesystem::path& path) { return JpegReader(path).info(); }

ImageFile read_jpeg(const std::filesystem::path& path) { return JpegReader(path).read(); }

ImageInfo read_jpeg_rows(const std::filesystem::path& path, RowTarget& target) {
  return JpegReader(path).read_rows(target);
}

}  // namespace imaging::detail
