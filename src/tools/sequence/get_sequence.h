// SPDX-License-Identifier: GPL-3.0-or-later
// File > "Import sequence": reads a numbered image sequence from the view the user picks
// and every view that follows it without a gap, with the folder's direction and pixel-aspect
// markers; and `chkdir`, which reconciles a direction chosen in a form with those markers.
#pragma once

#include <QString>
#include <filesystem>

namespace app {
struct Data;
}

namespace tools {

/// The menu command. Every failure (a name without serial number, a single view, an
/// unreadable file, a bad "PAR.txt") shows its message and leaves the session as it was.
void get_sequence(app::Data& data);

/// The direction to use for a form's `dir` ("LR" or "RL"): when the folder's marker says
/// the other direction, the user is asked whether to switch.
QString chkdir(app::Data& data, const std::filesystem::path& seqpath, QString dir);

}  // namespace tools
