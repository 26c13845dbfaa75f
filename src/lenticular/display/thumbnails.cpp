// SPDX-License-Identifier: GPL-3.0-or-later
#include "lenticular/display/thumbnails.h"

#include <algorithm>
#include <chrono>
#include <cstddef>

#include "imaging/resample/resample.h"
#include "lenticular/numbers.h"

namespace lenticular {

namespace {

// Truncates without snapping, so 503.33 gives 503, while anything below 1 becomes 1 and no
// thumbnail loses a dimension.
int at_least_one(double x) { return static_cast<int>(std::max<long long>(1, truncate_to_int(x))); }

}  // namespace

ViewerRoom viewer_room(int area_width, int area_height, int xmargin, int ymargin) {
  // The results may be zero or negative for a small area; thumbnail_geometry copes with that.
  return {area_width - xmargin - 20, area_height - 60 - ymargin - 20};
}

ThumbnailGeometry thumbnail_geometry(int image_width, int image_height, double room_width, double room_height,
                                     double PAR) {
  // A room of at least 1 x 1 keeps the division below away from zero.
  room_width = std::max(room_width, 1.0);
  room_height = std::max(room_height, 1.0);
  const double aspect = static_cast<double>(image_width) / image_height * PAR;
  ThumbnailGeometry geometry;
  // The side that meets the room first fills it and the other follows from the aspect. An image of
  // 1200 x 800 in a room of 755 x 730 has aspect 1.5 against 1.03, so the width is 755 and the
  // height 755 / 1.5, cut to 503.
  if (aspect >= room_width / room_height) {
    geometry.width = at_least_one(room_width);
    geometry.height = at_least_one(room_width / aspect);
  } else {
    geometry.height = at_least_one(room_height);
    geometry.width = at_least_one(room_height * aspect);
  }
  // The scales use the truncated sizes, so they map the thumbnail's edges exactly onto the
  // image's. The two can differ a little: 1.589 and 1.590 in the example above.
  geometry.scale_x = static_cast<double>(image_width) / geometry.width;
  geometry.scale_y = static_cast<double>(image_height) / geometry.height;
  geometry.scale = (geometry.scale_x + geometry.scale_y) / 2;
  return geometry;
}

imaging::Image thumbnail(const imaging::Image& image, const ThumbnailGeometry& geometry) {
  return imaging::resize(image, geometry.width, geometry.height, imaging::Filter::Bicubic);
}

Thumbnails get_thumbnails_window(std::span<const imaging::Image> images, double room_width,
                                 double room_height, double PAR, imaging::Progress& progress) {
  Thumbnails thumbnails;
  if (images.empty()) return thumbnails;
  const imaging::Image& first = images.front();
  // The first image sets the geometry for all, so an image of another shape is stretched to it.
  thumbnails.geometry = thumbnail_geometry(first.width(), first.height(), room_width, room_height, PAR);
  thumbnails.images.reserve(images.size());
  for (std::size_t i = 0; i < images.size(); ++i) {
    progress.check();
    thumbnails.images.push_back(thumbnail(images[i], thumbnails.geometry));
    progress.fraction(static_cast<double>(i + 1) / images.size());
  }
  return thumbnails;
}

Thumbnails print_thumbnails(const imaging::Image& print, std::optional<double> hppi,
                            std::optional<double> vppi, double room_width, double room_height,
                            imaging::Progress& progress) {
  Thumbnails thumbnails;
  if (print.empty()) return thumbnails;
  // Only the width is corrected for unequal densities; the height stays in print pixels.
  thumbnails.geometry = thumbnail_geometry(print_display_width(print.width(), hppi, vppi), print.height(),
                                           room_width, room_height);
  progress.check();
  thumbnails.images.push_back(imaging::resize(print, thumbnails.geometry.width, thumbnails.geometry.height,
                                              imaging::Filter::Bicubic));
  progress.fraction(1);
  return thumbnails;
}

int print_display_width(int width, std::optional<double> hppi, std::optional<double> vppi) {
  // Without two usable densities the pixels count as square. Otherwise a width of 7200 at 720 by
  // 360 per inch is shown as 3600.
  if (!hppi || !vppi || *hppi <= 0) return width;
  return at_least_one(width * *vppi / *hppi);
}

long long time_estimate_seconds(double seconds, std::size_t count) {
  // The seconds are those of the whole timed sample: 0.5 seconds and 20 images give 7.
  return truncate_to_int(seconds * static_cast<double>(count) * 0.7);
}

long long time_estimate(std::span<const imaging::Image> images) {
  // A steady clock is used so that a change of the system time cannot distort the measurement.
  // With no images the loop is skipped and the estimate is 0.
  const auto start = std::chrono::steady_clock::now();
  for (std::size_t i = 0; i < std::min<std::size_t>(2, images.size()); ++i)
    imaging::resize(images[i], std::max(1, images[i].width() / 2), std::max(1, images[i].height() / 2),
                    imaging::Filter::Bicubic);
  const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
  return time_estimate_seconds(seconds.count(), images.size());
}

}  // namespace lenticular
