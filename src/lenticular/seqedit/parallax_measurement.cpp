// SPDX-License-Identifier: GPL-3.0-or-later
#include "lenticular/seqedit/parallax_measurement.h"

#include <algorithm>
#include <array>

#include "imaging/errors.h"
#include "imaging/parallel.h"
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
  if (first.mode() != last.mode() || first.width() != last.width() || first.height() != last.height())
    throw imaging::ImageError("Cannot overlay views of different sizes or modes");
  // Half and half, truncated, is (a + b) >> 1 exactly: the slid view is read in place
  // instead of cropped and blended, because this runs on every slider move.
  imaging::Image out = imaging::Image::uninitialized(first.width(), first.height(), first.mode());
  const std::ptrdiff_t bands = first.bands(), width = first.width();
  // The uncovered strip is black, and black is opaque: with views that have alpha, a strip
  // of transparent zeros would halve the alpha there and the panel's white would show through.
  std::array<std::uint8_t, 4> black{};
  if (first.mode() == imaging::Mode::RGBA) black[3] = 255;
  const auto blend_black = [&](const std::uint8_t* b, std::uint8_t* o, std::ptrdiff_t from,
                               std::ptrdiff_t to) {
    for (std::ptrdiff_t x = from; x < to; ++x)
      for (std::ptrdiff_t c = 0; c < bands; ++c)
        o[x * bands + c] =
            static_cast<std::uint8_t>((black[static_cast<std::size_t>(c)] + b[x * bands + c]) >> 1);
  };
  // The columns of the output that the slid first view covers: x + s inside 0 … width.
  const std::ptrdiff_t x0 = std::clamp<std::ptrdiff_t>(-s, 0, width), x1 = std::clamp<std::ptrdiff_t>(width - s, 0, width);
  imaging::parallel_for(0, first.height(), [&](std::ptrdiff_t y0, std::ptrdiff_t y1) {
    for (auto y = y0; y < y1; ++y) {
      const std::uint8_t* a = first.row(static_cast<int>(y));
      const std::uint8_t* b = last.row(static_cast<int>(y));
      std::uint8_t* o = out.row(static_cast<int>(y));
      blend_black(b, o, 0, x0);
      const std::uint8_t* slid = a + s * bands;
      for (std::ptrdiff_t i = x0 * bands; i < x1 * bands; ++i)
        o[i] = static_cast<std::uint8_t>((slid[i] + b[i]) >> 1);
      blend_black(b, o, x1, width);
    }
  }, 32);
  return out;
}

}  // namespace lenticular
