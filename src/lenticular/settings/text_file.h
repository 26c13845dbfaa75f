// SPDX-License-Identifier: GPL-3.0-or-later
// Reading and writing the program's small text files (paths file, settings files,
// preferences) whole, with errors that name the file and the cause.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace lenticular {

/// The lines of `file` without their "\n" (a "\r" before it is kept; callers trim).
/// `what` names the file's role in messages ("paths file"). Throws SettingsFileError
/// when the file cannot be read, for example when it is a folder or lacks permission.
std::vector<std::string> read_lines(const std::filesystem::path& file, const std::string& what);

/// Replaces the content of `file` by `text` through a temporary file renamed into place, so
/// a failed write keeps the old content. Throws SettingsFileError when it cannot be written.
void write_text(const std::filesystem::path& file, const std::string& text, const std::string& what);

/// `text` without the white space (space, tab, line ends, form feed) at either end.
std::string trimmed(std::string_view text);

}  // namespace lenticular
