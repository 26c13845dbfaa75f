// SPDX-License-Identifier: GPL-3.0-or-later
#include "lenticular/settings/paths_file.h"

#include "lenticular/settings/text_file.h"

namespace lenticular {

namespace {
// Keeps remembered folders in a text file of "key?path" lines. Both directions pass paths through
// folder_of_file, so a file name is reduced to its folder on reading and on writing. The caller's
// map decides which keys come back and in what order.
const std::string what = "paths file";
}

std::string folder_of_file(const std::string& path) {
  std::error_code ec;
  if (path.empty() || !std::filesystem::is_regular_file(path, ec)) return path;
  return std::filesystem::path(path).parent_path().string();
}

PathsMap openpaths(const PathsMap& files, const std::filesystem::path& paths_file) {
  PathsMap read;
  std::error_code ec;
  if (std::filesystem::exists(paths_file, ec)) {
    for (const std::string& line : read_lines(paths_file, what)) {
      const auto mark = line.find('?');
      if (mark == std::string::npos) continue;
      const auto end = line.find('?', mark + 1);
      // In "in?/data/pics?old" the marks are at 2 and 13, so 13 - 2 - 1 = 10 characters,
      // "/data/pics", are taken; without a second mark the rest of the line is.
      const std::string value =
          line.substr(mark + 1, end == std::string::npos ? std::string::npos : end - mark - 1);
      // When a key is repeated, the last line wins.
      read[trimmed(line.substr(0, mark))] = folder_of_file(trimmed(value));
    }
  }
  PathsMap result;
  for (const auto& [key, given] : files) {
    const std::string* from_file = read.find(key);
    result[key] = from_file ? *from_file : folder_of_file(given);
  }
  return result;
}

void savepaths(const PathsMap& files, const std::filesystem::path& paths_file) {
  std::string text;
  for (const auto& [key, path] : files) {
    const std::string folder = folder_of_file(path);
    text += key + "?" + (folder.empty() ? "." : folder) + "\n";
  }
  write_text(paths_file, text, what);
}

}  // namespace lenticular
