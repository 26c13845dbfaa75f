// SPDX-License-Identifier: GPL-3.0-or-later
#include "lenticular/seqedit/compact_preview.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "imaging/ops/ops.h"
#include "imaging/parallel.h"
#include "imaging/text/text.h"
#include "lenticular/imageedit/each_view.h"
#include "lenticular/numbers.h"
#include "lenticular/sequence/sequence_files.h"
#include "lenticular/units.h"

namespace lenticular {

// Builds the magnified preview of a compacted sequence in stages. make_seq_lent first reduces the
// views to the detail the lens can carry; a clicked thumbnail point then becomes a region, the
// region a box in image pixels, and make_ext_seq cuts and enlarges that box from every view.
// compact_preview weights these cuts with the compaction matrix and again with a viewing blur,
// producing one image. A change of blurring needs only a new matrix and this last stage, since the
// cuts do not depend on it.
imaging::Sequence make_seq_lent(const imaging::Sequence& views, double pictw_mm, double lpi, imaging::Filter filter,
                                imaging::Progress& progress) {
  // The test is negated as a whole so that NaN is refused too.
  if (!(pictw_mm > 0 && lpi > 0)) throw SequenceError("Error", "The picture width and the lpi value must be above 0");
  // At least one lens, so that a tiny picture still gives an image.
  const long long lenses = std::max<long long>(mm2pix(pictw_mm, lpi), 1);
  return each_view(views, "Sampling by the lens...", progress, [&](const imaging::Image& view) {
    // With a lens for every pixel column or more, there is no horizontal detail to take away.
    if (lenses >= view.width()) return view.copy();
    // The first resize leaves one column per lens and the second widens it into a flat band: 1200
    // pixels under 300 lenses become bands 4 pixels wide. The height is unchanged, so vertical
    // detail stays.
    const imaging::Image reduced = imaging::resize(view, static_cast<int>(lenses), view.height(), filter);
    return imaging::resize(reduced, view.width(), view.height(), imaging::Filter::Nearest);
  });
}

ViewerRoom compact_preview_room(int area_width, int area_height) {
  return {static_cast<int>(floor_div(area_width, 2)) - 30, area_height - 150};
}

PreviewScales preview_scales(const ThumbnailGeometry& geometry, double PAR) {
  if (PAR == 1) return {geometry.scale, geometry.scale};
  return {geometry.scale_x, geometry.scale_y};
}

imaging::Box preview_region(double x, double y, int w, int h, int mag_factor) {
  // Dividing by 2.0 keeps the halves real; a width of 200 at magnification 4 gives 25 on each
  // side.
  const double half_w = w / 2.0 / mag_factor, half_h = h / 2.0 / mag_factor;
  // Near an edge the region shrinks instead of moving. For w = 200 and x = 10 the sides are −15
  // and 35, cut to 0 and 35, so it is 35 wide and not 50.
  return {static_cast<int>(std::max<long long>(truncate_to_int(x - half_w), 0)),
          static_cast<int>(std::max<long long>(truncate_to_int(y - half_h), 0)),
          static_cast<int>(std::min<long long>(truncate_to_int(x + half_w), w)),
          static_cast<int>(std::min<long long>(truncate_to_int(y + half_h), h))};
}

imaging::Box preview_image_box(const imaging::Box& region, const PreviewScales& scales) {
  imaging::Box box{static_cast<int>(round_to_int(region.left * scales.sfx)),
                   static_cast<int>(round_to_int(region.top * scales.sfy)),
                   static_cast<int>(round_to_int(region.right * scales.sfx)),
                   static_cast<int>(round_to_int(region.bottom * scales.sfy))};
  // At a scale of 0.3 the sides 10 and 11 both round to 3; the right side then moves to 4 so that
  // the crop is not empty.
  box.right = std::max(box.right, box.left + 1);
  box.bottom = std::max(box.bottom, box.top + 1);
  return box;
}

imaging::Sequence make_ext_seq(std::span<const imaging::Image> seq_lent, const imaging::Box& box, int w, int h) {
  imaging::Sequence result;
  result.reserve(seq_lent.size());
  for (const imaging::Image& view : seq_lent)
    result.push_back(imaging::resize(imaging::crop(view, box), w, h, imaging::Filter::Bicubic));
  return result;
}

std::size_t compact_shown_index(int nim_av, std::size_t count) {
  const auto index = static_cast<std::size_t>(std::max(nim_av, 0) / 2);
  // An empty sequence is handled apart because count − 1 would wrap around. With 5 views, length 9
  // shows index 4, and length 10 would show 5 but is limited to 4.
  return count == 0 ? 0 : std::min(index, count - 1);
}

namespace {

/// One weighted sample as weighted_sequence makes it: snapped, truncated, clipped.
std::uint8_t to_sample(double sum) { return static_cast<std::uint8_t>(std::clamp(std::trunc(snap_whole(sum)), 0.0, 255.0)); }

}  // namespace

imaging::Image compact_preview(std::span<const imaging::Image> ext_seq, const WeightMatrix& gm, double sigma_view) {
  if (ext_seq.empty() || gm.cols != static_cast<int>(ext_seq.size()))
    throw SequenceError("Error", "The weights do not fit the preview regions");
  const imaging::Image& first = ext_seq.front();
  for (const imaging::Image& cut : ext_seq)
    if (cut.width() != first.width() || cut.height() != first.height() || cut.mode() != first.mode())
      throw SequenceError("Error", "All preview regions must have the same size and mode");
  // Row `shown` of this square matrix says how much each compacted view contributes to the one
  // being looked at; the other rows are not used.
  const WeightMatrix view_gm = make_gm(gm.rows, gm.rows, sigma_view);
  const int shown = static_cast<int>(compact_shown_index(gm.rows, static_cast<std::size_t>(gm.rows)));

  // Both weightings in one pass over blocks of samples, so each region sample is read once
  // and no compacted region is stored: the preview follows "Show" without a wait. The sums
  // run in the order weighted_sequence uses, so the result is the same to the bit.
  constexpr std::size_t block = 512;
  imaging::Image out = imaging::Image::uninitialized(first.width(), first.height(), first.mode());
  const std::size_t stride = first.stride(), cols = ext_seq.size();
  imaging::parallel_for(0, first.height(), [&](std::ptrdiff_t y0, std::ptrdiff_t y1) {
    // `in` holds one block of samples per view, view after view. The buffers belong to one range
    // of rows, so threads do not share them.
    std::vector<double> in(cols * block), sum(block), view(block);
    for (auto y = y0; y < y1; ++y) {
      for (std::size_t i0 = 0; i0 < stride; i0 += block) {
        // The last block of a row may be shorter: a stride of 1200 is handled as 512, 512 and 176.
        const std::size_t n = std::min(block, stride - i0);
        for (std::size_t c = 0; c < cols; ++c) {
          const std::uint8_t* row = ext_seq[c].row(static_cast<int>(y)) + i0;
          for (std::size_t i = 0; i < n; ++i) in[c * block + i] = row[i];
        }
        std::fill_n(view.begin(), n, 0.0);
        for (int r = 0; r < gm.rows; ++r) {
          const double v = view_gm.at(shown, r);
          // A compacted view too far from the shown one to have any weight need not be computed at
          // all.
          if (v == 0) continue;
          std::fill_n(sum.begin(), n, 0.0);
          for (std::size_t c = 0; c < cols; ++c) {
            const double w = gm.at(r, static_cast<int>(c));
            if (w == 0) continue;
            const double* x = in.data() + c * block;
            for (std::size_t i = 0; i < n; ++i) sum[i] += w * x[i];
          }
          // Each compacted sample is cut to 8 bits before the second weighting, as it would be if
          // the compacted views were stored. Adding the raw sums would give slightly different
          // pixels.
          for (std::size_t i = 0; i < n; ++i) view[i] += v * to_sample(sum[i]);
        }
        std::uint8_t* o = out.row(static_cast<int>(y)) + i0;
        for (std::size_t i = 0; i < n; ++i) o[i] = to_sample(view[i]);
      }
    }
  }, 8);
  return out;
}

imaging::Image compact_instruction_image(int w, int h, imaging::Mode mode) {
  // A window without room still gets an image of at least one pixel each way.
  imaging::Image image(std::max(w, 1), std::max(h, 1), mode, imaging::white);
  const imaging::Font font("Arial", compact_instruction_size);
  const imaging::Box first = imaging::text_size(font, compact_instruction_line1);
  imaging::draw_text(image, 10, 10, compact_instruction_line1, font, imaging::black);
  // The second line is placed by the measured height of the first, so it follows the font that was
  // found.
  imaging::draw_text(image, 10, 10 + first.bottom - first.top, compact_instruction_line2, font, imaging::black);
  return image;
}

imaging::Image marked_thumbnail(const imaging::Image& thumbnail, const imaging::Box& region) {
  constexpr imaging::Colour grey{190, 190, 190, 255};
  constexpr int line = 2;
  // Drawing on a copy leaves the caller's thumbnail unmarked, ready for a frame at another place.
  imaging::Image marked = thumbnail.copy();
  const imaging::Box& r = region;
  // The min and max in these four bars keep them inside a region thinner than the line: with top
  // 10 and bottom 11 the bar ends at 11, not 12.
  imaging::fill_box(marked, {r.left, r.top, r.right, std::min(r.top + line, r.bottom)}, grey);
  imaging::fill_box(marked, {r.left, std::max(r.bottom - line, r.top), r.right, r.bottom}, grey);
  imaging::fill_box(marked, {r.left, r.top, std::min(r.left + line, r.right), r.bottom}, grey);
  imaging::fill_box(marked, {std::max(r.right - line, r.left), r.top, r.right, r.bottom}, grey);
  return marked;
}

}  // namespace lenticular
