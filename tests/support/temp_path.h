// SPDX-License-Identifier: GPL-3.0-or-later
// A path in the temporary folder that no other test process uses: several builds run
// their suites on the same machine at once, and CTest runs cases in parallel.
#pragma once

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>

namespace test_support {

inline std::filesystem::path unique_temp_path(const std::string& name) {
  static std::atomic<int> counter{0};
  return std::filesystem::temp_directory_path() /
         ("korvane_" + std::to_string(::getpid()) + "_" + std::to_string(counter++) + "_" + name);
}

}  // namespace test_support
