// SPDX-License-Identifier: GPL-3.0-or-later
// Depth analysis: how far in front of or behind the picture plane a scene point appears
// in the print, whether the print resolves that depth, and how many views the point needs
// to look smooth. Parallax (image pixels, first view minus last view) is turned into
// millimetres from the picture width, the lens pitch and the lens viewing angle.
//
// Lengths in millimetres, angles in degrees. The depth is rounded to whole millimetres,
// ties to even, keeping its sign (−0.0 included); the required length is truncated.
#pragma once

#include <string>

#include "lenticular/picture/picture.h"
#include "lenticular/settings/form_table.h"
#include "lenticular/settings/setting_value.h"

namespace lenticular {

/// The Depth analysis form's settings (lengths in mm).
struct DepthSettings {
  double pictw = 0;
  double picth = 0;
  int Nr = 1;                // number of resolvable images
  double viewing_angle = 0;  // degrees
  double lpi = 0;
  std::string fitting = fit_horizontal;
  bool operator==(const DepthSettings&) const = default;
};

/// The Depth analysis form ("Depth analysis settings"): picture width and height (mm, or
/// inches when `inch`; at least 10 mm / 0.39 inch), "Number of resolvable images" (whole,
/// at least 1), "Viewing angle (degree)" (1 … 180), "Lens lpi value" (at least 1); radio
/// group "Fitting". Label column label_width(os) characters.
FormTable depth_table(const std::string& os, bool inch);

/// The typed settings from the form's converted record. Throws SettingsError for a
/// missing key.
DepthSettings depth_settings(const Settings& converted);

/// What the panel derives when it opens, from the picture as defined and fitted.
struct DepthQuantities {
  double p = 0;       // lens pitch: 25.4 / lpi
  double Rp = 0;      // print parallax per mm of depth between the extreme views: 2 tan(θ / 2)
  double limit = 0;   // largest depth the print resolves: Nr × p / Rp
  double pix2mm = 0;  // mm of print per image pixel: picture width / first view width
};

/// The quantities for a fitted picture `width_mm` wide at `lpi`, a viewing angle in
/// degrees, Nr resolvable images and a first view `view_width` pixels wide. Throws
/// SequenceError for values that give no meaningful depth (lpi, width or view width not
/// positive, angle outside 1 … 180, Nr below 1).
DepthQuantities depth_quantities(double width_mm, double lpi, double viewing_angle, int Nr, int view_width);

/// The X11 colours of the panel: within the limit, beyond it.
inline constexpr const char* depth_colour_ok = "darkolivegreen1";      // #CAFF70
inline constexpr const char* depth_colour_beyond = "firebrick1";       // #FF3030
/// The same colours as RGB, for toolkits that know no X11 names.
inline constexpr const char* depth_colour_ok_rgb = "#CAFF70";
inline constexpr const char* depth_colour_beyond_rgb = "#FF3030";

/// What the panel shows for one parallax.
struct DepthReading {
  double d = 0;           // depth in mm, whole, signed (−0.0 for a small negative parallax)
  bool beyond = false;    // |d| > limit (the rounded depth against the unrounded limit)
  long long required = 0; // T(|d| × Rp / p): views for neighbours to differ by one pitch
  /// depth_colour_beyond or depth_colour_ok.
  const char* colour() const { return beyond ? depth_colour_beyond : depth_colour_ok; }
  const char* colour_rgb() const { return beyond ? depth_colour_beyond_rgb : depth_colour_ok_rgb; }
  /// "Deviation from picture plane: 11.0 mm" (one digit after the point; "-0.0").
  std::string deviation_text() const;
  /// "Required length for smoothness: 9".
  std::string required_text() const;
};

/// d = round(parallax × pix2mm / Rp) and the rest of the reading.
DepthReading depth_reading(const DepthQuantities& q, long long parallax);

}  // namespace lenticular
