// SPDX-License-Identifier: GPL-3.0-or-later
// The parallax measurement shared by the picture-plane shift and the depth analysis: the
// first view's thumbnail slid sideways over the last view's, and the slide read back in
// image pixels.
//
// Parallax is a scene point's horizontal position in the first view minus its position in
// the last view, in image pixels. Readouts are truncated toward zero to whole pixels.
#pragma once

#include <span>

#include "imaging/image.h"
#include "imaging/progress.h"
#include "lenticular/display/thumbnails.h"

namespace lenticular {

/// The thumbnail room of the measurement panels: the work area's canvas width by its
/// height less 180 pixels (parallax measurement) or less 220 (depth analysis).
ViewerRoom parallax_room(int canvas_width, int canvas_height);
ViewerRoom depth_room(int canvas_width, int canvas_height);

/// The two thumbnails a measurement panel overlays: the first and the last view reduced
/// (bicubic) to the size get_thumbnails_window gives the first view in `room`, with that
/// geometry. The panel makes them once; a slider move only blends them.
struct OverlayThumbnails {
  imaging::Image first;
  imaging::Image last;
  ThumbnailGeometry geometry;
};
/// Throws SequenceError for an empty sequence; stops with imaging::Cancelled when asked.
OverlayThumbnails overlay_thumbnails(std::span<const imaging::Image> views, const ViewerRoom& room, double PAR,
                                     imaging::Progress& progress = imaging::no_progress());

/// Image pixels per thumbnail pixel: the mean of the two ratios when PAR is 1, the
/// horizontal ratio otherwise.
double measurement_scale(const ThumbnailGeometry& geometry, double PAR);

/// The slider's range in whole thumbnail pixels: −(w div 2) … w div 2.
struct SliderRange {
  int from = 0;
  int to = 0;
  bool operator==(const SliderRange&) const = default;
};
SliderRange parallax_slider_range(int thumbnail_width);

/// The readout of slider position s: s × scale truncated toward zero (scale 1.5 at −1
/// reads −1).
long long parallax_readout(double s, double scale);

/// The value a "set" button or "Done" stores: the slider position truncated to a whole
/// number, times the scale, truncated toward zero.
long long parallax_measurement(double s, double scale);

/// The overlay at slider position s: the first thumbnail cropped with (s, 0, s + w, h), so
/// its content moves left by s and the uncovered strip is black (opaque black for views
/// with alpha), blended half and half with the last thumbnail (each sample the mean,
/// truncated). Both thumbnails must have the same size and mode; throws
/// imaging::ImageError otherwise.
imaging::Image parallax_overlay(const imaging::Image& first, const imaging::Image& last, int s);

}  // namespace lenticular
