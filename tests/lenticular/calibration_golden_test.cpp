// SPDX-License-Identifier: GPL-3.0-or-later
// One golden image per test pattern, small, made from the settings file its form saved
// (tests/golden/<case>/settings.txt) and compared with the accepted references in ref/.
// Regenerate a reference only on purpose: KORVANE_REGENERATE_GOLDEN=<case> (or all).
#include <gtest/gtest.h>

#include <functional>

#include "lenticular/calibration/ghost_pattern.h"
#include "lenticular/calibration/pitch_pattern.h"
#include "lenticular/calibration/printer_pattern.h"
#include "lenticular/settings/form_model.h"
#include "support/image_compare.h"

using namespace lenticular;

namespace {

struct GoldenCase {
  const char* name;
  std::function<imaging::Image(const std::filesystem::path& settings)> make;
  test_support::Tolerance tolerance;
};

imaging::Image pitch_pattern_image(const std::filesystem::path& file) {
  PitchPatternSettings s = pitch_pattern_settings(read_converted_settings(pitch_pattern_table(), file));
  s.date = "01/01/2026";  // the header shows the date
  return make_pitch_pattern(s).image;
}

imaging::Image printer_pattern_image(const std::filesystem::path& file) {
  return make_printer_pattern(
      printer_pattern_settings(read_converted_settings(printer_pattern_table(), file)));
}

imaging::Image ghost_pattern_print(const std::filesystem::path& file) {
  const GhostPatternSettings s = ghost_pattern_settings(read_converted_settings(ghost_pattern_table(), file));
  return interlace_ghost_pattern(make_deghost_pattern(s), imaging::Filter::Bicubic).image;
}

}  // namespace

TEST(CalibrationGolden, PatternsMatchTheirReferences) {
  // Text may be drawn differently by another FreeType version: patterns with labels allow
  // half a percent of samples to differ by more than 8 levels, by any amount. The printer
  // pattern has no text and must match exactly.
  const test_support::Tolerance text{8, 0.005, 255};
  const GoldenCase cases[] = {
      {"pitch_pattern_small", pitch_pattern_image, text},
      {"printer_pattern_small", printer_pattern_image, {0, 0, 0}},
      {"ghost_pattern_small", ghost_pattern_print, text},
  };
  for (const GoldenCase& c : cases) {
    const std::filesystem::path dir = std::filesystem::path(KORVANE_TEST_DIR) / "golden" / c.name;
    const imaging::Image actual = c.make(dir / "settings.txt");
    if (test_support::regeneration_requested(dir)) {
      std::cout << "regenerated " << test_support::write_reference(actual, dir) << "\n";
      continue;
    }
    EXPECT_EQ(test_support::compare_with_references(actual, dir, c.tolerance), "") << c.name;
  }
}
