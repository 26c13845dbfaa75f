// SPDX-License-Identifier: GPL-3.0-or-later
// The Interlace form ("Interlace settings") and the conversion of its submitted settings
// into the interlace tool's typed settings. The window and korvane-batch (--settings) share
// both, so a job set up in the window can be repeated from a script.
#pragma once

#include <string>

#include "imaging/resample/resample.h"
#include "lenticular/interlace/interlace_print.h"
#include "lenticular/settings/form_table.h"
#include "lenticular/settings/setting_value.h"

namespace lenticular {

/// Fields hppi (≥ 100), lpi (≥ 1), pictw and picth (≥ 10 mm or 0.39 inch), marginh (≥ 0,
/// default 5 mm or 0.2 inch); groups "Sequence direction" (LR), "Alignment pattern
/// position" (ext) and "Fitting" (fith). The section "Layout" holds the production
/// layout: fields bleed, gutter, sheetw and sheeth (≥ 0, default 0; a sheet side of 0
/// means no sheet), copiesw and copiesh (whole, 1 to max_copies, default 1), and groups
/// "Lens orientation" (vertical) and "Crop marks and slug" (no). Lengths in inches when
/// `inch`. Labels 28 characters wide when `os` is "macOS", 32 elsewhere; entries 10 wide;
/// help name "Interlace" (the help text is the GUI's to add).
FormTable interlace_table(const std::string& os, bool inch);

/// The typed settings from converted form settings (lengths in mm) or a pre-filled record
/// with the same keys; `filter` is the "Resize interpolation" preference. Throws
/// SettingsError naming a missing key, std::invalid_argument for a direction, target
/// position, orientation or marks value that is not one of the choices. The layout's keys
/// may be missing: the print is then made as before layouts.
InterlacePrintSettings interlace_print_settings(const Settings& converted, imaging::Filter filter);

}  // namespace lenticular
