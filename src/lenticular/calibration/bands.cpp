// SPDX-License-Identifier: GPL-3.0-or-later
#include "lenticular/calibration/bands.h"

#include <string>

#include "lenticular/calibration/calibration_error.h"
#include "lenticular/calibration/test_tools.h"
#include "lenticular/numbers.h"
#include "lenticular/units.h"

namespace lenticular {

// Turns two densities and the pattern parameters into the layout of a stack of equal bands, in
// millimetres and in pixels at the scanning density. Densities and estimated size are checked
// before whole pixel counts are derived and narrowed to int.
Bands make_bands(double pden, double sden, BandsKind kind, const PatternParameters& parameters) {
  require_positive("Printing density", pden);
  // Must precede the check of sden: for a pattern the caller's value is ignored, even zero.
  if (kind == BandsKind::pattern) sden = pden;
  require_positive("Scanning density", sden);
  const std::string what =
      kind == BandsKind::pattern ? "Printer resolution pattern" : "Band area of the scan";
  // The size first, from unrounded lengths, so that absurd densities stop here.
  const double core_estimate = sden / pden * parameters.band_width / parameters.margin2;
  check_pattern_size(what, parameters.band_width / mm_per_inch * sden,
                     parameters.no_of_bands * (core_estimate + 2 * parameters.margin2 / mm_per_inch * sden));
  // Whole pixel counts; the check above keeps them within int.
  const long long margin2p = mm2pix(parameters.margin2, sden);
  // With sden 1200, pden 600, band_width 100 and margin2 2 this is 2 * 100 / 2 = 100 pixels.
  const long long core = truncate_to_int(sden / pden * parameters.band_width / parameters.margin2);
  const long long band_heightp = core + 2 * margin2p;
  const long long band_widthp = mm2pix(parameters.band_width, sden);
  // Converted back from whole pixels, so the total height follows the rounded bands.
  const double band_height = band_heightp / sden * mm_per_inch;
  const double height = parameters.no_of_bands * band_height;
  const long long heightp = mm2pix(height, sden);
  // Densities 100 and 600 with band_width / margin2 of 5 give 0.83, truncated to 0.
  if (core < 1)
    throw CalibrationError("Input error", "Scanning density " + format_decimal(sden) +
                                              " is too low for printing density " + format_decimal(pden) +
                                              ": a band would be less than one scan pixel high");

  Bands b;
  b.margin2 = parameters.margin2;
  b.pden = pden;
  b.sden = sden;
  b.margin2p = static_cast<int>(margin2p);
  b.no_of_bands = parameters.no_of_bands;
  b.band_width = parameters.band_width;
  b.min_band_heightp = static_cast<int>(core);
  b.band_heightp = static_cast<int>(band_heightp);
  b.band_height = band_height;
  b.band_widthp = static_cast<int>(band_widthp);
  b.height = height;
  b.heightp = static_cast<int>(heightp);
  b.width = parameters.band_width;
  // Bands stack vertically, so the total width is that of one band.
  b.widthp = static_cast<int>(mm2pix(b.width, sden));
  return b;
}

}  // namespace lenticular
