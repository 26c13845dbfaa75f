// SPDX-License-Identifier: GPL-3.0-or-later
// Sequence > "Interlace": the print. Every view is reduced to one column per lens, the
// views are interlaced with background margins and three alignment targets, and the print
// is calibrated to the measured pitch at the printing density, then shown with a Save
// button that writes it with its two densities.
#pragma once

#include <string>

#include "imaging/image.h"

namespace app {
struct Data;
}

namespace tools {

/// The interlace tool. With data.Korvane set (a tool handing over its own views), that
/// record is the settings and no form is shown; otherwise the Interlace form asks, and the
/// picture is defined and fitted from it. The active sequence is not changed.
void korvane(app::Data& data, const imaging::Sequence& sequence);

/// The help text of the Interlace form.
std::string interlace_help();

}  // namespace tools
