// SPDX-License-Identifier: GPL-3.0-or-later
// What a print job will take before it runs: the memory of each way to make it, the way
// it is made, and the texts that state its size and its progress. The window and
// korvane-batch ask these before any work, so a print that cannot be made is refused at
// once and a print larger than memory goes band by band into its file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "imaging/image.h"
#include "lenticular/interlace/interlace_print.h"

namespace lenticular {

/// Bytes the in-memory path holds at its peak besides the views it is given: the lens
/// views with the canvas and a target while interlacing, or the canvas with the print
/// while calibrating; for a print with a layout (made band by band into the image) the
/// lens views, the print and a band.
std::uint64_t in_memory_bytes(const PrintFigures& figures, int nim, imaging::Mode mode);

/// Bytes the band path holds besides the views: the canvas rows and print rows of a band
/// with their calibration buffers, the lens rows under a band (when the views are reduced
/// band by band from `view_width` columns) and the sink's strips.
std::uint64_t banded_bytes(const PrintFigures& figures, int nim, int view_width, imaging::Mode mode);

/// True when the in-memory path may make this print: its canvas, targets and print stay
/// within max_canvas_pixels.
bool within_memory_limit(const PrintFigures& figures);

/// The way a print is made: in memory while it is within max_canvas_pixels and its
/// in_memory_bytes take at most half of the `available` physical memory (unknown counts as
/// enough), so the window keeps room for the views and the display; band by band
/// otherwise.
PrintPath choose_print_path(const PrintFigures& figures, int nim, imaging::Mode mode,
                            std::optional<std::uint64_t> available);

/// "143400 x 4040 pixels, 1517.65 x 1010.0 mm, 2400.0 x 101.6 pixels/inch": the print's
/// size in pixels and in millimetres at its densities (two decimals), then the horizontal
/// and vertical densities.
std::string print_size_text(const PrintFigures& figures);

/// Where the cutter goes: "trim box (left, top, right, bottom): 162, 45, 2988, 765 pixels",
/// or with several copies "trim boxes (left, top, right, bottom): 162, 45, 2988, 765;
/// 3100, 45, …" in the order of figures.copies.
std::string trim_boxes_text(const PrintFigures& figures);

/// How the print lies on the printer's paper (the layout's sheet): its size in mm (the
/// marks border included), whether it fits, and how many copies of the picture, with the
/// same gutter, would fit across and down (0 when not even one does).
struct SheetFit {
  double width_mm = 0;
  double height_mm = 0;
  bool fits = true;
  int copies_across = 0;
  int copies_down = 0;
};

/// The fit of the print of `nim` views of view_width × view_height on the layout's sheet;
/// empty when the layout names no sheet (a side of 0). Throws as plan_print does.
std::optional<SheetFit> sheet_fit(const InterlacePrintSettings& settings, int nim, int view_width,
                                  int view_height);

/// "the sheet of 330.0 x 480.0 mm holds the print (210.53 x 156.1 mm); 3 x 2 copies would
/// fit" or "the print (…) does not fit the sheet of …; 1 x 2 copies would fit".
std::string sheet_fit_text(const SheetFit& fit, const PrintLayout& layout);

/// Progress of a print made band by band: "Rows done: 1200 of 4040, about 2 min 5 s left".
/// The time left is the time so far scaled by the rows still to come; it is left out until
/// a row is done and a second has passed.
std::string band_progress_text(long long rows_done, long long rows_total, double seconds);

}  // namespace lenticular
