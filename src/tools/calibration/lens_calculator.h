// SPDX-License-Identifier: GPL-3.0-or-later
// Lens > "Angles calculator" and "Calibration calculator": small panels that recompute
// their results on every keystroke. Nothing is stored, logged or added to the workflow.
#pragma once

namespace app {
struct Data;
}

namespace tools {

enum class Calculator { angles, calibration };

/// Empties the work area and shows the calculator's panel: two information lines, one
/// entry per value (pre-filled with its default), the result lines, "Help" and "Done".
/// Returns at once; the panel stays until "Done" or until the work area is cleared.
void calculators(app::Data& data, Calculator type);

}  // namespace tools
