// SPDX-License-Identifier: GPL-3.0-or-later
// The Compact preview: what a magnified region of the compacted sequence looks like
// through the lens, so the degree of blurring can be chosen by eye before the full-size
// weighting runs once.
//
// Thumbnail pixels are those of the viewer's thumbnails (display/thumbnails.h); the
// scales sfx, sfy turn them into image pixels. "T" truncates toward zero; image corners
// are rounded to the nearest pixel, ties to even. Failures throw SequenceError.
#pragma once

#include <cstddef>
#include <span>

#include "imaging/image.h"
#include "imaging/progress.h"
#include "imaging/resample/resample.h"
#include "lenticular/display/thumbnails.h"
#include "lenticular/seqedit/compact.h"

namespace lenticular {

/// make_seq_lent: the views as the lens samples them. With N_l = mm2pix(pictw_mm, lpi)
/// lenses across the picture (pictw_mm as entered in the form, in millimetres): when N_l is
/// below the views' width W, each view is resized to N_l × H with `filter` (the "Resize
/// interpolation" preference) and back to W × H with nearest neighbour; otherwise the views
/// are copied unchanged. Throws SequenceError for a width or lpi that is not positive.
imaging::Sequence make_seq_lent(const imaging::Sequence& views, double pictw_mm, double lpi, imaging::Filter filter,
                                imaging::Progress& progress = imaging::no_progress());

/// The preview window's room in a work area of area_width × area_height screen pixels:
/// half the width less 30 by the height less 150.
ViewerRoom compact_preview_room(int area_width, int area_height);

/// Image pixels per thumbnail pixel, horizontally and vertically: the viewer's mean scale
/// twice when PAR is 1, its two ratios otherwise.
struct PreviewScales {
  double sfx = 1;
  double sfy = 1;
  bool operator==(const PreviewScales&) const = default;
};
PreviewScales preview_scales(const ThumbnailGeometry& geometry, double PAR);

/// The preview region around the point (x, y) of a w × h thumbnail: a 1/mag_factor of the
/// thumbnail's width and height centred on the point, cut at the thumbnail's edges:
/// (max(T(x − w/2/4), 0), max(T(y − h/2/4), 0), min(T(x + w/2/4), w), min(T(y + h/2/4), h)).
imaging::Box preview_region(double x, double y, int w, int h, int mag_factor = compact_mag_factor);

/// The region in image pixels: corners multiplied by the scales and rounded. A region that
/// would be less than a pixel wide or high keeps one pixel.
imaging::Box preview_image_box(const imaging::Box& region, const PreviewScales& scales);

/// make_ext_seq: `box` cut out of every view (of seq_lent) and resized to w × h (bicubic);
/// a box cut at an edge is stretched to the full size.
imaging::Sequence make_ext_seq(std::span<const imaging::Image> seq_lent, const imaging::Box& box, int w, int h);

/// The view of the compacted sequence that the preview and the left thumbnail show:
/// T(nim_av / 2), limited to the last of `count` views (a compacted length of about twice
/// the input or more would point past it).
std::size_t compact_shown_index(int nim_av, std::size_t count);

/// The preview image: ext_seq_av = weighted_sequence(ext_seq, gm), then view T(nim_av / 2)
/// of weighted_sequence(ext_seq_av, make_gm(nim_av, nim_av, sigma_view)), the compacted
/// region as seen through the lens with its cross-talk.
imaging::Image compact_preview(std::span<const imaging::Image> ext_seq, const WeightMatrix& gm,
                               double sigma_view = compact_sigma_view);

/// The text on the white preview before the first click, two lines drawn in black at
/// (10, 10).
inline constexpr const char* compact_instruction_line1 = "Click on the image in the left to display a magnified view";
inline constexpr const char* compact_instruction_line2 = "of the region of interest.";
/// Pixel size of the instruction text (Arial, or Liberation Sans where Arial is missing).
inline constexpr int compact_instruction_size = 15;

/// The preview before the first click: a white w × h image in `mode` with the two
/// instruction lines in black, the first with its top at (10, 10), the second one line
/// below. Throws imaging::ImageError when no font resolves.
imaging::Image compact_instruction_image(int w, int h, imaging::Mode mode = imaging::Mode::RGB);

/// The left thumbnail with the preview region outlined: a copy of `thumbnail` with a grey
/// (X11 "grey", 190) frame 2 pixels wide inside `region`.
imaging::Image marked_thumbnail(const imaging::Image& thumbnail, const imaging::Box& region);

}  // namespace lenticular
