// SPDX-License-Identifier: GPL-3.0-or-later
// The interlace tool's computation: views → one column per lens → reversed when taken left
// to right → engine (canvas, targets, views) → calibration. The window and korvane-batch
// both call it; the window adds the form, the picture fitting and the viewer around it.
//
// Units as in the engine (interlace.h): mm, pixels or lenses per inch. Stages are reported
// through the progress sink as "Reading images...", "Interlacing..." and "Calibrating...",
// and a cancel request is honoured between stages. Threads: views are reduced in parallel,
// one per thread, and the engine is parallel over rows; the print is identical for any
// thread count. Errors: std::invalid_argument for settings (naming the setting) and for a
// print beyond the canvas limit; imaging::ImageError for views that do not fit together;
// whatever a view reader throws (imaging::ImageIoError naming the file).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "imaging/image.h"
#include "imaging/progress.h"
#include "imaging/resample/resample.h"
#include "lenticular/direction.h"
#include "lenticular/interlace/calim_centered.h"
#include "lenticular/interlace/interlace.h"
#include "lenticular/interlace/print_layout.h"

namespace lenticular {

/// Settings of the interlace tool. hppi, lpi, pictw and picth must be set (0 = not given);
/// the rest default as in the form and the "Resize interpolation" preference.
struct InterlacePrintSettings {
  double hppi = 0;     ///< horizontal printing density, pixels per inch
  double lpi = 0;      ///< measured lens pitch, lenses per inch
  double pictw = 0;    ///< picture width, mm (as fitted; used as given)
  double picth = 0;    ///< picture height, mm (as fitted; used as given)
  double marginh = 5;  ///< top and bottom margin height, mm
  Direction direction = Direction::LR;
  TargetPosition tpos = TargetPosition::Ext;
  imaging::Filter filter = imaging::Filter::Bicubic;  ///< filter reducing views to lens columns
  PrintLayout layout{};  ///< orientation, bleed, marks and copies on a sheet (print_layout.h)
  bool operator==(const InterlacePrintSettings&) const = default;
};

/// How a print is made: whole in memory (then shown and saved from the viewer), or band by
/// band straight into its file (print_bands.h), for prints larger than memory.
enum class PrintPath { InMemory, Banded };

/// The figures a user checks a print by; all known before any pixel is computed. Sizes
/// before calibration are in the lens frame (lenses vertical); the print's size,
/// resolution, copies and grid are the file's.
struct PrintFigures {
  imaging::Resolution resolution;  ///< the file's densities: (hppi, vppi), exchanged under horizontal lenses
  int cpw = 0;                     ///< view column width, pixels
  int cell_pixels = 0;             ///< cell size before calibration, pixels
  double cs = 0;                   ///< realised cell size after calibration, pixels
  int frame_ncells = 0;            ///< cells (lenses) across the picture with its bleed
  int lens_view_width = 0;         ///< a view reduced to one column (row) per lens
  int lens_view_height = 0;
  int nsteps = 0;                  ///< steps of each alignment target
  int canvas_width = 0;            ///< canvas (all copies) before calibration, pixels
  int canvas_height = 0;
  int width = 0;  ///< the print file, marks border included, pixels
  int height = 0;
  double lpi = 0;                  ///< pitch the calibrated print realises
  double vppi = 0;                 ///< printing density along the lenses (the vertical one under vertical lenses)
  LensOrientation orientation = LensOrientation::Vertical;
  int border_x = 0;                ///< the marks border left and right, pixels (0 without marks)
  int border_y = 0;                ///< the marks border above and below
  std::vector<PrintCopy> copies;   ///< every copy's trim box and cell origin, rows top to bottom
  LensGrid grid;                   ///< the file's lens grid (direction as given in the settings)
};

/// The print and its figures.
struct InterlacedPrint : PrintFigures {
  imaging::Image image;
};

/// Steps of the alignment targets: int(max(hppi / 2 / lpi, 7)), plus 1 when even (720 ppi
/// at 40 lpi gives 9). Throws std::invalid_argument when hppi or lpi is not positive, or the
/// target would exceed the canvas limit.
int target_nsteps(double hppi, double lpi);

/// Vertical density at which `view_height` rows span exactly `picth` mm:
/// view_height / (picth / 25.4).
double print_vppi(int view_height, double picth);

/// Lenses across the picture with its bleed, one view column (row under horizontal
/// lenses) each: mm2pix(pictw + 2 × bleed, lpi), with picth for horizontal lenses; the
/// frame's cell count. Throws std::invalid_argument when the picture or lpi is not
/// positive, or the count is below 1 or beyond the canvas limit.
int lens_columns(const InterlacePrintSettings& settings);

/// What the engine will be given for `nim` views of view_width × view_height pixels, and
/// the print that will come out. The engine works in the lens frame: under horizontal
/// lenses its picture is the picture turned (width and height exchanged, the bleed
/// added) and its views are the views turned a quarter counter-clockwise.
struct PrintPlan {
  InterlaceSettings engine;  ///< one copy, with vppi from print_vppi
  int nsteps = 0;
  CanvasGeometry geometry;   ///< one copy's canvas
  SheetGeometry sheet;       ///< the copies on one canvas
  CalibrationSize calibration;  ///< of that canvas
  PrintFigures figures;
};

/// Checks every setting and the canvas size without allocating anything, so a caller can
/// refuse a job before reading its views. Throws std::invalid_argument (fewer than two
/// views, a setting that is not a positive number, a canvas beyond the limit of the path:
/// max_canvas_pixels in memory, only the side limit band by band).
PrintPlan plan_print(const InterlacePrintSettings& settings, int nim, int view_width, int view_height,
                     PrintPath path = PrintPath::InMemory);

/// One view reduced to one column per lens (lens_columns(settings) × its own height with
/// settings.filter), or under horizontal lenses to one row per lens (its own width ×
/// lens_columns(settings)).
imaging::Image lens_view(const imaging::Image& view, const InterlacePrintSettings& settings);

/// Reads view i with read_view(i) and reduces it at once, so only the views being reduced
/// are held at full size; views are read in parallel. Reports "Reading images...". Throws
/// imaging::ImageError when the views differ in size or mode.
using ViewReader = std::function<imaging::Image(int index)>;
imaging::Sequence lens_views(int nim, const ViewReader& read_view, const InterlacePrintSettings& settings,
                             imaging::Progress& progress = imaging::no_progress());
/// The same for views already in memory.
imaging::Sequence lens_views(const imaging::Sequence& views, const InterlacePrintSettings& settings,
                             imaging::Progress& progress = imaging::no_progress());

/// The print from views already at lens resolution, in stored order: reversed when taken
/// left to right (so the last view comes first), then built, targeted, interlaced and
/// calibrated. The lens views are released before the calibration. A layout other than
/// one vertical copy without marks is made band by band (print_bands.h) into the image;
/// its slug (with marks) names `labels`.
InterlacedPrint interlace_lens_views(imaging::Sequence views, const InterlacePrintSettings& settings,
                                     imaging::Progress& progress = imaging::no_progress(),
                                     const SlugLabels& labels = {});

/// The whole computation from full-size views in stored order.
InterlacedPrint interlace_print(const imaging::Sequence& views, const InterlacePrintSettings& settings,
                                imaging::Progress& progress = imaging::no_progress(), const SlugLabels& labels = {});

}  // namespace lenticular
