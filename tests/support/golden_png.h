// SPDX-License-Identifier: GPL-3.0-or-later
// Reading and writing the PNG files of golden cases in tests, through libpng's simplified
// interface, independent of the library's own codecs under test.
#pragma once

#include <string>

#include "imaging/image.h"

namespace test_support {

/// The PNG at `path` converted to `mode`; throws std::runtime_error when it cannot be read.
imaging::Image read_png(const std::string& path, imaging::Mode mode);
/// Writes `image` as PNG (for failure dumps); throws std::runtime_error on failure.
void write_png(const std::string& path, const imaging::Image& image);

}  // namespace test_support
