// SPDX-License-Identifier: GPL-3.0-or-later
// JPEG writing with libjpeg-turbo: L as greyscale, RGB as YCbCr with optimised Huffman
// tables. From quality 90 up the colour is not subsampled, so the fine columns of an
// interlaced print keep their colours; below that the usual 2 × 2 subsampling applies.
// CMYK is written as Adobe writes it (and as every reader of CMYK JPEG expects): the four
// inks unsubsampled, with Adobe's APP14 marker, and each sample stored inverted (255 no
// ink). The density goes into the JFIF header in whole dots per inch; text records go
// into comment (COM) segments.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "imaging/io/codec_detail.h"
#include "imaging/io/jpeg_detail.h"
#include "imaging/io/output_file.h"
#include "imaging/io/temp_file.h"

namespace imaging::detail {

namespace {

struct JpegWriteState {
  JpegErrors errors;
  jpeg_compress_struct info;
  bool created;
};

struct JpegWriteJob {
  const std::uint8_t* pixels;
  size_t stride;
  unsigned width;
  unsigned height;
  int components;
  int quality;
  bool has_density;
  unsigned x_dpi;
  unsigned y_dpi;
  const JOCTET* icc;  // profile to embed, or null
  unsigned icc_length;
  const std::string* comments;  // one COM segment each
  std::size_t comment_count;
  JSAMPLE* inverted;  // CMYK: a row's room for its inverted samples; null otherwise
};

bool jpeg_write_c(JpegWriteState* s, std::FILE* file, const JpegWriteJob* job) {
  s->info.err = jpeg_errors_init(&s->errors);
  if (setjmp(s->errors.jump)) return false;
  jpeg_create_compress(&s->info);
  s->created = true;
  jpeg_stdio_dest(&s->info, file);
  s->info.image_width = job->width;
  s->info.image_height = job->height;
  s->info.input_components = job->components;
  s->info.in_color_space = job->components == 1 ? JCS_GRAYSCALE : job->components == 4 ? JCS_CMYK : JCS_RGB;
  jpeg_set_defaults(&s->info);
  jpeg_set_quality(&s->info, job->quality, TRUE);
  s->info.optimize_coding = TRUE;
  if (job->components == 3 && job->quality >= 90)
    for (int c = 0; c < 3; ++c) s->info.comp_info[c].h_samp_factor = s->info.comp_info[c].v_samp_factor = 1;
  // JFIF names grey and YCbCr only, but its density is the one readers look for, and a
  // CMYK file's Adobe marker still says how its samples are stored.
  s->info.write_JFIF_header = TRUE;
  if (job->has_density) {
    s->info.density_unit = 1;
    s->info.X_density = static_cast<UINT16>(job->x_dpi);
    s->info.Y_density = static_cast<UINT16>(job->y_dpi);
  }
  jpeg_start_compress(&s->info, TRUE);
  if (job->icc) jpeg_write_icc_profile(&s->info, job->icc, job->icc_length);
  for (std::size_t i = 0; i < job->comment_count; ++i)
    jpeg_write_marker(&s->info, JPEG_COM, reinterpret_cast<const JOCTET*>(job->comments[i].data()),
                      static_cast<unsigned>(job->comments[i].size()));
  while (s->info.next_scanline < s->info.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(job->pixels + job->stride * s->info.next_scanline);
    if (job->inverted) {
      for (size_t i = 0; i < job->stride; ++i) job->inverted[i] = static_cast<JSAMPLE>(255 - row[i]);
      row = job->inverted;
    }
    jpeg_write_scanlines(&s->info, &row, 1);
  }
  jpeg_finish_compress(&s->info);
  return true;
}

unsigned whole_dpi(const TempFile& out, double dpi) {
  const double whole = std::nearbyint(dpi);  // nearest, ties to even
  if (whole < 1 || whole > 65535) fail_write(out.destination(), "resolution out of the range a JPEG file can hold");
  return static_cast<unsigned>(whole);
}

}  // namespace

void write_jpeg(TempFile& out, const Image& image, const std::optional<Resolution>& resolution,
                const WriteOptions& options) {
  if (options.jpeg_quality < 1 || options.jpeg_quality > 100)
    fail_write(out.destination(), "JPEG quality must be 1 to 100, not " + std::to_string(options.jpeg_quality));
  static_assert(JPEG_MAX_DIMENSION == 65500L, "max_file_side names libjpeg's limit");
  check_file_dimensions(out.destination(), image.width(), image.height());
  JpegWriteJob job{image.data(),
                   image.stride(),
                   static_cast<unsigned>(image.width()),
                   static_cast<unsigned>(image.height()),
                   image.bands(),
                   options.jpeg_quality,
                   resolution.has_value(),
                   0,
                   0,
                   nullptr,
                   0,
                   nullptr,
                   0,
                   nullptr};
  // Each text record is one comment, a "key: value" line; a segment holds 65533 bytes.
  std::vector<std::string> comments;
  for (const ImageText& record : options.text) {
    comments.push_back(text_line(record));
    if (comments.back().size() > 65533) fail_write(out.destination(), "a text record is too long for a JPEG comment");
  }
  job.comments = comments.data();
  job.comment_count = comments.size();
  std::vector<JSAMPLE> inverted(image.mode() == Mode::CMYK ? image.stride() : 0);
  if (image.mode() == Mode::CMYK) job.inverted = inverted.data();
  if (const IccProfile* profile = profile_to_write(options, image.mode())) {
    job.icc = profile->bytes.data();
    job.icc_length = static_cast<unsigned>(profile->bytes.size());
  }
  if (resolution) {
    job.x_dpi = whole_dpi(out, resolution->x_dpi);
    job.y_dpi = whole_dpi(out, resolution->y_dpi);
  }
  JpegWriteState state;
  std::memset(&state, 0, sizeof state);
  const bool written = jpeg_write_c(&state, out.stream(), &job);
  if (state.created) jpeg_destroy_compress(&state.info);
  if (written) return;
  if (state.errors.manager.msg_code == JERR_FILE_WRITE) out.fail_errno(state.errors.error_number);
  fail_write(out.destination(), state.errors.message[0] ? state.errors.message : "out of memory");
}

}  // namespace imaging::detail
