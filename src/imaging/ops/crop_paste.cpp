// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <cstring>

#include "imaging/errors.h"
#include "imaging/ops/ops.h"

namespace imaging {

namespace {

/// The part of a rectangle placed at (x, y) with size w × h that lies in [0, W) × [0, H).
struct Overlap {
  // Where the shared part starts in the destination and in the source, and its size; width or
  // height is 0 when nothing is shared.
  int dst_x0, dst_y0, src_x0, src_y0, width, height;
};

// Clips one axis at a time. With x = -3, w = 10 and W = 5, the destination starts at 0, the source
// at 3, and the width is min(7, 5) - 0 = 5.
Overlap overlap(int x, int y, int w, int h, int W, int H) {
  const int x0 = std::max(x, 0), y0 = std::max(y, 0);
  // Summed in long long because x + w can overflow an int; the minimum with W fits again.
  const int x1 = std::min<long long>(static_cast<long long>(x) + w, W);
  const int y1 = std::min<long long>(static_cast<long long>(y) + h, H);
  // A rectangle wholly outside gives a negative difference, for instance 5 - 20, which becomes 0
  // so that no pixels are copied.
  return {x0, y0, x0 - x, y0 - y, std::max(x1 - x0, 0), std::max(y1 - y0, 0)};
}

}  // namespace

Image crop(const Image& image, const Box& box) {
  if (box.width() < 0 || box.height() < 0)
    throw ImageError("Invalid crop box: right or bottom lies before left or top");
  const bool inside = box.left >= 0 && box.top >= 0 && box.right <= image.width() &&
                      box.bottom <= image.height();
  // A box inside the image has every pixel overwritten by the copy, so clearing it first would be
  // wasted work. Otherwise the copy leaves margins untouched, and they must already be zero.
  Image out = inside ? Image::uninitialized(box.width(), box.height(), image.mode())
                     : Image(box.width(), box.height(), image.mode());
  // The image as seen from the box: placed at (-left, -top) in the output.
  const Overlap o = overlap(-box.left, -box.top, image.width(), image.height(), out.width(),
                            out.height());
  const int nb = image.bands();
  for (int r = 0; r < o.height; ++r)
    std::memcpy(out.pixel(o.dst_x0, o.dst_y0 + r), image.pixel(o.src_x0, o.src_y0 + r),
                static_cast<std::size_t>(o.width) * nb);
  return out;
}

void paste(Image& destination, const Image& source, int x, int y) {
  if (destination.mode() != source.mode())
    throw ImageError("Cannot paste a " + mode_name(source.mode()) + " image into a " +
                     mode_name(destination.mode()) + " image");
  const Overlap o =
      overlap(x, y, source.width(), source.height(), destination.width(), destination.height());
  const int nb = source.bands();
  for (int r = 0; r < o.height; ++r)
    std::memcpy(destination.pixel(o.dst_x0, o.dst_y0 + r), source.pixel(o.src_x0, o.src_y0 + r),
                static_cast<std::size_t>(o.width) * nb);
}

void fill_box(Image& destination, const Box& box, Colour colour) {
  // A box with right before left counts as empty and fills nothing, where crop() throws.
  const Overlap o = overlap(box.left, box.top, std::max(box.width(), 0), std::max(box.height(), 0),
                            destination.width(), destination.height());
  const int nb = destination.bands();
  for (int r = 0; r < o.height; ++r) {
    std::uint8_t* p = destination.pixel(o.dst_x0, o.dst_y0 + r);
    // Only the first nb bytes of the colour are used, one per band of the destination.
    for (int c = 0; c < o.width; ++c) std::memcpy(p + static_cast<std::size_t>(c) * nb, colour.data(), nb);
  }
}

Image mirror_left_right(const Image& image) {
  Image out = Image::uninitialized(image.width(), image.height(), image.mode());
  const int nb = image.bands();
  const int w = image.width();
  for (int y = 0; y < image.height(); ++y) {
    const std::uint8_t* in = image.row(y);
    std::uint8_t* o = out.row(y);
    // Whole pixels change places while the bands inside each keep their order; with w = 4, pixel 0
    // goes to 3 and pixel 1 to 2.
    for (int x = 0; x < w; ++x)
      std::memcpy(o + static_cast<std::size_t>(w - 1 - x) * nb, in + static_cast<std::size_t>(x) * nb, nb);
  }
  return out;
}

Image turn_quarter(const Image& image, Turn turn) {
  // Width and height are swapped, so below x runs to h - 1 and y to w - 1, which keeps both input
  // formulas in range.
  Image out = Image::uninitialized(image.height(), image.width(), image.mode());
  const int nb = image.bands();
  const int w = image.width();
  const int h = image.height();
  // Clockwise, output (x, y) is input (y, h - 1 - x); counter-clockwise (w - 1 - y, x).
  for (int y = 0; y < out.height(); ++y) {
    std::uint8_t* o = out.row(y);
    for (int x = 0; x < out.width(); ++x) {
      // For an input 3 wide and 2 high, output (0, 0) comes from input (0, 1), the bottom-left
      // corner, when clockwise, and from (2, 0), the top-right corner, when counter-clockwise.
      const std::uint8_t* in = turn == Turn::Clockwise ? image.pixel(y, h - 1 - x) : image.pixel(w - 1 - y, x);
      std::memcpy(o + static_cast<std::size_t>(x) * nb, in, nb);
    }
  }
  return out;
}

}  // namespace imaging
