// SPDX-License-Identifier: GPL-3.0-or-later
// Resampling by separable convolution, horizontal pass first, then vertical.
//
// Filters and their codes (the "Resize interpolation" preference): 0 nearest, 1 Lanczos
// (a = 3), 2 bilinear, 3 bicubic (a = −0.5), 4 box (weight 1 on (−0.5, 0.5]), 5 Hamming.
//
// Shared rules:
// - Pixel centres are aligned: output x samples the input around (x + 0.5) × in / out.
//   When reducing, the support is widened by the reduction factor; near the border the
//   weights are renormalised over the pixels that exist.
// - Weights are fixed point with 22 fraction bits; each pass rounds and clips to 0..255,
//   the horizontal pass into 8-bit rows that the vertical pass reads. This reproduces the
//   common imaging libraries' resize to the bit.
// - RGBA is filtered with premultiplied alpha (all filters but nearest).
// - Nearest takes input index int(p), p starting at half a step (in / out) and advanced by
//   one step per output pixel.
// - Memory: the input, the output and a few rows per thread; no full intermediate image.
// - Threads: rows are split with parallel_for; output is identical for any thread count.
// - Errors: ImageError for an empty input or an impossible size.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

#include "imaging/image.h"

namespace imaging {

enum class Filter { Nearest = 0, Lanczos = 1, Bilinear = 2, Bicubic = 3, Box = 4, Hamming = 5 };

/// The filter of a preference code 0..5; empty for other codes.
std::optional<Filter> filter_from_code(int code);

/// The image resized to width × height pixels, same mode. Only the passes whose size
/// changes run; an unchanged size gives a copy. Throws ImageError when the image is empty
/// or a side is below 1.
Image resize(const Image& image, int width, int height, Filter filter);

/// The pixels of `box` resized to width × height with nearest neighbour in one pass: the
/// same pixels as resize(crop(image, box), width, height, Filter::Nearest), parts of the
/// box outside the image `outside` (zero in every band unless given), but without the
/// intermediate crop, so a box much larger than the image costs no more than the output.
/// Throws ImageError when the image is empty, the box has no width or height, or a side is
/// below 1.
Image resize_box_nearest(const Image& image, const Box& box, int width, int height, Colour outside = {});

/// Horizontal resampling against padding, computing only the columns that are kept:
/// the result (keep × image.height()) equals columns [0, keep) of
/// resize(P, out_width, image.height(), filter), where P is `image` widened on the right
/// to `padded_width` columns whose every band (alpha included) is `pad`.
/// Used by the centred calibration, which resamples each half against white padding
/// without building the padded copy. Throws ImageError when the image is empty,
/// padded_width < image.width(), out_width < 1 or keep is outside 0..out_width.
Image resize_width_padded(const Image& image, int padded_width, int out_width, int keep, Filter filter,
                          std::uint8_t pad);

/// The vertical counterpart of resize_width_padded, for an image made band by band: output
/// row o (0 ≤ o < keep) is row o of resize(P, width, out_height, filter), P being `height`
/// source rows followed by rows whose every band is `pad`, `padded_height` rows in all.
/// Turned a quarter, each output column is the row resize_width_padded makes of that
/// column. The caller holds the source rows and asks for output rows one at a time, so
/// neither the source nor the result is ever whole; rows may be asked for from several
/// threads at once. Throws ImageError for the sizes resize_width_padded refuses.
class PaddedRowResampler {
 public:
  PaddedRowResampler(int width, Mode mode, int height, int padded_height, int out_height, int keep,
                     Filter filter, std::uint8_t pad);
  ~PaddedRowResampler();
  PaddedRowResampler(const PaddedRowResampler&) = delete;
  PaddedRowResampler& operator=(const PaddedRowResampler&) = delete;

  /// The source rows output row o reads, [first, last); those at or past `height` are the
  /// padding, which the caller need not hold.
  std::pair<int, int> reads(int o) const;
  /// Brings a source row (width pixels) into the form resample() reads, in place: RGBA is
  /// premultiplied when the filter convolves. Each row is prepared once.
  void prepare(std::uint8_t* row) const;
  /// Writes output row o (width pixels) from the prepared source rows: rows[s - first] is
  /// row s of reads(o) for every s below `height`.
  void resample(int o, const std::uint8_t* const* rows, std::uint8_t* out) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

}  // namespace imaging
