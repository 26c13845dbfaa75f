// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/io/row_sink.h"

#include <string>

#include "imaging/errors.h"
#include "imaging/io/codec_detail.h"
#include "imaging/io/output_file.h"
#include "imaging/io/temp_file.h"

namespace imaging {

namespace {

// Streams bands of rows through a PNG or TIFF encoder into a temporary file that replaces the
// destination at the end. open_row_sink() makes its checks first and only then builds the sink, so
// a request they refuse creates no temporary file. Each write() checks a band against the fixed
// width, mode and remaining height, then passes it to the encoder. finish() must come last, since
// it alone commits the file.
class FileRowSink final : public RowSink {
 public:
  FileRowSink(const std::filesystem::path& path, int width, int height, Mode mode,
              const std::optional<Resolution>& resolution, const WriteOptions& options, detail::Format format)
      : m_out(path), m_width(width), m_height(height), m_mode(mode) {
    m_encoder = format == detail::Format::png
                    ? detail::png_encoder(m_out, width, height, mode, resolution, options)
                    : detail::tiff_encoder(m_out, width, height, mode, resolution, options);
  }

  void write(const Image& rows) override {
    if (rows.empty()) return;
    if (rows.width() != m_width || rows.mode() != m_mode)
      throw ImageError("Rows of " + std::to_string(rows.width()) + " " + mode_name(rows.mode()) +
                       " pixels cannot go into an image " + std::to_string(m_width) + " " +
                       mode_name(m_mode) + " pixels wide");
    // m_written never passes m_height, so the difference cannot go negative: with 90 of 100 rows
    // written, a band of 10 fits and one of 11 throws.
    if (rows.height() > m_height - m_written)
      throw ImageError("More rows than the " + std::to_string(m_height) + " of the image");
    // Counted only once the encoder returns, so a band that throws here does not count towards the
    // total finish() requires.
    m_encoder->rows(rows.data(), rows.height());
    m_written += rows.height();
  }

  void finish() override {
    if (m_written != m_height)
      detail::fail_write(m_out.destination(), "only " + std::to_string(m_written) + " of " +
                                                  std::to_string(m_height) + " rows were made");
    // The encoder must finish while the file is still open, because commit() closes and renames
    // it.
    m_encoder->finish();
    m_out.commit();
  }

 private:
  // Declared before m_encoder, so it is destroyed after the encoder that was given it.
  detail::TempFile m_out;
  int m_width;
  int m_height;
  Mode m_mode;
  int m_written = 0;
  std::unique_ptr<detail::RowEncoder> m_encoder;
};

}  // namespace

bool is_streamable(const std::filesystem::path& path) {
  const auto format = detail::format_of(path);
  return format == detail::Format::png || format == detail::Format::tiff;
}

std::unique_ptr<RowSink> open_row_sink(const std::filesystem::path& path, int width, int height, Mode mode,
                                       std::optional<Resolution> resolution, const WriteOptions& options) {
  const auto format = detail::format_of(path);
  // An empty format differs from both values and is refused here too, which keeps the later
  // *format valid.
  if (format != detail::Format::png && format != detail::Format::tiff)
    detail::fail_write(path, "only PNG and TIFF files can be written band by band");
  if (width < 1 || height < 1) detail::fail_write(path, "the image is empty");
  check_file_mode(path, mode);
  check_file_dimensions(path, width, height, mode);
  check_file_resolution(path, resolution);
  detail::check_text(path, options.text);
  return std::make_unique<FileRowSink>(path, width, height, mode, resolution, options, *format);
}

}  // namespace imaging
