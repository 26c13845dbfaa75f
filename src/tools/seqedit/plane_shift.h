// SPDX-License-Identifier: GPL-3.0-or-later
// Sequence > Picture plane shift: "Focus" brings a measured point into the picture plane,
// "Balance" puts the plane midway between a front and a back point. Both measure on the
// overlaid first and last views and then shift every view (lenticular::parallax_shifted)
// by the amount the measurement gives; the views get narrower, the height stays.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/data.h"

namespace tools {

/// Sequence > Picture plane shift > "Focus" (step "Focused").
void focus_seq(app::Data& data);
/// Sequence > Picture plane shift > "Balance" (step "Balanced").
void balance_seq(app::Data& data);

/// What tells the two tools apart.
struct PlaneShift {
  std::string launch_line;
  app::ParallaxMeasurement measurement;
  /// The shift (image pixels) for the measured parallaxes, one per configured button.
  std::function<double(const std::vector<long long>&)> shift;
  QString step;
};

/// The shared flow: start_new, the measurement, the shift off the GUI thread, the step.
void run_plane_shift(app::Data& data, const PlaneShift& tool);

}  // namespace tools
