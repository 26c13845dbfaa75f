// SPDX-License-Identifier: GPL-3.0-or-later
// The Define picture form ("Define picture settings") and the assignment of a submitted
// picture form to the picture record. Every tool whose form asks for the picture's width,
// height, lens density and fitting defines the picture the same way.
#pragma once

#include <string>

#include "lenticular/picture/picture.h"
#include "lenticular/settings/form_table.h"
#include "lenticular/settings/setting_value.h"

namespace lenticular {

/// Fields pictw and picth (≥ 10 mm or 0.39 inch; default the current size, in inches
/// rounded to two decimals when `inch`, else empty) and lpi "Lens lpi value (1/inch)"
/// (≥ 1; default the current lpi, else empty); group "Fitting" ("Fit to height" fitv,
/// "Fit to width" fith, "Fit to frame" no_fit; default fith). Help name "Define picture".
FormTable define_picture_table(const Picture& picture, const std::string& os, bool inch);

/// Marks the picture defined and takes width and height from the converted pictw and
/// picth (mm), lpi from the entered lpi and the fitting from "Fitting". Does not fit.
void assign_picture(Picture& picture, const Settings& settings, const Settings& converted);

}  // namespace lenticular
