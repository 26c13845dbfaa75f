// SPDX-License-Identifier: GPL-3.0-or-later
// Sequence > Image edit > "Correct keystone": the keystone of a sequence shot from an arc
// removed view by view, and the views cut to the rectangle they all cover.
#pragma once

#include <string>

namespace app {
struct Data;
}

namespace tools {

/// The tool: the Keystone form, then the rectified, cropped sequence with the picture's
/// pixel aspect restored (step "Keystone corrected").
void correct_keystone(app::Data& data);

/// The help text of the form.
std::string correct_keystone_help();

}  // namespace tools
