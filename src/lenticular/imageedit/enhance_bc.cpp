// SPDX-License-Identifier: GPL-3.0-or-later
#include "lenticular/imageedit/enhance_bc.h"

#include "imaging/ops/enhance.h"
#include "lenticular/imageedit/each_view.h"

namespace lenticular {

double factor_from_slider(int position) { return position / 100.0; }

imaging::Image enhance_view(const imaging::Image& view, const EnhanceSettings& settings) {
  imaging::Image result = view.copy();
  imaging::apply_brightness(result, settings.brightness_factor);
  // The contrast mean is taken after the brightness step, on the brightened image.
  imaging::apply_contrast(result, settings.contrast_factor);
  return result;
}

imaging::Sequence enhance_sequence(const imaging::Sequence& views, const EnhanceSettings& settings,
                                   imaging::Progress& progress) {
  return each_view(views, "Adjusting...", progress,
                   [&](const imaging::Image& view) { return enhance_view(view, settings); });
}

}  // namespace lenticular
