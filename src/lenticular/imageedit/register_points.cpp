// SPDX-License-Identifier: GPL-3.0-or-later
#include "lenticular/imageedit/register_points.h"

#include <algorithm>
#include <span>

#include "imaging/ops/ops.h"
#include "lenticular/numbers.h"

namespace lenticular {

// Does the arithmetic of marking four points by clicks on a small overview and on a magnified
// cut-out of the view. A click on the overview is scaled to image pixels, or passed to
// magnified_extract, which cuts and enlarges the surroundings; a click on that enlargement goes
// back through magnified_position. thumbnail_position and extract_position run the other way.
// Arrays of four follow the order of point_names throughout, so an index identifies a point.
const char* point_name_text(PointName name) {
  switch (name) {
    case PointName::tl: return "tl";
    case PointName::tr: return "tr";
    case PointName::bl: return "bl";
    case PointName::br: return "br";
  }
  return "";
}

std::array<imaging::Point, 4> measurement_points(const Measurement& measurement) {
  std::array<imaging::Point, 4> points;
  for (std::size_t i = 0; i < points.size(); ++i) points[i] = {double(measurement[i].x), double(measurement[i].y)};
  return points;
}

PixelPoint rounded(imaging::Point position) {
  return {static_cast<int>(round_to_int(position.x)), static_cast<int>(round_to_int(position.y))};
}

namespace {

/// The index of the smallest distance; the first wins a tie.
PointName smallest(const std::array<double, 4>& distances) {
  std::size_t best = 0;
  for (std::size_t i = 1; i < distances.size(); ++i)
    if (distances[i] < distances[best]) best = i;
  return point_names[best];
}

double squared(double v) { return v * v; }

}  // namespace

// Squares order the corners just as distances would, without a root. On a 200 × 100 thumbnail a
// click at (150, 20) gives 22900, 2900, 28900 and 8900, so tr wins.
PointName nearest_corner(double cx, double cy, double w, double h) {
  return smallest({squared(cx) + squared(cy), squared(w - cx) + squared(cy), squared(h - cy) + squared(cx),
                   squared(h - cy) + squared(w - cx)});
}

PointName nearest_reference(imaging::Point position, const Measurement& reference) {
  std::array<double, 4> distances;
  for (std::size_t i = 0; i < distances.size(); ++i)
    distances[i] = squared(position.x - reference[i].x) + squared(position.y - reference[i].y);
  return smallest(distances);
}

imaging::Point overview_position(double cx, double cy, const ThumbnailScale& overview) {
  return {cx * overview.x, cy * overview.y};
}

// On a 500 × 250 overview at scale 4, a click at (100, 80) gives half sizes 5 and 2.5 and the
// rectangle (380, 310, 420, 330). Near a border the edges may lie outside the image; they are not
// clamped, which keeps the click in the centre.
RectD extract_rect(double cx, double cy, double w, double h, const ThumbnailScale& overview) {
  const double half_w = w / magnification / 2;
  const double half_h = h / magnification / 2;
  return {(cx - half_w) * overview.x, (cy - half_h) * overview.y, (cx + half_w) * overview.x,
          (cy + half_h) * overview.y};
}

imaging::Box extract_box(const RectD& extract) {
  imaging::Box box{static_cast<int>(round_to_int(extract.left)), static_cast<int>(round_to_int(extract.top)),
                   static_cast<int>(round_to_int(extract.right)), static_cast<int>(round_to_int(extract.bottom))};
  // Edges at 10.6 and 11.4 both round to 11, which would leave an empty box; it becomes 11 to 12.
  if (box.right <= box.left) box.right = box.left + 1;
  if (box.bottom <= box.top) box.bottom = box.top + 1;
  return box;
}

imaging::Point magnified_position(double ex, double ey, const RectD& extract, const ThumbnailScale& extract_scale) {
  return {ex * extract_scale.x + extract.left, ey * extract_scale.y + extract.top};
}

ViewerRoom measure_room(int area_width, int area_height) {
  // The lower limit of 1 matters for small windows: a width of 200 would otherwise give -30.
  return {std::max(1, (area_width - 200) / 2 - 30), std::max(1, area_height - 50)};
}

MagnifiedExtract magnified_extract(const imaging::Image& view, double cx, double cy,
                                   const ThumbnailGeometry& overview, double PAR, double room_width,
                                   double room_height) {
  const RectD rect = extract_rect(cx, cy, overview.width, overview.height, viewer_scale(overview, PAR));
  const imaging::Image cut = imaging::crop(view, extract_box(rect));
  Thumbnails fitted = get_thumbnails_window(std::span(&cut, 1), room_width, room_height, PAR);
  // The rectangle is returned unrounded although the pixels were cut from the rounded box, because
  // magnified_position and extract_position both measure from its edges.
  return {rect, std::move(fitted.images.front()), viewer_scale(fitted.geometry, PAR)};
}

imaging::Point thumbnail_position(imaging::Point position, const ThumbnailScale& scale) {
  return {position.x / scale.x, position.y / scale.y};
}

imaging::Point extract_position(imaging::Point position, const RectD& extract,
                                const ThumbnailScale& extract_scale) {
  // The offset is removed before scaling, the reverse order of magnified_position: with left 380
  // and scale 0.1, image x 383 shows at 30.
  return {(position.x - extract.left) / extract_scale.x, (position.y - extract.top) / extract_scale.y};
}

}  // namespace lenticular
