// SPDX-License-Identifier: GPL-3.0-or-later
// Printer resolution pattern: layout, synthetic sequences, reference and test bands.
#include "lenticular/calibration/printer_pattern.h"

#include <algorithm>
#include <cstring>

#include "imaging/ops/ops.h"
#include "lenticular/calibration/calibration_error.h"
#include "lenticular/calibration/test_tools.h"
#include "lenticular/interlace/calim_centered.h"
#include "lenticular/interlace/column_interlace.h"
#include "lenticular/numbers.h"
#include "lenticular/units.h"

namespace lenticular {

namespace {

// Turns a printing density, a lens pitch and two image counts into a one-channel test picture for
// a printer. printer_pattern_layout checks the entries and derives the geometry in pixels and lens
// cells, and the other functions read that layout without checking it again. make_printer_pattern
// draws the frame, builds each band as a one-pixel-high row in the band's own cell size, has
// calim_centered bring it to the printing density, and copies it down the band's height. The
// reference row comes first, then the test bands in layout order.
constexpr const char* input_error = "Input error";

// Narrows without a range check, so a value that may be large has to be bounded before it gets
// here.
int to_int(long long v) { return static_cast<int>(v); }

// Copies one row into rows [top, top + rows) of the band area, which lies at
// (offset, offset) in the pattern and is `area_width` wide: what lies right of the area is
// cut off, as pasting into the area would.
void paste_band(imaging::Image& pattern, const imaging::Image& row, int offset, int area_width, int top,
                int rows) {
  // A row narrower than the area leaves the pixels to its right as they were. Rows are not clipped
  // here, so the caller must pass a count that fits the pattern.
  const int width = std::min(row.width(), area_width);
  for (int y = top; y < top + rows; ++y)
    std::memcpy(pattern.row(offset + y) + offset, row.row(0), static_cast<std::size_t>(width));
}

}  // namespace

// The fields start empty, so the user has to supply each number. The limit of 1 for max_nim is
// looser than the layout's own, which refuses 1.
FormTable printer_pattern_table(const std::string& os) {
  FormTable table;
  table.fields = {
      {"pden", "Printing density (pixels/inch)", std::string(), "float", 100, no_limit},
      {"lpic", "Measured pitch (1/inch)", std::string(), "float", 5, no_limit},
      {"max_nim", "Maximal number of images", std::string(), "integer", 1, no_limit},
      {"nim_increment", "Number of images increment", std::string(), "integer", 1, no_limit},
  };
  table.params = test_form_params(os, "Make test pattern");
  return table;
}

// The braces fill PrinterPatternSettings by position, so this order must follow the order of its
// members.
PrinterPatternSettings printer_pattern_settings(const Settings& converted) {
  return {converted.number("pden"), converted.number("lpic"), setting_count(converted, "max_nim"),
          setting_count(converted, "nim_increment")};
}

PrinterPatternLayout printer_pattern_layout(const PrinterPatternSettings& s) {
  require_positive("Printing density", s.pden);
  require_positive("Measured pitch", s.lpic);
  if (s.max_nim < 2) throw CalibrationError(input_error, "Maximal number of images must be at least 2");
  if (s.nim_increment < 1)
    throw CalibrationError(input_error, "Number of images increment must be at least 1");
  const PatternParameters& fixed = pattern_parameters;

  PrinterPatternLayout layout;
  layout.bands = make_bands(s.pden, s.pden, BandsKind::pattern);
  const Bands& b = layout.bands;
  layout.margin1p = to_int(mm2pix(fixed.margin1, s.pden));
  const double frame_mm = 2 * (fixed.margin1 + fixed.margin2);
  // Takes the unrounded size as doubles, before the conversions to int below and before the
  // picture is allocated.
  check_pattern_size("Printer resolution pattern", (fixed.band_width + frame_mm) / mm_per_inch * s.pden,
                     (b.height + frame_mm) / mm_per_inch * s.pden);
  layout.widthp = to_int(mm2pix(fixed.band_width + frame_mm, s.pden));
  layout.heightp = to_int(mm2pix(b.height + frame_mm, s.pden));
  layout.area_offset = layout.margin1p + b.margin2p;

  // A lens cell needs a white and a black pixel at least.
  if (s.pden < 2 * s.lpic || s.pden / s.lpic > 1e9)
    throw CalibrationError(input_error, "Printing density must be at least twice the measured pitch");
  layout.ref_cell_size = to_int(round_to_int(s.pden / s.lpic));
  layout.ncells = to_int(mm2pix(fixed.band_width, s.lpic));
  // An even count puts the middle of the band on a cell boundary, which the centring of the test
  // bands relies on.
  if (layout.ncells % 2 == 1) layout.ncells -= 1;

  const int n = layout.ncells, max_nim = s.max_nim;
  // The black columns of the widest band together take at most half of the cells: 282 cells and 18
  // images give 7.83, cut to 7, so 126 cells are black.
  layout.col_width = to_int(truncate_to_int(static_cast<double>(n) / max_nim / 2));
  if (layout.col_width < 1)
    throw CalibrationError(
        input_error, "Maximal number of images must be at most " + std::to_string(n / 2) + " at this pitch");
  // Spreads the cells left over by the columns across the max_nim - 1 gaps between them, scaled by
  // the margin factor. With 282 cells, 156 are left for 17 gaps, about 9.2 each before scaling.
  layout.interval =
      to_int(truncate_to_int(fixed.seq_margin_factor * (n - max_nim * layout.col_width) / (max_nim - 1)));
  const int period = layout.col_width + layout.interval;
  // Counts one gap more than there are between the columns, so the result can be negative although
  // the columns fit. A period of 16 with 18 images needs 288 of 282 cells, giving -3 and a shift
  // of 3 for each band.
  const long long m_min = round_to_int((n - period * static_cast<double>(max_nim)) / 2);
  layout.m_offset = m_min < 0 ? to_int(-m_min) : 0;

  // One band of the total is the reference, so the loop makes one fewer. It stops early once the
  // count falls to zero: 5 images by 2 give bands of 5, 3 and 1.
  for (int i = 0; i < fixed.no_of_bands - 1; ++i) {
    // Computed as long long because the increment may be as large as a billion, and its multiples
    // would overflow an int.
    const long long nim = max_nim - static_cast<long long>(s.nim_increment) * i;
    if (nim <= 0) break;
    TestBandLayout band;
    band.nim = to_int(nim);
    // A strip can't be thinner than one pixel, so the cell may differ from pden / lpic: at 18
    // pixels per lens, 15 images still take 1 pixel each and make a cell of 15.
    band.cpw = std::max(1, to_int(round_to_int(s.pden / s.lpic / band.nim)));
    band.cell_size = band.nim * band.cpw;
    check_pattern_size("Test band of " + std::to_string(band.nim) + " images",
                       static_cast<double>(n) * band.cell_size, 1);
    // Column nim / 2 starts at the band's centre for either parity.
    const int columns = band.nim % 2 == 0 ? band.nim : band.nim - 1;
    band.first_column =
        to_int(round_to_int((n - static_cast<double>(period) * columns) / 2)) + layout.m_offset;
    layout.test_bands.push_back(band);
  }
  return layout;
}

imaging::Sequence make_pix_seq(const PrinterPatternLayout& layout, const TestBandLayout& band) {
  imaging::Sequence seq;
  for (int c = 0; c < band.nim; ++c) {
    imaging::Image im(layout.ncells, 1, imaging::Mode::L, imaging::white);
    // Each image has its column one period further right, so after interlacing the black strip
    // moves on by one strip position from column to column.
    const int start = (layout.interval + layout.col_width) * c + band.first_column;
    imaging::fill_box(im, {start, 0, start + layout.col_width, 1}, imaging::black);
    seq.push_back(std::move(im));
  }
  return seq;
}

imaging::Image reference_row(const PrinterPatternLayout& layout) {
  // Pixels to the right of the last cell stay black. With an odd cell size the halving rounds
  // down, so the black part is one pixel wider.
  imaging::Image row(layout.bands.band_widthp, 1, imaging::Mode::L, imaging::black);
  const int cell = layout.ref_cell_size;
  for (int j = 0; j < layout.ncells; ++j)
    imaging::fill_box(row, {j * cell, 0, j * cell + cell / 2, 1}, imaging::white);
  return row;
}

imaging::Image test_band_row(const PrinterPatternLayout& layout, const TestBandLayout& band) {
  return interlace(make_pix_seq(layout, band), band.cpw);
}

imaging::Image make_printer_pattern(const PrinterPatternSettings& s, imaging::Progress& progress) {
  // Runs before the stage is reported and before anything is drawn, so bad settings throw without
  // partial work.
  const PrinterPatternLayout layout = printer_pattern_layout(s);
  const Bands& b = layout.bands;
  progress.stage("Making printer pattern...");

  // Black frame, white inside; the band area is white where no band row lands.
  imaging::Image pattern(layout.widthp, layout.heightp, imaging::Mode::L, imaging::black);
  imaging::fill_box(
      pattern,
      {layout.margin1p, layout.margin1p, layout.widthp - layout.margin1p, layout.heightp - layout.margin1p},
      imaging::white);
  // The band area and the pattern are rounded separately, so the area is limited to what lies
  // inside the pattern; otherwise the row copy could write past its end.
  const int area_width = std::min(b.widthp, layout.widthp - layout.area_offset);
  const int area_height = std::min(b.heightp, layout.heightp - layout.area_offset);
  auto paste_rows = [&](const imaging::Image& row, int band_index) {
    const int top = band_index * b.band_heightp;
    // The clamp shortens a band that crosses the lower edge and gives zero rows to one that starts
    // below it.
    paste_band(pattern, row, layout.area_offset, area_width, top,
               std::clamp(area_height - top, 0, b.band_heightp));
  };

  // Every row of a band is the same, so each band is calibrated as one row.
  const double interden_ref = s.lpic * layout.ref_cell_size;
  paste_rows(calim_centered(reference_row(layout), interden_ref, s.pden).image, 0);
  for (std::size_t i = 0; i < layout.test_bands.size(); ++i) {
    progress.check();
    // The reference band counts as the first finished step, hence the 1 added to both parts.
    progress.fraction(static_cast<double>(i + 1) / (layout.test_bands.size() + 1));
    const TestBandLayout& band = layout.test_bands[i];
    paste_rows(calim_centered(test_band_row(layout, band), s.lpic * band.cell_size, s.pden).image,
               static_cast<int>(i) + 1);
  }
  progress.fraction(1);
  return pattern;
}

}  // namespace lenticular
