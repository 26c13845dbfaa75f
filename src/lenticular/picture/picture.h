// SPDX-License-Identifier: GPL-3.0-or-later
// The physical picture a sequence will become: size in millimetres, lens density, fitting
// rule and the pixel aspect ratio of the sequence images. Lengths are always held in
// millimetres; inches appear only in forms and in the displayed text.
#pragma once

#include <optional>
#include <string>

namespace lenticular {

/// Pixel width over pixel height (vertical density over horizontal density). Keeps
/// whether it is still the whole number 1 it starts as, because the picture summary
/// shows "1" then and a decimal ("1.0", "0.5") once it was read or computed.
struct PixelAspect {
  double value = 1;
  bool whole = true;
  /// "1" while whole, otherwise the shortest decimal form ("0.5", "1.0").
  std::string text() const;
  static PixelAspect decimal(double value) { return {value, false}; }
  bool operator==(const PixelAspect&) const = default;
};

/// The pixel aspect ratios a sequence may have, wherever they come from ("PAR.txt", the
/// first view's densities, a resume file): saved views carry (1000 / PAR, 1000) dots per
/// inch, and every file format that stores densities holds those (JPEG holds whole numbers
/// 1 … 65535).
inline constexpr double min_pixel_aspect = 0.016;
inline constexpr double max_pixel_aspect = 1000;
/// True for a number in min_pixel_aspect … max_pixel_aspect.
bool pixel_aspect_in_range(double PAR);
/// "a number from 0.016 to 1000", for messages.
std::string pixel_aspect_range_text();

/// Fitting rules: "fith" (width stays), "fitv" (height stays), "no_fit" (shrink into the
/// frame); empty when unset.
inline constexpr const char* fit_horizontal = "fith";
inline constexpr const char* fit_vertical = "fitv";
inline constexpr const char* fit_frame = "no_fit";

struct Picture {
  std::optional<double> width;   // mm
  std::optional<double> height;  // mm
  std::optional<double> lpi;     // lenticules per inch, as entered
  PixelAspect PAR;
  std::string fitting;  // fit_horizontal, fit_vertical, fit_frame, or empty
  bool defined = false;
  double pictwmin = 10, picthmin = 10;                // mm
  double pictwmin_inch = 0.39, picthmin_inch = 0.39;  // 10 / 25.4 rounded to two decimals
  int nom_dpi = 1000;  // density written into saved sequence files
  bool operator==(const Picture&) const = default;
};

/// Fits the picture size to the aspect of a W × H image with the picture's PAR, then
/// rounds height and width to two decimals (always, also when nothing was fitted).
/// Needs width and height set; W and H at least 1.
void fit_picture(Picture& picture, int image_width, int image_height);

/// The picture a tool's form defines without a window: `previous` with the width and
/// height (mm), the lpi and the fitting replaced, marked defined and fitted to a first view
/// of image_width × image_height pixels (PAR kept).
Picture define_picture_no_ui(const Picture& previous, double width_mm, double height_mm, double lpi,
                             const std::string& fitting, int image_width, int image_height);

/// The seven-line picture summary shown above the workflow list ("Picture data:" …
/// " -------------"), lengths in mm to 0.1 mm or, with inch_units, in inches to 0.01; the
/// lpi to four decimals and a decimal PAR to three (the record keeps its values).
std::string make_pictdata_text(const Picture& picture, bool inch_units);

}  // namespace lenticular
