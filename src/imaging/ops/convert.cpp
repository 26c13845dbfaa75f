// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/ops/ops.h"
#include "imaging/parallel.h"

namespace imaging {

Image convert(const Image& image, Mode mode) {
  // Returning here also means that the loop below never sees equal modes: a grey target always has
  // a source with at least three bands for luma().
  if (image.mode() == mode) return image.copy();
  require_colour_mode(image.mode(), "Mode conversion");
  require_colour_mode(mode, "Mode conversion");
  Image out = Image::uninitialized(image.width(), image.height(), mode);
  const int nin = image.bands(), nout = out.bands();
  const Mode from = image.mode();
  parallel_for(0, image.height(), [&](std::ptrdiff_t y0, std::ptrdiff_t y1) {
    for (auto y = y0; y < y1; ++y) {
      const std::uint8_t* in = image.row(static_cast<int>(y));
      std::uint8_t* o = out.row(static_cast<int>(y));
      // Each pointer advances by its own band count; RGBA to RGB steps 4 bytes in and 3 out, which
      // is how alpha gets dropped.
      for (int x = 0; x < image.width(); ++x, in += nin, o += nout) {
        if (mode == Mode::L) {
          o[0] = luma(in[0], in[1], in[2]);
          continue;
        }
        // A grey source has one byte per pixel, so in[1] would already be the next pixel.
        if (from == Mode::L) {
          o[0] = o[1] = o[2] = in[0];
        } else {
          o[0] = in[0];
          o[1] = in[1];
          o[2] = in[2];
        }
        if (mode == Mode::RGBA) o[3] = from == Mode::RGBA ? in[3] : 255;
      }
    }
  }, 16);
  return out;
}

}  // namespace imaging
