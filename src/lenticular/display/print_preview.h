// SPDX-License-Identifier: GPL-3.0-or-later
// A display-size picture of a print that is never held whole: made band by band as the
// print's rows pass on their way to the file, by averaging blocks of kx × ky pixels. The
// whole factors are chosen so the picture is at least as large as the thumbnail the viewer
// will show, which is then resampled from it.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "imaging/image.h"
#include "lenticular/display/thumbnails.h"

namespace lenticular {

class PrintPreview {
 public:
  /// For a print of width × height pixels in `mode`, reduced to at least
  /// min_width × min_height (each at least 1): kx = max(1, width / min_width),
  /// ky = max(1, height / min_height), whole numbers.
  PrintPreview(int width, int height, imaging::Mode mode, int min_width, int min_height);

  /// The next rows of the print, from row first_row (rows arrive top to bottom, each once).
  /// Throws std::invalid_argument for rows out of order or of another width or mode.
  void add(const imaging::Image& rows, int first_row);

  /// The picture so far: each pixel the rounded mean of its block (blocks at the right and
  /// bottom edges average the pixels they have); rows not reached yet are black.
  const imaging::Image& image() const { return m_image; }
  int print_width() const { return m_width; }
  int print_height() const { return m_height; }

 private:
  int m_width, m_height, m_kx, m_ky;
  imaging::Image m_image;
  std::vector<std::uint64_t> m_sums;  // the block row being summed, per preview sample
  int m_next_row = 0;                 // print row expected next
};

/// The thumbnail of the whole print (its geometry as print_thumbnails gives it for the
/// print shown at its two densities), resampled from the preview.
Thumbnails preview_thumbnails(const PrintPreview& preview, std::optional<double> hppi,
                              std::optional<double> vppi, double room_width, double room_height);

/// The smallest preview a print of width × height needs for a room: the size of its
/// thumbnail there.
ThumbnailGeometry preview_size(int width, int height, std::optional<double> hppi, std::optional<double> vppi,
                               double room_width, double room_height);

}  // namespace lenticular
