// SPDX-License-Identifier: GPL-3.0-or-later
// The paths file: the folders the program remembers between runs, one "key?path" line per
// key ("in" for the last folder read from, "out" for the last one written to).
//
// Rules shared by both functions:
// - A path that names an existing file stands for that file's folder.
// - An empty path means the working folder; it is written as "." and "." reads back as
//   the working folder too.
// - Keys and paths are trimmed of surrounding white space; a path ends at the next "?",
//   so a folder whose name holds "?" comes back cut at that "?".
// - Errors: SettingsFileError naming the file and the cause.
#pragma once

#include <filesystem>
#include <string>

#include "lenticular/settings/ordered_map.h"

namespace lenticular {

/// Remembered paths by key, in key order ("in", "out").
using PathsMap = OrderedMap<std::string>;

/// The keys of `files`, in their order, filled from `paths_file`. Keys the file lacks keep
/// the path given in `files`; keys the file has but `files` lacks are dropped; lines
/// without "?" are skipped. A missing file leaves every given path as it is (reduced to its
/// folder where it names a file). Throws when the file exists but cannot be read.
PathsMap openpaths(const PathsMap& files, const std::filesystem::path& paths_file);

/// Overwrites `paths_file` with one "key?path" line per key of `files`, in order. Throws
/// when the file cannot be written.
void savepaths(const PathsMap& files, const std::filesystem::path& paths_file);

/// `path` itself, or its folder when it names an existing file ("" for a file in the
/// working folder).
std::string folder_of_file(const std::string& path);

}  // namespace lenticular
