// SPDX-License-Identifier: GPL-3.0-or-later
// Brightness and contrast of a sequence: one brightness factor and one contrast factor
// applied to every view, brightness first, then contrast around each image's own mean
// grey level (so a thumbnail's contrast turns around the thumbnail's mean). An alpha band
// is left unchanged; 8-bit results are truncated (imaging/ops/enhance.h).
#pragma once

#include "imaging/image.h"
#include "imaging/progress.h"

namespace lenticular {

struct EnhanceSettings {
  double brightness_factor = 1;  // slider position / 100; 0 gives black
  double contrast_factor = 1;    // slider position / 100; 0 gives a uniform grey
  bool operator==(const EnhanceSettings&) const = default;
};

/// The factor of a slider position (0..200): position / 100.
double factor_from_slider(int position);

/// One view with both adjustments, in order. Throws imaging::ImageError for a negative
/// or non-finite factor.
imaging::Image enhance_view(const imaging::Image& view, const EnhanceSettings& settings);

/// Every view adjusted; one progress step per view, imaging::Cancelled when asked to stop.
imaging::Sequence enhance_sequence(const imaging::Sequence& views, const EnhanceSettings& settings,
                                   imaging::Progress& progress = imaging::no_progress());

}  // namespace lenticular
