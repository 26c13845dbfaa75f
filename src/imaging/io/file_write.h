// SPDX-License-Identifier: GPL-3.0-or-later
// Small files (settings, preferences, the paths file) written whole with the guarantee
// image files have: the old content stays until the new one is complete.
#pragma once

#include <filesystem>
#include <string_view>

namespace imaging {

/// Replaces the content of `path` by `bytes` through a temporary file in the same folder,
/// renamed into place once every byte is written; a symbolic link is written through. A
/// failure (missing folder, no permission, full disk) leaves the old file as it was and no
/// temporary file behind. Throws ImageIoError "Cannot write <file name>: <cause>", whose
/// cause() holds the cause alone.
void write_file(const std::filesystem::path& path, std::string_view bytes);

}  // namespace imaging
