// SPDX-License-Identifier: GPL-3.0-or-later
#include "lenticular/imageedit/crop.h"

#include <algorithm>
#include <limits>
#include <string>

#include "imaging/ops/ops.h"
#include "lenticular/imageedit/each_view.h"
#include "lenticular/numbers.h"

namespace lenticular {

namespace {

// Turns a rectangle drawn on thumbnails into a whole-pixel box and cuts a sequence with it. The
// corners are multiplied by the viewer's scale, rounded one by one with ties to even, and refused
// if nothing is left between them. The cutting step repeats the size check, because it takes a
// bare box that need not have come from the rounding step, and also tests the box against the view
// size. The text of the errors is built from the box in the form a user sees.
int whole_pixel(double value) {
  const double r = round_half_even(value);
  // The negated test also catches NaN, for which both comparisons are false. Converting NaN or an
  // out-of-range double to int would be undefined behaviour.
  if (!(r >= std::numeric_limits<int>::min() && r <= std::numeric_limits<int>::max()))
    throw CropError("The crop rectangle lies far outside the views");
  return static_cast<int>(r);
}

// The rectangle as a user sees it: its size and its top-left corner in view pixels ("8 × 8
// pixels at 12, 0"), not the four coordinates the code holds.
std::string box_text(const imaging::Box& box) {
  return std::to_string(std::max(box.width(), 0)) + " × " + std::to_string(std::max(box.height(), 0)) +
         " pixels at " + std::to_string(box.left) + ", " + std::to_string(box.top);
}

}  // namespace

ThumbnailScale viewer_scale(const ThumbnailGeometry& geometry, double PAR) {
  return PAR == 1 ? ThumbnailScale::uniform(geometry.scale) : ThumbnailScale{geometry.scale_x, geometry.scale_y};
}

RectD image_rect(const CropSettings& settings) {
  const RectD& c = settings.coords;
  return {c.left * settings.scale.x, c.top * settings.scale.y, c.right * settings.scale.x,
          c.bottom * settings.scale.y};
}

imaging::Box crop_box(const CropSettings& settings) {
  const RectD rect = image_rect(settings);
  const imaging::Box box{whole_pixel(rect.left), whole_pixel(rect.top), whole_pixel(rect.right),
                         whole_pixel(rect.bottom)};
  // A thin rectangle can vanish through rounding alone: left 10.6 and right 11.4 both become 11,
  // which leaves width 0.
  if (box.width() <= 0 || box.height() <= 0)
    throw CropError("The crop rectangle (" + box_text(box) +
                    ") has no width or no height: drag a rectangle over the image before confirming");
  return box;
}

void check_crop_box(const imaging::Box& box, int width, int height) {
  if (box.width() <= 0 || box.height() <= 0)
    throw CropError("The crop rectangle (" + box_text(box) + ") has no width or no height");
  // Right and bottom are exclusive, so a box ending at 0 or starting at the view's width covers no
  // pixel. A partial overlap passes.
  if (box.right <= 0 || box.bottom <= 0 || box.left >= width || box.top >= height)
    throw CropError("The crop rectangle (" + box_text(box) + ") lies outside the " + std::to_string(width) + " × " +
                    std::to_string(height) + " views");
}

imaging::Sequence crop_sequence(const imaging::Sequence& views, const imaging::Box& box,
                                imaging::Progress& progress) {
  if (views.empty()) return {};
  check_crop_box(box, views.front().width(), views.front().height());
  return each_view(views, "Cropping...", progress,
                   [&](const imaging::Image& view) { return imaging::crop(view, box); });
}

}  // namespace lenticular
