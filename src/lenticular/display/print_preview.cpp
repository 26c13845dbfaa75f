// SPDX-License-Identifier: GPL-3.0-or-later
#include "lenticular/display/print_preview.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "imaging/parallel.h"
#include "imaging/resample/resample.h"

namespace lenticular {

// The initialisers depend on each other in declaration order: sizes, then factors, then the image.
// Rounding the factor down keeps the picture at or above the minimum: a width of 1000 with minimum
// 300 gives kx = 3 and 334 columns, the last averaging a single print column. A print smaller than
// the minimum keeps its size.
PrintPreview::PrintPreview(int width, int height, imaging::Mode mode, int min_width, int min_height)
    : m_width(std::max(width, 1)),
      m_height(std::max(height, 1)),
      m_kx(std::max(1, m_width / std::max(min_width, 1))),
      m_ky(std::max(1, m_height / std::max(min_height, 1))),
      m_image((m_width + m_kx - 1) / m_kx, (m_height + m_ky - 1) / m_ky, mode) {
  m_sums.assign(m_image.stride(), 0);
}

void PrintPreview::add(const imaging::Image& rows, int first_row) {
  // Everything is checked before any sum changes, so a refused band leaves the state intact.
  if (first_row != m_next_row || rows.width() != m_width || rows.mode() != m_image.mode() ||
      rows.height() > m_height - first_row)
    throw std::invalid_argument("Preview rows " + std::to_string(first_row) +
                                " are not the next rows of the print");
  const int bands = m_image.bands();
  // Columns of the preview are independent: each part sums and writes its own.
  imaging::parallel_for(
      0, m_image.width(),
      [&](std::ptrdiff_t begin, std::ptrdiff_t end) {
        // The sums outlive the call, so bands need not match block rows. With ky = 4 and bands of
        // 3 rows, the second band completes the first block with its first row and starts the next
        // with the other two.
        for (int r = 0; r < rows.height(); ++r) {
          const int y = first_row + r;
          const std::uint8_t* in = rows.row(r);
          for (auto px = begin; px < end; ++px) {
            std::uint64_t* sum = &m_sums[static_cast<std::size_t>(px) * bands];
            const int x_end = std::min(m_width, static_cast<int>(px + 1) * m_kx);
            for (int x = static_cast<int>(px) * m_kx; x < x_end; ++x)
              for (int b = 0; b < bands; ++b) sum[b] += in[static_cast<std::size_t>(x) * bands + b];
          }
          // The print's last row also closes a block, however short. With 10 rows and ky = 4, the
          // last block has 9 % 4 + 1 = 2 rows.
          if ((y + 1) % m_ky != 0 && y + 1 != m_height) continue;
          // A block row is complete: its means go out and its sums start again.
          const auto block_rows = static_cast<std::uint64_t>(y % m_ky + 1);
          std::uint8_t* out = m_image.row(y / m_ky);
          for (auto px = begin; px < end; ++px) {
            const auto columns =
                static_cast<std::uint64_t>(std::min(m_kx, m_width - static_cast<int>(px) * m_kx));
            const std::uint64_t count = columns * block_rows;
            for (int b = 0; b < bands; ++b) {
              std::uint64_t& sum = m_sums[static_cast<std::size_t>(px) * bands + b];
              // Adding half the count rounds to nearest, halves upward: a sum of 7 over 2 pixels
              // gives 4.
              out[static_cast<std::size_t>(px) * bands + b] =
                  static_cast<std::uint8_t>((sum + count / 2) / count);
              sum = 0;
            }
          }
        }
      },
      64);
  m_next_row += rows.height();
}

ThumbnailGeometry preview_size(int width, int height, std::optional<double> hppi, std::optional<double> vppi,
                               double room_width, double room_height) {
  return thumbnail_geometry(print_display_width(width, hppi, vppi), height, room_width, room_height);
}

Thumbnails preview_thumbnails(const PrintPreview& preview, std::optional<double> hppi,
                              std::optional<double> vppi, double room_width, double room_height) {
  Thumbnails thumbnails;
  // The geometry comes from the print's size, not the preview's, whose partial edge blocks would
  // shift the aspect slightly.
  thumbnails.geometry =
      preview_size(preview.print_width(), preview.print_height(), hppi, vppi, room_width, room_height);
  thumbnails.images.push_back(imaging::resize(preview.image(), thumbnails.geometry.width,
                                              thumbnails.geometry.height, imaging::Filter::Bicubic));
  return thumbnails;
}

}  // namespace lenticular
