// SPDX-License-Identifier: GPL-3.0-or-later
// Column interlacing, written row by row: for each output row the view columns are copied
// straight from the views' rows, cpw times each, which is what cutting 1-pixel columns and
// pasting them widened would give, without the per-column images.
#include "lenticular/interlace/column_interlace.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "imaging/errors.h"
#include "imaging/parallel.h"
#include "lenticular/numbers.h"

namespace lenticular {

namespace {

using imaging::Image;
using imaging::ImageError;
using imaging::Sequence;

std::string size_text(const Image& image) {
  return std::to_string(image.width()) + " x " + std::to_string(image.height()) + " " +
         imaging::mode_name(image.mode());
}

using Views = std::span<const Image* const>;

std::vector<const Image*> addresses(const Sequence& seq) {
  std::vector<const Image*> views;
  views.reserve(seq.size());
  for (const Image& view : seq) views.push_back(&view);
  return views;
}

void check_views(Views seq, int cpw) {
  if (seq.empty()) throw ImageError("No views to interlace");
  if (cpw < 1) throw ImageError("The view column width must be at least 1 pixel, not " + std::to_string(cpw));
  const Image& first = *seq.front();
  for (std::size_t j = 1; j < seq.size(); ++j) {
    const Image& view = *seq[j];
    if (view.width() != first.width() || view.height() != first.height() || view.mode() != first.mode())
      throw ImageError("View " + std::to_string(j + 1) + " is " + size_text(view) + " but view 1 is " +
                       size_text(first) + ": all views must have one size and mode");
  }
}

// Writes output columns [x_begin, x_end) of one row. Column c (= i × nim + j) of the
// interlaced row covers [hor + c × cpw, hor + (c + 1) × cpw).
template <int Bands>
void interlace_row(std::uint8_t* out, const std::vector<const std::uint8_t*>& src, int nim, int cpw,
                   long long hor, long long c_begin, long long c_end, long long x_begin, long long x_end) {
  for (long long c = c_begin; c < c_end; ++c) {
    const long long i = c / nim;
    const std::uint8_t* pixel = src[static_cast<std::size_t>(c % nim)] + i * Bands;
    const long long x0 = std::max(hor + c * cpw, x_begin);
    const long long x1 = std::min(hor + (c + 1) * cpw, x_end);
    for (long long x = x0; x < x1; ++x) std::memcpy(out + x * Bands, pixel, Bands);
  }
}

}  // namespace

void interlace(Image& canvas, const Sequence& seq, int cpw, int hor_offset, int ver_offset) {
  interlace(canvas, addresses(seq), cpw, hor_offset, ver_offset);
}

void interlace(Image& canvas, Views seq, int cpw, int hor_offset, int ver_offset) {
  check_views(seq, cpw);
  const Image& first = *seq.front();
  if (first.mode() != canvas.mode())
    throw ImageError("Cannot interlace " + imaging::mode_name(first.mode()) + " views onto an " +
                     imaging::mode_name(canvas.mode()) + " canvas");
  const int nim = static_cast<int>(seq.size());
  const long long columns = static_cast<long long>(first.width()) * nim;
  const long long hor = hor_offset;
  const long long width = canvas.width();
  // Visible view columns: those that reach past x = 0 and start before the right edge.
  const long long c_begin = std::max(0LL, floor_div(-hor, cpw));
  const long long c_end = std::min(columns, -floor_div(-(width - hor), cpw));
  const int y_begin = std::max(0, -ver_offset);
  const int y_end = std::min(first.height(), canvas.height() - ver_offset);
  if (c_begin >= c_end || y_begin >= y_end) return;

  imaging::parallel_for(y_begin, y_end, [&](std::ptrdiff_t begin, std::ptrdiff_t end) {
    std::vector<const std::uint8_t*> src(static_cast<std::size_t>(nim));
    for (std::ptrdiff_t y = begin; y < end; ++y) {
      for (int j = 0; j < nim; ++j)
        src[static_cast<std::size_t>(j)] = seq[static_cast<std::size_t>(j)]->row(static_cast<int>(y));
      std::uint8_t* out = canvas.row(static_cast<int>(y) + ver_offset);
      switch (canvas.mode()) {
        case imaging::Mode::L: interlace_row<1>(out, src, nim, cpw, hor, c_begin, c_end, 0, width); break;
        case imaging::Mode::RGB: interlace_row<3>(out, src, nim, cpw, hor, c_begin, c_end, 0, width); break;
        case imaging::Mode::RGBA:
        case imaging::Mode::CMYK: interlace_row<4>(out, src, nim, cpw, hor, c_begin, c_end, 0, width); break;
      }
    }
  }, 8);
}

Image interlace(const Sequence& seq, int cpw) {
  check_views(addresses(seq), cpw);
  const Image& first = seq.front();
  const long long width = static_cast<long long>(first.width()) * cpw * static_cast<long long>(seq.size());
  if (width > std::numeric_limits<int>::max())
    throw ImageError("An interlaced image of " + std::to_string(width) + " pixels is too wide");
  // Every pixel is written, so the zeros the canvas would start with never show.
  Image canvas = Image::uninitialized(static_cast<int>(width), first.height(), first.mode());
  interlace(canvas, seq, cpw, 0, 0);
  return canvas;
}

}  // namespace lenticular
