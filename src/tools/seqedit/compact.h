// SPDX-License-Identifier: GPL-3.0-or-later
// Sequence > Sequence edit > "Compact": the sequence shortened to a chosen length by
// Gaussian-weighted averaging of neighbouring views, the degree of blurring chosen on a
// magnified preview of one region as the lens will show it.
#pragma once

namespace app {
struct Data;
}

namespace tools {

/// "Compact": the form, the preview window, the compacted sequence (step "Compact").
void average(app::Data& data);

}  // namespace tools
