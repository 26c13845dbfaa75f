// SPDX-License-Identifier: GPL-3.0-or-later
#include "lenticular/seqedit/parallax_measurement.h"

#include "imaging/ops/ops.h"
#include "imaging/resample/resample.h"
#include "lenticular/numbers.h"
#include "lenticular/sequence/sequence_files.h"

namespace lenticular {

ViewerRoom parallax_room(int canvas_width, int canvas_height) { return {canvas_width, canvas_height - 180}; }
ViewerRoom depth_room(int canvas_width, int canvas_height) { return {canvas_width, canvas_height - 220}; }

OverlayThumbnails overlay_thumbnails(std::span<const imaging::Image> views, const ViewerRoom& room, double PAR,
                                     imaging::Progress& progress) {
  if (views.empty()) throw SequenceError("Error", "There are no views to measure");
  Thumbnails made = get_thumbnails_window(views.first(1), room.width, room.height, PAR, progress);
  progress.check();
  // The last view takes the first one's thumbnail size, as in the viewer.
  imaging::Image last =
      imaging::resize(views.back(), made.geometry.width, made.geometry.height, imaging::Filter::Bicubic);
  return {std::move(made.images.front()), std::move(last), made.geometry};
}

double measurement_scale(const ThumbnailGeometry& geometry, double PAR) {
  return PAR == 1 ? geometry.scale : geometry.scale_x;
}

SliderRange parallax_slider_range(int thumbnail_width) {
  const auto half = static_cast<int>(floor_div(thumbnail_width, 2));
  return {-half, half};
}

long long parallax_readout(double s, double scale) { return truncate_to_int(s * scale); }

long long parallax_measurement(double s, double scale) {
  return truncate_to_int(static_cast<double>(truncate_to_int(s)) * scale);
}

imaging::Image parallax_overlay(const imaging::Image& first, const imaging::Image& last, int s) {
  const imaging::Image slid = imaging::crop(first, {s, 0, s + first.width(), first.height()});
  return imaging::blend(slid, last, 0.5);
}

}  // namespace lenticular
