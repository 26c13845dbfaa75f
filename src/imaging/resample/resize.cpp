// SPDX-License-Identifier: GPL-3.0-or-later
// resize and resize_width_padded: the horizontal pass, then the vertical pass, streamed.
//
// Output rows are produced in strips (one per thread). A strip keeps a small ring of
// horizontally resampled rows, just the window the vertical filter reads, so no full
// intermediate image is ever held: a resize needs the input, the output and a few rows.
// Every output row depends only on its own window, so the bytes are the same however
// the rows are split between threads.
#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "imaging/errors.h"
#include "imaging/parallel.h"
#include "imaging/resample/resample.h"
#include "imaging/resample/nearest_into.h"
#include "imaging/resample/resample_detail.h"

namespace imaging {

using namespace resample_detail;

std::optional<Filter> filter_from_code(int code) {
  if (code < 0 || code > 5) return std::nullopt;
  return static_cast<Filter>(code);
}

namespace {

/// What one resampling run reads and how.
struct Plan {
  const Image& image;
  const Coefficients* horizontal = nullptr;  // null when the width does not change
  const Coefficients* vertical = nullptr;    // null when the height does not change
  bool premultiply = false;                  // RGBA with a convolution filter
  std::uint8_t pad = 0;                      // value of the columns past the image
};

/// Source rows prepared for the horizontal kernels: copied (premultiplied for RGBA) into
/// a buffer that continues with pad pixels as far as the filter reads, then zero slack.
/// Rows that need neither are read in place when enough of the image follows them to
/// serve as slack (what the kernels read there has zero weight).
class SourceRow {
 public:
  explicit SourceRow(const Plan& plan) : m_plan(plan) {
    const Image& image = plan.image;
    const int bands = image.bands();
    const int end = plan.horizontal ? plan.horizontal->input_end() : image.width();
    m_copied = std::min(end, image.width());
    if (!plan.premultiply && end <= image.width()) {
      const int rows_after = static_cast<int>((row_slack + image.stride() - 1) / image.stride());
      m_in_place_rows = std::max(image.height() - rows_after, 0);
    }
    m_buffer.assign(static_cast<std::size_t>(end) * bands + row_slack, 0);
    std::uint8_t pad[4] = {plan.pad, plan.pad, plan.pad, plan.pad};
    if (plan.premultiply) premultiply_row(pad, pad, 1);
    for (int x = m_copied; x < end; ++x) std::memcpy(&m_buffer[static_cast<std::size_t>(x) * bands], pad, bands);
  }

  const std::uint8_t* get(int y) {
    const std::uint8_t* row = m_plan.image.row(y);
    if (y < m_in_place_rows) return row;
    if (m_plan.premultiply)
      premultiply_row(row, m_buffer.data(), m_copied);
    else
      std::memcpy(m_buffer.data(), row, static_cast<std::size_t>(m_copied) * m_plan.image.bands());
    return m_buffer.data();
  }

 private:
  const Plan& m_plan;
  int m_copied = 0;
  int m_in_place_rows = 0;  // rows above this are read where they are
  std::vector<std::uint8_t> m_buffer;
};

/// Source row y after the horizontal pass (or premultiplied only, when the width stays).
void horizontal_pass(const Plan& plan, SourceRow& source, int y, std::uint8_t* dest, int bands) {
  if (plan.horizontal)
    convolve_row(source.get(y), dest, *plan.horizontal, bands);
  else
    premultiply_row(plan.image.row(y), dest, plan.image.width());
}

void resample_strip(const Plan& plan, Image& out, int begin, int end) {
  const int bands = out.bands();
  SourceRow source(plan);
  if (!plan.vertical) {
    for (int y = begin; y < end; ++y) {
      horizontal_pass(plan, source, y, out.row(y), bands);
      if (plan.premultiply) unpremultiply_row(out.row(y), out.width());
    }
    return;
  }

  const Coefficients& vertical = *plan.vertical;
  const std::size_t row_bytes = out.stride();
  // Rows of the input can be read in place when nothing needs to be done to them first.
  const bool in_place = !plan.horizontal && !plan.premultiply;
  int slots = 1;
  for (int y = begin; y < end; ++y) slots = std::max(slots, vertical.count[y]);
  std::vector<std::uint8_t> ring(in_place ? 0 : slots * row_bytes);
  std::vector<int> held(slots, -1);
  std::vector<const std::uint8_t*> rows(vertical.stride);
  std::vector<std::uint32_t> accumulator(row_bytes);

  for (int y = begin; y < end; ++y) {
    const int first = vertical.first[y];
    const int count = vertical.count[y];
    for (int t = 0; t < count; ++t) {
      const int sy = first + t;
      if (in_place) {
        rows[t] = plan.image.row(sy);
        continue;
      }
      // The window only moves down, and holds at most `slots` rows, so a row is
      // overwritten only once no later output row reads it.
      const int slot = sy % slots;
      std::uint8_t* held_row = &ring[slot * row_bytes];
      if (held[slot] != sy) {
        horizontal_pass(plan, source, sy, held_row, bands);
        held[slot] = sy;
      }
      rows[t] = held_row;
    }
    convolve_rows(rows.data(), &vertical.weights[static_cast<std::size_t>(y) * vertical.stride], count,
                  row_bytes, out.row(y), accumulator.data());
    if (plan.premultiply) unpremultiply_row(out.row(y), out.width());
  }
}

/// Runs the plan over all output rows, one strip per thread.
void resample(const Plan& plan, Image& out) {
  // Strips re-do the few rows where their windows overlap, so keep them tall.
  try {
    parallel_for(0, out.height(), [&](std::ptrdiff_t b, std::ptrdiff_t e) {
      resample_strip(plan, out, static_cast<int>(b), static_cast<int>(e));
    }, 16);
  } catch (const std::bad_alloc&) {
    throw ImageError("Not enough memory for the row buffers of a resize to " + std::to_string(out.width()) + " x " +
                     std::to_string(out.height()) + " pixels");
  }
}

Image resize_nearest(const Image& image, int width, int height) {
  const std::vector<int> xs = nearest_positions(image.width(), width, width);
  const std::vector<int> ys = nearest_positions(image.height(), height, height);
  Image out = Image::uninitialized(width, height, image.mode());
  parallel_for(0, height, [&](std::ptrdiff_t b, std::ptrdiff_t e) {
    for (auto y = b; y < e; ++y) {
      std::uint8_t* row = out.row(static_cast<int>(y));
      if (y > b && ys[y] == ys[y - 1])  // enlarging: the row above is the same
        std::memcpy(row, out.row(static_cast<int>(y - 1)), out.stride());
      else
        pick_row(image.row(ys[y]), image.width(), xs.data(), width, image.bands(), 0, row);
    }
  }, 16);
  return out;
}

std::string size_text(int width, int height) { return std::to_string(width) + " x " + std::to_string(height); }

void check_source(const Image& image, const std::string& target) {
  if (image.empty()) throw ImageError("Cannot resize an empty image to " + target + " pixels");
}

}  // namespace

Image resize(const Image& image, int width, int height, Filter filter) {
  const std::string target = size_text(width, height);
  check_source(image, target);
  if (width < 1 || height < 1)
    throw ImageError("Cannot resize to " + target + " pixels: width and height must be at least 1");
  if (width == image.width() && height == image.height()) return image.copy();
  if (filter == Filter::Nearest) return resize_nearest(image, width, height);

  std::optional<Coefficients> horizontal, vertical;
  if (width != image.width()) horizontal = compute_coefficients(image.width(), width, width, filter);
  if (height != image.height()) vertical = compute_coefficients(image.height(), height, height, filter);
  Image out = Image::uninitialized(width, height, image.mode());
  const Plan plan{image, horizontal ? &*horizontal : nullptr, vertical ? &*vertical : nullptr,
                  image.mode() == Mode::RGBA, 0};
  resample(plan, out);
  return out;
}

namespace {

/// dst[i] = pixel xs[i] of `src`, or zero where xs[i] is -1.
template <int Bands>
void pick_or_fill(const std::uint8_t* src, const std::vector<int>& xs, const Colour& fill, std::uint8_t* dst) {
  for (std::size_t i = 0; i < xs.size(); ++i, dst += Bands) {
    if (xs[i] < 0)
      std::memcpy(dst, fill.data(), Bands);
    else
      std::memcpy(dst, src + static_cast<std::size_t>(xs[i]) * Bands, Bands);
  }
}

}  // namespace

Image resize_box_nearest(const Image& image, const Box& box, int width, int height, Colour outside) {
  Image out;
  resize_box_nearest_into(image, box, width, height, out, outside);
  return out;
}

void resize_box_nearest_into(const Image& image, const Box& box, int width, int height, Image& out,
                             Colour outside) {
  const std::string target = size_text(width, height);
  check_source(image, target);
  if (box.width() < 1 || box.height() < 1)
    throw ImageError("Cannot resize a box of " + size_text(box.width(), box.height()) + " pixels");
  if (width < 1 || height < 1)
    throw ImageError("Cannot resize to " + target + " pixels: width and height must be at least 1");
  // Positions within the box, moved into the image; -1 marks a position outside it.
  auto image_positions = [](int box_size, int out_size, int offset, int image_size) {
    std::vector<int> positions = nearest_positions(box_size, out_size, out_size);
    for (int& p : positions) {
      const long long q = static_cast<long long>(p) + offset;
      p = q >= 0 && q < image_size ? static_cast<int>(q) : -1;
    }
    return positions;
  };
  const std::vector<int> xs = image_positions(box.width(), width, box.left, image.width());
  const std::vector<int> ys = image_positions(box.height(), height, box.top, image.height());
  if (out.width() != width || out.height() != height || out.mode() != image.mode() || !out.data())
    out = Image::uninitialized(width, height, image.mode());
  const int bands = image.bands();
  parallel_for(0, height, [&](std::ptrdiff_t b, std::ptrdiff_t e) {
    for (auto y = b; y < e; ++y) {
      std::uint8_t* row = out.row(static_cast<int>(y));
      if (ys[y] < 0)
        for (int x = 0; x < width; ++x) std::memcpy(row + static_cast<std::size_t>(x) * bands, outside.data(), bands);
      else if (y > b && ys[y] == ys[y - 1])  // enlarging: the row above is the same
        std::memcpy(row, out.row(static_cast<int>(y - 1)), out.stride());
      else
        switch (image.bands()) {
          case 1: pick_or_fill<1>(image.row(ys[y]), xs, outside, row); break;
          case 3: pick_or_fill<3>(image.row(ys[y]), xs, outside, row); break;
          default: pick_or_fill<4>(image.row(ys[y]), xs, outside, row); break;
        }
    }
  }, 16);
}

Image resize_width_padded(const Image& image, int padded_width, int out_width, int keep, Filter filter,
                          std::uint8_t pad) {
  const std::string target = size_text(out_width, image.height());
  check_source(image, target);
  if (padded_width < image.width())
    throw ImageError("Cannot pad an image " + std::to_string(image.width()) + " pixels wide to " +
                     std::to_string(padded_width) + " pixels");
  if (out_width < 1) throw ImageError("Cannot resize to " + target + " pixels: width must be at least 1");
  if (keep < 0 || keep > out_width)
    throw ImageError("Cannot keep " + std::to_string(keep) + " of " + std::to_string(out_width) + " columns");

  Image out = Image::uninitialized(keep, image.height(), image.mode());
  if (keep == 0) return out;
  if (out_width == padded_width || filter == Filter::Nearest) {
    // Unchanged width or nearest neighbour: every output pixel is an input or pad pixel.
    std::vector<int> xs(keep);
    if (out_width == padded_width)
      for (int x = 0; x < keep; ++x) xs[x] = x;
    else
      xs = nearest_positions(padded_width, out_width, keep);
    parallel_for(0, image.height(), [&](std::ptrdiff_t b, std::ptrdiff_t e) {
      for (auto y = b; y < e; ++y)
        pick_row(image.row(static_cast<int>(y)), image.width(), xs.data(), keep, image.bands(), pad,
                 out.row(static_cast<int>(y)));
    }, 16);
    return out;
  }

  const Coefficients horizontal = compute_coefficients(padded_width, out_width, keep, filter);
  const Plan plan{image, &horizontal, nullptr, image.mode() == Mode::RGBA, pad};
  resample(plan, out);
  return out;
}

}  // namespace imaging
