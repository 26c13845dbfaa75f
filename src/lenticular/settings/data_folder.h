// SPDX-License-Identifier: GPL-3.0-or-later
// The per-user data folder as korvane-batch finds it without a window: the one the window
// keeps its files in (the XDG data folder, $XDG_DATA_HOME when it is set to an absolute
// path, else ~/.local/share), then "Brivolt/Korvane 10". The window asks its toolkit for
// the same folder.
#pragma once

#include <filesystem>

namespace lenticular {

/// The data folder of this user. Throws SettingsFileError when neither $XDG_DATA_HOME nor
/// $HOME says where it is.
std::filesystem::path user_data_folder();

}  // namespace lenticular
