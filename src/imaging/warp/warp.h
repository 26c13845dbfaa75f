// SPDX-License-Identifier: GPL-3.0-or-later
// Warps: every output pixel takes the input value at the position an output-to-input map
// gives (map.h), interpolated by a spline of order 0 to 5.
//
// Rules shared by the warps:
// - Orders: 0 nearest neighbour, 1 bilinear, 2 biquadratic, 3 bicubic, 4 biquartic,
//   5 biquintic; orders 2..5 are interpolating B-splines (with the exact prefilter).
// - The input is extended over the whole plane by the outside value and that extended
//   image is interpolated: a position less than a pixel outside blends toward the outside
//   value, one far outside takes it. NaN or huge positions count as outside.
// - Samples are handled as fractions of 255 (v / 255.0), each band separately (alpha
//   included); results are clipped, multiplied by 255, snapped to a whole number when
//   within 1e-9 of it, and truncated to 8 bits.
// - Rows are computed in parallel; the output is identical for any thread count.
// - Errors throw ImageError.
#pragma once

#include "imaging/image.h"
#include "imaging/warp/map.h"

namespace imaging {

/// The image warped by a projective output-to-input map into a width × height image of
/// the same mode. `outside` is the value beyond the input as a fraction (0 black, 1 white),
/// the same in every band. Results are clipped to 0..1. Throws ImageError for an order
/// outside 0..5, a negative size or an outside value outside 0..1. An empty input gives an
/// image of the outside value.
Image warp_projective(const Image& image, const Projective& output_to_input, int width, int height, int order,
                      double outside = 0.0);

/// How a displacement warp clips its results.
enum class MapClip {
  /// To 0..1.
  unit_range,
  /// To the band's own smallest..largest input value; when the band holds no 0 and some
  /// result reaches 0 or below, the lower bound becomes 0, so that pixels that took the
  /// black outside value stay black.
  channel_range,
};

/// Each band of `image` sampled at (r + t·v, c + t·u) for every output pixel (r, c), with
/// the displacements of that band (flow.channels must equal the image's bands and the
/// sizes must match), black outside. Throws ImageError for mismatched sizes, a non-finite
/// t or an order outside 0..5.
Image warp_by_flow(const Image& image, const FlowField& flow, double t, int order = 3,
                   MapClip clip = MapClip::channel_range);

}  // namespace imaging
