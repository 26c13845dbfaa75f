// SPDX-License-Identifier: GPL-3.0-or-later
// Measuring the four registration points of a view on its overview thumbnail and on the
// magnified extract around a click. Image positions are (x, y) in the full-size view's
// pixels, x to the right, y downward, origin at the top-left pixel; thumbnail positions
// are canvas pixels; scales are image pixels per thumbnail pixel.
#pragma once

#include <array>
#include <stdexcept>
#include <string>

#include "imaging/image.h"
#include "imaging/warp/map.h"
#include "lenticular/imageedit/crop.h"

namespace lenticular {

/// Any failure of the register tool a user can cause: unreadable reference data, points
/// that give no transform, a results folder that would overwrite the originals.
class RegisterError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// The registration points, in their fixed order.
enum class PointName { tl, tr, bl, br };
inline constexpr std::array<PointName, 4> point_names{PointName::tl, PointName::tr, PointName::bl, PointName::br};

/// "tl", "tr", "bl", "br".
const char* point_name_text(PointName name);

/// A measured position in whole image pixels.
struct PixelPoint {
  int x = 0;
  int y = 0;
  bool operator==(const PixelPoint&) const = default;
};

/// One position per point, in the order of point_names.
using Measurement = std::array<PixelPoint, 4>;

/// The measurement as real points, for the transform.
std::array<imaging::Point, 4> measurement_points(const Measurement& measurement);

/// A position rounded to whole pixels, ties to even (what the value boxes show and the
/// measurement keeps).
PixelPoint rounded(imaging::Point position);

/// Measuring the reference image: the thumbnail corner nearest to a click at (cx, cy) on
/// a w × h thumbnail, by squared distance; ties go to the earlier name.
PointName nearest_corner(double cx, double cy, double w, double h);

/// Measuring a view: the point whose reference position is nearest to `position` (image
/// pixels, squared distance); ties go to the earlier name.
PointName nearest_reference(imaging::Point position, const Measurement& reference);

/// The image position of a click on the overview.
imaging::Point overview_position(double cx, double cy, const ThumbnailScale& overview);

/// The room each of the measurement panel's two images (overview and magnified extract)
/// gets in an area_width × area_height work area: half of the width less the 200-pixel
/// information column, less 30, by the height less 50.
ViewerRoom measure_room(int area_width, int area_height);

/// Magnification of the extract: it covers 1/50 of the thumbnail's width and height.
inline constexpr double magnification = 50;

/// The extract around a click at (cx, cy) on a w × h overview thumbnail, in image pixels
/// (unrounded): centred on the click, w / 50 by h / 50 thumbnail pixels.
RectD extract_rect(double cx, double cy, double w, double h, const ThumbnailScale& overview);

/// The pixels cut for the extract: corners rounded ties to even, widened to at least one
/// pixel each way so that a tiny thumbnail still gives an image.
imaging::Box extract_box(const RectD& extract);

/// The image position of a click at (ex, ey) on the magnified extract shown at
/// `extract_scale`, measured from the extract's unrounded edges.
imaging::Point magnified_position(double ex, double ey, const RectD& extract, const ThumbnailScale& extract_scale);

/// The magnified view after a click on the overview: the extract rectangle (image pixels,
/// unrounded), its pixels cut from the view (parts outside black) and fitted into the
/// room with the pixel aspect `PAR` as the viewer fits a sequence, and their scale (image
/// pixels per magnified pixel: one scale for PAR 1, one per axis otherwise).
struct MagnifiedExtract {
  RectD rect;
  imaging::Image image;
  ThumbnailScale scale;
};
MagnifiedExtract magnified_extract(const imaging::Image& view, double cx, double cy,
                                   const ThumbnailGeometry& overview, double PAR, double room_width,
                                   double room_height);

/// Where an image position shows on a thumbnail of that scale (the inverse of
/// overview_position), for the crosses.
imaging::Point thumbnail_position(imaging::Point position, const ThumbnailScale& scale);

/// Where an image position shows on the magnified extract (the inverse of
/// magnified_position).
imaging::Point extract_position(imaging::Point position, const RectD& extract,
                                const ThumbnailScale& extract_scale);

}  // namespace lenticular
