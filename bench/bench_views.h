// SPDX-License-Identifier: GPL-3.0-or-later
// Views for the benchmarks: RGB samples that change from one to the next (no run of equal
// values for a codec or a kernel to take a shortcut on), different per `seed`; and folders
// of views as PNG files, for the benchmarks that read views as a user's files.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "imaging/image.h"
#include "imaging/io/codec.h"

namespace bench {

inline imaging::Image patterned_view(int width, int height, int seed) {
  imaging::Image image(width, height, imaging::Mode::RGB);
  for (std::size_t i = 0; i < image.byte_size(); ++i)
    image.data()[i] = static_cast<std::uint8_t>(i * 37 + static_cast<std::size_t>(seed));
  return image;
}

/// View j's file in a folder of views: view001.png, view002.png, …
inline std::filesystem::path view_file(const std::filesystem::path& folder, int j) {
  char name[32];
  std::snprintf(name, sizeof name, "view%03d.png", j + 1);
  return folder / name;
}

/// A folder holding `count` views made by make_view(j), written as PNG where missing. The
/// folder named by the environment variable `keep_variable` is used and kept when it is
/// set, so scripts can time korvane-batch on the same files; otherwise a temporary folder
/// `name`-<pid> is made and removed when the program ends.
template <class MakeView>
std::filesystem::path write_views_folder(const char* keep_variable, const std::string& name, int count,
                                         MakeView&& make_view) {
  namespace fs = std::filesystem;
  const char* keep = std::getenv(keep_variable);
  const fs::path path =
      keep ? fs::path(keep) : fs::temp_directory_path() / (name + "-" + std::to_string(::getpid()));
  fs::create_directories(path);
  for (int j = 0; j < count; ++j)
    if (!fs::exists(view_file(path, j))) imaging::write_image(view_file(path, j), make_view(j));
  if (!keep) {
    static fs::path temporary;
    temporary = path;
    std::atexit([] {
      std::error_code ignored;
      fs::remove_all(temporary, ignored);
    });
  }
  return path;
}

}  // namespace bench
