// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/io/image_rows.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "imaging/io/codec_detail.h"
#include "imaging/io/image_rows_detail.h"

namespace imaging {

namespace {

// Collects rows into a band and hands each full band on; the last band holds what is left.
// A reader whose chunks are taller than a band (a band of tiles) fills more rows before it
// says they are done: the band then grows to hold them and is handed on whole.
class BandTarget : public detail::RowTarget {
 public:
  BandTarget(int band_rows, const RowBands& take, const std::function<void(const ImageInfo&)>& info)
      : m_band_rows(band_rows), m_take(take), m_info(info) {}

  void start(const ImageInfo& info) override {
    m_height = info.height;
    m_band = Image::uninitialized(info.width, std::min(m_band_rows, std::max(info.height, 1)), info.mode);
    if (m_info) m_info(info);
  }
  std::uint8_t* row(int y) override {
    if (y - m_first >= m_band.height()) {
      Image taller = Image::uninitialized(m_band.width(), std::min(y - m_first + 1, m_height - m_first) , m_band.mode());
      std::memcpy(taller.data(), m_band.data(), m_band.byte_size());
      m_band = std::move(taller);
    }
    return m_band.row(y - m_first);
  }
  void rows_done(int end) override {
    const int rows = end - m_first;
    if (rows < m_band_rows && end < m_height) return;
    if (rows == m_band.height()) {
      m_take(m_band, m_first);
    } else {
      Image part = Image::uninitialized(m_band.width(), rows, m_band.mode());
      std::memcpy(part.data(), m_band.data(), part.byte_size());
      m_take(part, m_first);
    }
    m_first = end;
  }

 private:
  int m_band_rows;
  const RowBands& m_take;
  const std::function<void(const ImageInfo&)>& m_info;
  Image m_band;
  int m_first = 0;
  int m_height = 0;
};

}  // namespace

ImageInfo read_image_rows(const std::filesystem::path& path, int band_rows, const RowBands& take,
                          const std::function<void(const ImageInfo&)>& info) {
  if (band_rows < 1) throw std::invalid_argument("read_image_rows: a band needs at least one row");
  BandTarget target(band_rows, take, info);
  const auto format = detail::format_of(path);
  if (format == detail::Format::png) return detail::read_png_rows(path, target);
  if (format == detail::Format::jpeg) return detail::read_jpeg_rows(path, target);
  if (format == detail::Format::tiff) return detail::read_tiff_rows(path, target);
  // GIF (at most 65,535 pixels a side) and anything read_image refuses with its message.
  ImageFile whole = read_image(path);
  const ImageInfo header{whole.image.width(), whole.image.height(), whole.image.mode(), whole.resolution,
                         whole.profile};
  target.start(header);
  for (int y = 0; y < header.height; ++y) {
    std::memcpy(target.row(y), whole.image.row(y), whole.image.stride());
    target.rows_done(y + 1);
  }
  return header;
}

}  // namespace imaging
