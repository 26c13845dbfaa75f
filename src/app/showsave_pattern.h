// SPDX-License-Identifier: GPL-3.0-or-later
// The single-image viewer with which the interlace tool and every pattern tool end.
#pragma once

#include <string>

#include "imaging/image.h"

namespace app {

struct Data;

/// Shows `pattern` stretched so that its two printing densities (data.hppi, data.vppi)
/// look equal, with the buttons "Save " + name and "Cancel", and returns when the user
/// has used one of them; the work area then shows the active sequence again.
///
/// Saving writes the full-size pattern with the resolution (hppi, vppi) when both are set
/// (no resolution otherwise), in the format of the extension typed (.png, .jpg, .jpeg,
/// .tif, .tiff, .gif; an image with alpha is written as RGB to JPEG), remembers the
/// folder and says "Pattern saved". A file that cannot be written gives an "Error"
/// message and leaves the pattern on screen, so it can be saved elsewhere. When the panel
/// leaves the work area otherwise (another tool starts), it returns at once.
void showsave_pattern(Data& data, const imaging::Image& pattern, const std::string& name = "");

}  // namespace app
