// SPDX-License-Identifier: GPL-3.0-or-later
// Printer resolution pattern: six horizontal bands inside a black frame. The top band is a
// reference grating with one white-and-black period per lens cell; each band below it is
// the interlace of N images that are white with one black column, so each image occupies
// a strip 1/N of a lens cell wide, N falling from band to band. Printed and scanned, it
// shows down to which strip width the printer separates neighbouring strips.
//
// All in printer pixels at pden (pixels per inch); lengths in mm through mm2pix. The
// pattern is 8-bit grey and is saved with pden in both directions. Geometry in bands.h.
// Decision: a maximal number of images of 1 is refused (its column gap divides by
// max_nim − 1, and a single image has no neighbour to be told apart from).
#pragma once

#include <string>
#include <vector>

#include "imaging/image.h"
#include "imaging/progress.h"
#include "lenticular/calibration/bands.h"
#include "lenticular/settings/form_table.h"
#include "lenticular/settings/setting_value.h"

namespace lenticular {

/// The entries of the pattern form.
struct PrinterPatternSettings {
  double pden = 0;        ///< printing density, pixels per inch
  double lpic = 0;        ///< measured pitch, 1/inch
  int max_nim = 0;        ///< maximal number of images
  int nim_increment = 0;  ///< number of images increment
  bool operator==(const PrinterPatternSettings&) const = default;
};

/// The form ("Printer resolution pattern settings"): pden "Printing density (pixels/inch)"
/// (at least 100), lpic "Measured pitch (1/inch)" (at least 5), max_nim "Maximal number of
/// images" and nim_increment "Number of images increment" (whole, at least 1). Labels are
/// 28 characters wide on "macOS", 32 elsewhere.
FormTable printer_pattern_table(const std::string& os = "");
/// The typed settings from the form's converted record. Throws SettingsError when a key
/// is missing or a count is not whole.
PrinterPatternSettings printer_pattern_settings(const Settings& converted);

/// One test band: its image count, strip width, cell size and where its first black
/// column starts, in lens cells from the band's left edge.
struct TestBandLayout {
  int nim = 0;
  int cpw = 0;        ///< max(1, R(pden / lpic / nim))
  int cell_size = 0;  ///< nim × cpw
  int first_column = 0;
  bool operator==(const TestBandLayout&) const = default;
};

/// Everything the pattern's numbers depend on.
struct PrinterPatternLayout {
  Bands bands;                             ///< kind "pattern"
  int margin1p = 0;                        ///< black frame width, pixels
  int widthp = 0;                          ///< pattern width: mm2pix(band width + 2 (margin1 + margin2))
  int heightp = 0;                         ///< pattern height: mm2pix(bands height + 2 (margin1 + margin2))
  int area_offset = 0;                     ///< band area at (margin1p + margin2p) in both directions
  int ref_cell_size = 0;                   ///< R(pden / lpic)
  int ncells = 0;                          ///< lens cells across a band: mm2pix(band width, lpic), made even
  int col_width = 0;                       ///< black column width, cells: T(ncells / max_nim / 2)
  int interval = 0;                        ///< gap between columns, cells
  int m_offset = 0;                        ///< shift that keeps the widest layout inside the band
  std::vector<TestBandLayout> test_bands;  ///< top to bottom, at most five
};

/// The layout. Example 720 ppi, pitch 40, 18 images by 3: frame 57, pattern 5329 × 1451,
/// band area at 114, cells of 18, 282 cells, columns 7 wide with gaps of 8, bands of
/// 18, 15, 12, 9 and 6 images starting at cells 6, 36, 51, 81 and 96.
/// Throws CalibrationError ("Input error") for densities that are not positive, a
/// printing density below twice the pitch (or absurdly far above it), a maximal number of images below 2 or
/// above half the cells, an increment below 1, or a pattern too large to build.
PrinterPatternLayout printer_pattern_layout(const PrinterPatternSettings& settings);

/// The synthetic sequence of one test band (make_pix_seq): nim one-row images, ncells
/// wide, white with a black run of col_width cells starting at
/// (interval + col_width) × c + first_column for image c.
imaging::Sequence make_pix_seq(const PrinterPatternLayout& layout, const TestBandLayout& band);

/// The reference band's row before calibration: band_widthp pixels, black, with ncells
/// cells side by side from the left, each ref_cell_size // 2 white then black (cut at the
/// band's edge).
imaging::Image reference_row(const PrinterPatternLayout& layout);

/// A test band's row before calibration (make_pix_interlace): the synthetic sequence
/// interlaced, ncells × cell_size pixels.
imaging::Image test_band_row(const PrinterPatternLayout& layout, const TestBandLayout& band);

/// The pattern, pden pixels per inch in both directions. Throws as printer_pattern_layout.
imaging::Image make_printer_pattern(const PrinterPatternSettings& settings,
                                    imaging::Progress& progress = imaging::no_progress());

}  // namespace lenticular
