// SPDX-License-Identifier: GPL-3.0-or-later
// Centred calibration: widens (or narrows) an image horizontally by printden / interden,
// working outward from the centre so that both halves are treated alike and the cell grid
// stays symmetric about the middle of the print. Shared rules of the engine in interlace.h.
#pragma once

#include "imaging/image.h"

namespace lenticular {

/// A calibrated image and the factor its halves were resampled by.
struct Calibrated {
  imaging::Image image;
  double factor = 1;  ///< p2 / p1 of the one-sided resampling (the same for both halves)
};

/// The sizes of a calibration, known before any pixel is resampled.
struct CalibrationSize {
  int half = 0;       ///< n: columns of each half (an odd width loses its last column)
  int kept = 0;       ///< m = round(n × r): columns of each half after calibration
  double factor = 1;  ///< p2 / p1, p1 = 2n, p2 = round(p1 × r)
  double p1 = 0;
  double p2 = 0;
  int width() const { return 2 * kept; }
};

/// The sizes calim_centered gives an image `width` pixels wide. Throws as calim_centered.
CalibrationSize calibration_size(int width, double interden, double printden);

/// Resamples `inter` by r = printden / interden (any pair of densities or cell sizes in
/// that ratio). An odd width first loses its last column; the left half is mirrored so its
/// centre edge comes first, each half of n columns is resampled with the bicubic filter
/// against white padding (p1 = 2n, p2 = round(p1 × r), keeping m = round(n × r) columns),
/// and the left result is mirrored back. The result is 2m wide (always even) and as high as
/// `inter`. Rows are processed in strips, so besides input and result only one strip of
/// each half is held. Throws std::invalid_argument when a density is not positive and
/// finite or the image is narrower than 2 columns, and when r leaves no column.
Calibrated calim_centered(const imaging::Image& inter, double interden, double printden);

}  // namespace lenticular
