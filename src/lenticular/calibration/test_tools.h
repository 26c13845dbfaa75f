// SPDX-License-Identifier: GPL-3.0-or-later
// Pieces shared by the lens and printer test tools: checks made before anything is
// allocated (numbers that must be positive, image sizes within what the program builds),
// the form parameters their forms share, and whole-number settings. Check failures are
// CalibrationError with the title "Input error" and a text naming the value.
#pragma once

#include <string>

#include "lenticular/settings/form_table.h"
#include "lenticular/settings/setting_value.h"

namespace lenticular {

/// Throws unless `value` is a finite number > 0 ("Printing density must be a positive
/// number, not 0.0").
void require_positive(const std::string& name, double value);

/// Throws unless a width × height image (sizes in pixels, possibly estimates before
/// rounding) has at least one pixel and stays within the engine's limits on side and pixel
/// count. `what` names the image ("Printer resolution pattern"). With `images` > 1 the
/// pixel limit applies to that many images of the size held at once.
void check_pattern_size(const std::string& what, double width, double height, double images = 1);

/// Form parameters of the test tools' forms: labels `narrow` characters wide on "macOS"
/// (the start of `os`), `wide` elsewhere; entries 10 wide.
FormParams test_form_params(const std::string& os, const std::string& help_name, int wide = 32,
                            int narrow = 28);

/// A whole-number setting as an int, saturated at ±10⁹ so an absurd count reaches the
/// tool's own checks instead of overflowing. Throws SettingsError as Settings::whole.
int setting_count(const Settings& converted, const std::string& key);

}  // namespace lenticular
