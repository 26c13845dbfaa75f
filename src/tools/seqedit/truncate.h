// SPDX-License-Identifier: GPL-3.0-or-later
// Sequence > Sequence edit > "Truncate": keeps a contiguous range of the active sequence,
// chosen on the viewer by its first and last view; no pixel changes.
#pragma once

namespace app {
struct Data;
}

namespace tools {

/// "Truncate": keeps the views from a first to a last slider number (step "Truncated").
void truncate_sequence(app::Data& data);

}  // namespace tools
