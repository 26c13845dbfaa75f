// SPDX-License-Identifier: GPL-3.0-or-later
// Golden-image comparison with stated tolerances, for cases kept as folders under
// tests/golden/<case>/ with one or more accepted references in ref/*.png (several where a
// library legitimately changes its output, such as FreeType versions for text).
//
// A comparison passes when some reference has the same size and, per sample, at most
// `fraction` of the samples differ by more than `threshold` and none by more than
// `hard_limit`. On failure the actual image, the closest reference and their difference
// are written to <build>/golden_failures/<case>_{actual,expected,diff}.png.
//
// References are made only on request: with KORVANE_REGENERATE_GOLDEN set to the case
// name (or "all") the test writes ref/<KORVANE_GOLDEN_VARIANT or "reference">.png and
// skips the comparison. A missing reference is a failure, never created silently.
#pragma once

#include <filesystem>
#include <string>

#include "imaging/image.h"

namespace test_support {

struct Tolerance {
  int threshold = 0;    ///< per-sample difference that counts as "different"
  double fraction = 0;  ///< share of samples allowed above the threshold
  int hard_limit = 0;   ///< no sample may differ by more
};

/// "" when `actual` matches one of the references in `case_dir`/ref, otherwise what
/// failed (and the failure images are written).
std::string compare_with_references(const imaging::Image& actual, const std::filesystem::path& case_dir,
                                    const Tolerance& tolerance);

/// True when the environment asks to regenerate this case's reference.
bool regeneration_requested(const std::filesystem::path& case_dir);
/// Writes `actual` as the case's reference (see the file comment); returns its path.
std::filesystem::path write_reference(const imaging::Image& actual, const std::filesystem::path& case_dir);

}  // namespace test_support
