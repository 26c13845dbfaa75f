// SPDX-License-Identifier: GPL-3.0-or-later
// The program's version. It is written in one place, the project's VERSION in the top
// CMakeLists.txt, from which the build makes version.cpp; `korvane-batch --version`,
// Help > "About", the licence text and the Debian package all show it.
#pragma once

namespace lenticular {

/// The version of this build, "0.5".
extern const char* const program_version;

}  // namespace lenticular
