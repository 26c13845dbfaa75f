// SPDX-License-Identifier: GPL-3.0-or-later
// A real press profile for colour tests: Ghostscript's default CMYK profile, from Debian's
// libgs-common (the build finds it; see tests/CMakeLists.txt).
#pragma once

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "imaging/colour/colour_transform.h"
#include "imaging/image.h"

namespace test_support {

inline std::filesystem::path press_profile_path() { return KORVANE_CMYK_PROFILE; }

inline imaging::IccProfile press_profile() { return imaging::read_icc_profile(press_profile_path()); }

/// The largest difference between two samples at the same place of two images of one size
/// and mode; 256 when they differ in size or mode.
inline int largest_difference(const imaging::Image& a, const imaging::Image& b) {
  if (a.width() != b.width() || a.height() != b.height() || a.mode() != b.mode()) return 256;
  int largest = 0;
  for (std::size_t i = 0; i < a.byte_size(); ++i) largest = std::max(largest, std::abs(a.data()[i] - b.data()[i]));
  return largest;
}

}  // namespace test_support
