// SPDX-License-Identifier: GPL-3.0-or-later
// Cropping a sequence to a rectangle drawn on its thumbnails. The rectangle is in canvas
// (thumbnail) pixels; the viewer's scale turns it into image pixels (one scale for square
// pixels, one per axis otherwise), the corners are rounded to whole pixels ties to even,
// and every view is cut with that box. Parts of the box outside a view come out black
// (zero in every band). A box without width or height, or one that misses the views
// entirely, is refused with CropError before anything is cut.
#pragma once

#include <stdexcept>

#include "imaging/image.h"
#include "imaging/progress.h"
#include "lenticular/display/thumbnails.h"

namespace lenticular {

class CropError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// A rectangle (left, top, right, bottom) in real coordinates, left ≤ right, top ≤ bottom.
struct RectD {
  double left = 0;
  double top = 0;
  double right = 0;
  double bottom = 0;
  double width() const { return right - left; }
  double height() const { return bottom - top; }
  bool operator==(const RectD&) const = default;
};

/// Image pixels per thumbnail pixel. Square pixels use one scale for both axes (the mean
/// of the two ratios); other pixel aspects one per axis.
struct ThumbnailScale {
  double x = 1;
  double y = 1;
  static ThumbnailScale uniform(double scale) { return {scale, scale}; }
  bool operator==(const ThumbnailScale&) const = default;
};

/// The scale a viewer of that geometry uses: the mean ratio when PAR is 1, the two ratios
/// otherwise.
ThumbnailScale viewer_scale(const ThumbnailGeometry& geometry, double PAR);

struct CropSettings {
  RectD coords;          // the confirmed rectangle, canvas pixels
  ThumbnailScale scale;  // of the viewer the rectangle was drawn on
  bool operator==(const CropSettings&) const = default;
};

/// The rectangle in image pixels, unrounded: left and right × scale.x, top and bottom ×
/// scale.y. (10.2, 20, 110.2, 80) at scale 2.5 gives (25.5, 50, 275.5, 200).
RectD image_rect(const CropSettings& settings);

/// The crop box in whole pixels, corners rounded ties to even: (25.5, 50, 275.5, 200) gives
/// (26, 50, 276, 200). Throws CropError when the box has no width or no height.
imaging::Box crop_box(const CropSettings& settings);

/// Throws CropError when `box` has no width or height, or shares no pixel with a
/// width × height view (the crop would be all black).
void check_crop_box(const imaging::Box& box, int width, int height);

/// Every view cut to `box` (checked with check_crop_box against the first view).
imaging::Sequence crop_sequence(const imaging::Sequence& views, const imaging::Box& box,
                                imaging::Progress& progress = imaging::no_progress());

}  // namespace lenticular
