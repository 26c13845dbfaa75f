// SPDX-License-Identifier: GPL-3.0-or-later
// Sequence > Image edit > "Register": aligns the imported views to a reference image by
// four points marked by hand in every image (tl, tr, bl, br, in one plane of the scene).
// The work lives in a results folder chosen by the user: the reference measurement
// ("ref.txt") as soon as it is made, each registered view under its source file's name as
// soon as it is measured, so a later run on that folder resumes where this one stopped.
#pragma once

#include <string>

namespace app {
struct Data;
}

namespace tools {

/// The register tool. Works on the original sequence as imported and makes the registered
/// views the active sequence ("Registered"), counted as saved since their files are in the
/// results folder. The results folder is never the sequence's own folder and must be
/// writable.
void register_tool(app::Data& data);

/// The help text of the register tool's start panel.
std::string register_help();

}  // namespace tools
