// SPDX-License-Identifier: GPL-3.0-or-later
#include "lenticular/settings/data_folder.h"

#include <cstdlib>

#include "lenticular/settings/settings_error.h"

namespace lenticular {

// Builds the path from the environment without creating the folder, passing over an empty or
// relative XDG_DATA_HOME in favour of HOME and treating an empty HOME as unset.
std::filesystem::path user_data_folder() {
  std::filesystem::path root;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && std::filesystem::path(xdg).is_absolute())
    root = xdg;
  else if (const char* home = std::getenv("HOME"); home && *home)
    root = std::filesystem::path(home) / ".local" / "share";
  else
    throw SettingsFileError("Cannot find the per-user data folder: neither XDG_DATA_HOME nor HOME is set");
  return root / "Brivolt" / "Korvane 10";
}

}  // namespace lenticular
