// SPDX-License-Identifier: GPL-3.0-or-later
// A file given at start (`korvane view001.png`, or a file opened with Korvane 10 from the
// desktop) is opened by the tool of the File menu that opens such a file: a .kvr file by
// "Resume interpolation", any other by "Import sequence" as its first view. The tool runs
// as from its menu, with the given file as the answer of its file dialog, so it checks the
// file and reports a failure exactly as when the user picks the file.
#pragma once

#include <QString>
#include <filesystem>

namespace app {

struct Data;

/// The File menu item whose tool opens `file`.
QString tool_for_file(const std::filesystem::path& file);

/// Runs that tool with `file` chosen in its first file dialog; later dialogs are shown as
/// usual.
void open_given_file(Data& data, const std::filesystem::path& file);

}  // namespace app
