// SPDX-License-Identifier: GPL-3.0-or-later
#include "lenticular/seqedit/depth_analysis.h"

#include <cmath>
#include <cstdio>
#include <numbers>

#include "lenticular/numbers.h"
#include "lenticular/sequence/sequence_files.h"
#include "lenticular/units.h"

namespace lenticular {

// Turns a measured parallax into a depth in the print. The form's values, once typed, feed
// depth_quantities, which validates them and derives the factors that stay fixed for a picture.
// depth_reading then applies those factors to each parallax, and the reading formats its own
// texts.
FormTable depth_table(const std::string& os, bool inch) {
  FormTable table;
  table.fields = picture_size_fields(inch);
  table.fields.push_back({"Nr", "Number of resolvable images", std::string(), "integer", 1, no_limit});
  table.fields.push_back({"viewing_angle", "Viewing angle (degree)", std::string(), "float", 1, 180});
  table.fields.push_back({"lpi", "Lens lpi value", std::string(), "float", 1, no_limit});
  table.groups = {fitting_group()};
  table.params = form_params(os, "Depth analysis");
  return table;
}

DepthSettings depth_settings(const Settings& converted) {
  DepthSettings settings;
  settings.pictw = converted.number("pictw");
  settings.picth = converted.number("picth");
  settings.Nr = static_cast<int>(converted.whole("Nr"));
  settings.viewing_angle = converted.number("viewing_angle");
  settings.lpi = converted.number("lpi");
  settings.fitting = converted.text("Fitting");
  return settings;
}

DepthQuantities depth_quantities(double width_mm, double lpi, double viewing_angle, int Nr, int view_width) {
  if (!(lpi > 0 && width_mm > 0) || view_width < 1)
    throw SequenceError("Error", "Depth analysis needs a picture width, an lpi value and views above 0");
  // Written as a negated range so that NaN fails as well.
  if (!(viewing_angle >= 1 && viewing_angle <= 180))
    throw SequenceError("Error", "The viewing angle must lie between 1 and 180 degrees");
  if (Nr < 1) throw SequenceError("Error", "The number of resolvable images must be at least 1");
  DepthQuantities q;
  q.p = mm_per_inch / lpi;
  q.Rp = 2 * std::tan(viewing_angle * std::numbers::pi / 180 / 2);
  // At 60 lpi and 60 degrees, p is 0.4233 and Rp 1.1547, so 12 images resolve up to 4.40 mm.
  q.limit = Nr * q.p / q.Rp;
  q.pix2mm = width_mm / view_width;
  return q;
}

std::string DepthReading::deviation_text() const {
  // d is whole, so one digit after the point is exact; printf keeps the sign of −0.0.
  char text[64];
  std::snprintf(text, sizeof text, "%.1f", d);
  return "Deviation from picture plane: " + std::string(text) + " mm";
}

std::string DepthReading::required_text() const { return "Required length for smoothness: " + std::to_string(required); }

// Expects quantities from depth_quantities; a default-constructed set has Rp and p at 0, and both
// are divisors here.
DepthReading depth_reading(const DepthQuantities& q, long long parallax) {
  DepthReading reading;
  // The sign survives rounding, so a small negative depth reads −0.0 as it is computed.
  const double depth = static_cast<double>(parallax) * q.pix2mm / q.Rp;
  reading.d = std::copysign(round_half_even(depth), depth);
  // Because the rounded depth is compared, 4.45 mm counts as 4 and stays within a limit of 4.40.
  reading.beyond = std::abs(reading.d) > q.limit;
  // This also starts from the rounded depth. With the p and Rp of 60 lpi and 60 degrees, a
  // parallax of 50 at 0.3 mm per pixel is 12.99 mm, read as 13, and 13 × 1.1547 / 0.4233 = 35.46
  // gives 35 views.
  reading.required = truncate_to_int(std::abs(reading.d) * q.Rp / q.p);
  return reading;
}

}  // namespace lenticular
