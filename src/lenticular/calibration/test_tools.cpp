// SPDX-License-Identifier: GPL-3.0-or-later
#include "lenticular/calibration/test_tools.h"

#include <algorithm>
#include <cmath>

#include "lenticular/calibration/calibration_error.h"
#include "lenticular/interlace/interlace.h"
#include "lenticular/numbers.h"

namespace lenticular {

namespace {
// The same limits as the interlace canvas.
constexpr double max_side = static_cast<double>(max_canvas_side);
// Held as a double so that the product of the sizes is compared without integer overflow.
constexpr double max_pixels = static_cast<double>(max_canvas_pixels);
}  // namespace

void require_positive(const std::string& name, double value) {
  // Testing for finiteness as well as sign turns away infinity and NaN.
  if (!(std::isfinite(value) && value > 0))
    throw CalibrationError("Input error", name + " must be a positive number, not " + format_decimal(value));
}

void check_pattern_size(const std::string& what, double width, double height, double images) {
  // llround is only defined for results that fit a long long, so huge, infinite or NaN sizes are
  // written by format_decimal instead.
  const auto whole = [](double x) { return x < 1e15 ? std::to_string(std::llround(x)) : format_decimal(x); };
  const std::string size = whole(width) + " × " + whole(height) + " pixels";
  // Half a pixel is the least that rounds to one. The negated comparison also catches NaN, which
  // fails every ordering test.
  if (!(width >= 0.5 && height >= 0.5))
    throw CalibrationError("Input error", what + " would be empty (" + size + ")");
  if (!(width <= max_side && height <= max_side && width * height * images <= max_pixels))
    throw CalibrationError("Input error", what + " would be " +
                                              (images > 1 ? whole(images) + " images of " : "") + size +
                                              ", more than the largest image this program builds "
                                              "(1,000,000 pixels a side, 1,000 megapixels in all)");
}

FormParams test_form_params(const std::string& os, const std::string& help_name, int wide, int narrow) {
  FormParams params;
  // Only the start of the text is compared, so a longer name beginning with macOS also gets the
  // narrow labels; an empty one gets the wide labels.
  params.label_width = os.rfind("macOS", 0) == 0 ? narrow : wide;
  params.entry_width = 10;
  params.help_name = help_name;
  return params;
}

int setting_count(const Settings& converted, const std::string& key) {
  // The clamp works on the long long, ahead of the cast, so the value always fits an int.
  return static_cast<int>(std::clamp<long long>(converted.whole(key), -1'000'000'000, 1'000'000'000));
}

}  // namespace lenticular
