// SPDX-License-Identifier: GPL-3.0-or-later
// Checks shared by the test-pattern tools before they allocate anything: numbers that must
// be positive, and image sizes that must stay within what the program builds. Failures are
// CalibrationError with the title "Input error" and a text naming the value.
#pragma once

#include <string>

namespace lenticular {

/// Throws unless `value` is a finite number > 0 ("Printing density must be a positive
/// number, not 0.0").
void require_positive(const std::string& name, double value);

/// Throws unless a width × height image (sizes in pixels, possibly estimates before
/// rounding) has at least one pixel and stays within the engine's limits on side and pixel
/// count. `what` names the image ("Printer resolution pattern"). With `images` > 1 the
/// pixel limit applies to that many images of the size held at once.
void check_pattern_size(const std::string& what, double width, double height, double images = 1);

}  // namespace lenticular
