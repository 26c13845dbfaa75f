// SPDX-License-Identifier: GPL-3.0-or-later
// Geometry of the sequence viewer: the room an image gets in the work area, the common
// thumbnail size of a sequence with its scales back to image pixels, and the width at
// which a print is shown so that its two printing densities look equal on screen.
// "int" below truncates toward zero. Thumbnails are computed once, up front, so moving
// the viewer's slider only swaps prepared images.
#pragma once

#include <cstddef>
#include <optional>
#include <span>

#include "imaging/image.h"
#include "imaging/progress.h"

namespace lenticular {

/// The room for the image in a work area of area_width × area_height pixels: the width
/// less `xmargin` and 20, the height less 60 (the slider and its spacing), `ymargin` and 20.
struct ViewerRoom {
  int width = 0;
  int height = 0;
  bool operator==(const ViewerRoom&) const = default;
};
ViewerRoom viewer_room(int area_width, int area_height, int xmargin = 0, int ymargin = 0);

/// Thumbnail size and scales (image pixels per thumbnail pixel).
struct ThumbnailGeometry {
  int width = 0;
  int height = 0;
  double scale = 1;    // mean of the two ratios: what a viewer with PAR 1 uses
  double scale_x = 1;  // horizontal ratio: what a viewer with PAR ≠ 1 uses
  double scale_y = 1;  // vertical ratio
  bool operator==(const ThumbnailGeometry&) const = default;
};

/// The thumbnail of an image_width × image_height image shown with pixel aspect ratio
/// `PAR` (pixel width over pixel height) in a room_width × room_height room. With the
/// image aspect a = width / height × PAR: when a ≥ room aspect the width is fitted
/// (int(room_width) × int(room_width / a)), otherwise the height (int(room_height × a) ×
/// int(room_height)). A side that would be below one pixel (a tiny room, an extreme
/// aspect) is one pixel.
ThumbnailGeometry thumbnail_geometry(int image_width, int image_height, double room_width, double room_height,
                                     double PAR = 1);

/// One image resized with the bicubic filter to the thumbnail size of `geometry`.
imaging::Image thumbnail(const imaging::Image& image, const ThumbnailGeometry& geometry);

/// The thumbnails of a sequence: every image resized with the bicubic filter to the size
/// that thumbnail_geometry gives the first image (all get that size).
struct Thumbnails {
  imaging::Sequence images;
  ThumbnailGeometry geometry;
};
/// Computes the thumbnails, reporting one step per image; stops with imaging::Cancelled
/// when the sink asks. An empty sequence gives no thumbnails.
Thumbnails get_thumbnails_window(std::span<const imaging::Image> images, double room_width,
                                 double room_height, double PAR = 1,
                                 imaging::Progress& progress = imaging::no_progress());

/// The thumbnail of a print shown at print_display_width: its geometry and scales are those
/// of the stretched image, but it is resampled from the print directly, so a big print is
/// never held twice.
Thumbnails print_thumbnails(const imaging::Image& print, std::optional<double> hppi,
                            std::optional<double> vppi, double room_width, double room_height,
                            imaging::Progress& progress = imaging::no_progress());

/// The width at which a print image of `width` pixels is shown: int(width × vppi / hppi)
/// when both densities are known (so both look equal on screen), otherwise `width`.
/// Never below one pixel.
int print_display_width(int width, std::optional<double> hppi, std::optional<double> vppi);

/// The rough seconds for one pass of image processing over `count` images, from the
/// `seconds` that halving the first two took: int(seconds × count × 0.7).
long long time_estimate_seconds(double seconds, std::size_t count);
/// Times halving (bicubic) the first two images of `images` and scales it to the whole
/// sequence with time_estimate_seconds.
long long time_estimate(std::span<const imaging::Image> images);

}  // namespace lenticular
