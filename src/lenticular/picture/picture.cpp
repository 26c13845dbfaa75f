// SPDX-License-Identifier: GPL-3.0-or-later
#include "lenticular/picture/picture.h"

#include "lenticular/numbers.h"
#include "lenticular/units.h"

namespace lenticular {

// Fits a picture's size to the shape of its images and writes the record out as text. The fitting
// rule decides which side is recomputed from the image aspect, and the stored size is overwritten
// with the result. The summary rounds only what it prints.
std::string PixelAspect::text() const { return whole ? std::to_string(static_cast<long long>(value)) : format_decimal(value); }

// NaN fails both comparisons and so counts as out of range.
bool pixel_aspect_in_range(double PAR) { return PAR >= min_pixel_aspect && PAR <= max_pixel_aspect; }

std::string pixel_aspect_range_text() { return "a number from 0.016 to 1000"; }

void fit_picture(Picture& picture, int image_width, int image_height) {
  // Without a full size or a real image nothing changes, not even by rounding.
  if (!picture.width || !picture.height || image_width < 1 || image_height < 1) return;
  double& width = *picture.width;
  double& height = *picture.height;
  // The aspect as printed, not in pixels: 3000 x 2000 pixels give 1.5 at PAR 1 and 0.75 at PAR
  // 0.5.
  const double a = static_cast<double>(image_width) / image_height * picture.PAR.value;
  // Taken before either side changes, for the frame rule. With a = 1.5, a 100 x 100 frame has p =
  // 1 and becomes 100 x 66.67; a 200 x 100 frame has p = 2 and becomes 150 x 100.
  const double p = width / height;
  if (picture.fitting == fit_vertical) {
    width = height * a;
  } else if (picture.fitting == fit_horizontal) {
    height = width / a;
  } else if (picture.fitting == fit_frame) {
    // The dimension that is too large for the image aspect shrinks; equal aspects keep
    // the width and recompute the height.
    if (p > a) width = height * a;
    else height = width / a;
  }
  height = round_half_even(height, 2);
  width = round_half_even(width, 2);
}

Picture define_picture_no_ui(const Picture& previous, double width_mm, double height_mm, double lpi,
                             const std::string& fitting, int image_width, int image_height) {
  // Starting from a copy keeps the PAR, the minimum sizes and nom_dpi, and leaves the caller's
  // record untouched.
  Picture picture = previous;
  picture.defined = true;
  picture.width = width_mm;
  picture.height = height_mm;
  picture.lpi = lpi;
  picture.fitting = fitting;
  fit_picture(picture, image_width, image_height);
  return picture;
}

namespace {

// Lengths to what a print can show: 0.1 mm, or 0.01 inch.
std::string length_line(const char* name, const std::optional<double>& mm, bool inch_units) {
  std::string line = std::string(name) + (inch_units ? " (inch): " : " (mm): ");
  // An unset length still leaves its label, so the summary keeps the same number of lines.
  if (mm) line += format_decimal(inch_units ? round_half_even(*mm / mm_per_inch, 2) : round_half_even(*mm, 1));
  return line;
}

std::string fitting_word(const std::string& fitting) {
  if (fitting == fit_horizontal) return "Horizontal";
  if (fitting == fit_vertical) return "Vertical";
  if (fitting == fit_frame) return "Frame";
  return "";
}

}  // namespace

std::string make_pictdata_text(const Picture& picture, bool inch_units) {
  std::string text = "Picture data:\n";
  text += length_line("Width", picture.width, inch_units) + "\n";
  text += length_line("Height", picture.height, inch_units) + "\n";
  // A measured pitch matters to four decimals; a pixel aspect ratio read from a file's
  // densities (2.50055865921) to three.
  text += "lpi: " + (picture.lpi ? format_decimal(round_half_even(*picture.lpi, 4)) : std::string()) + "\n";
  text += "Fitting: " + fitting_word(picture.fitting) + "\n";
  text += "PAR: " + (picture.PAR.whole ? picture.PAR.text() : format_decimal(round_half_even(picture.PAR.value, 3))) +
          "\n";
  text += " -------------";
  return text;
}

}  // namespace lenticular
