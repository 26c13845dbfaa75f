// SPDX-License-Identifier: GPL-3.0-or-later
// The interlace engine: turns an ordered list of views into one print for a lenticular lens.
//
// Rules shared by the engine (interlace.h, column_interlace.h, seqp.h, target.h,
// calim_centered.h):
// - Lengths are in millimetres, densities in pixels (or lenses) per inch; every length that
//   becomes pixels goes through mm2pix (nearest, ties to even).
// - One cell of the print lies under each lens. A cell holds one view column of every view,
//   side by side in list order, view 0 leftmost. Before calibration the view column width
//   cpw and the cell size cs = cpw × nim are whole pixels; calibration makes cs the
//   realised (decimal) cell width.
// - Canvas layout: top margin, frame, bottom margin; with targets outside the frame (`ext`)
//   nsteps extra cells on each side, with `ec` half a target on each side, with `int` none.
// - Threads: column interlacing and calibration run in parallel over rows; the result is
//   identical for any thread count.
// - Errors: std::invalid_argument for settings that cannot make a print (the message names
//   the setting and the cause, or the canvas size and the limit); imaging::ImageError for
//   views that do not fit together.
#pragma once

#include <string>
#include <string_view>

#include "imaging/image.h"

namespace lenticular {

/// Where the three alignment targets sit: inside the frame (`int`), centred on the frame's
/// edges (`ec`) or outside it (`ext`).
enum class TargetPosition { Int, Ec, Ext };

/// "int", "ec" or "ext".
std::string target_position_text(TargetPosition tpos);
/// The position named by "int" or "ec"; any other text counts as `ext`.
TargetPosition target_position_from_text(std::string_view text);

/// Largest canvas (and calibrated print) the engine builds in memory: no side over
/// 1,000,000 pixels and at most 1,000 megapixels in all (3 GB in RGB). Larger requests are
/// refused before anything is allocated. A print made band by band (print_bands.h) holds
/// only a band, so only the side limit applies to it.
inline constexpr long long max_canvas_side = 1'000'000;
inline constexpr long long max_canvas_pixels = 1'000'000'000;
inline constexpr long long max_banded_pixels = max_canvas_side * max_canvas_side;

/// The engine's settings. hppi, vppi, lpi, pictw and picth have no sensible default and
/// must be set (0 means "not given" and is refused); marginh and tpos default as in the
/// interlace form.
struct InterlaceSettings {
  double hppi = 0;     ///< horizontal printing density, pixels per inch
  double vppi = 0;     ///< vertical printing density, pixels per inch
  double lpi = 0;      ///< measured lens pitch, lenses per inch
  double pictw = 0;    ///< picture (frame) width, mm
  double picth = 0;    ///< picture (frame) height, mm
  double marginh = 5;  ///< height of each of the top and bottom margins, mm
  TargetPosition tpos = TargetPosition::Ext;
  bool operator==(const InterlaceSettings&) const = default;
};

/// The canvas sizes that follow from the settings, before anything is allocated.
struct CanvasGeometry {
  int cpw = 0;             ///< view column width, pixels (at least 1)
  int cs = 0;              ///< cell size cpw × nim, pixels
  int frame_ncells = 0;    ///< cells across the picture frame: mm2pix(pictw, lpi)
  int fhp = 0;             ///< frame height, pixels: mm2pix(picth, vppi)
  int marginhp = 0;        ///< margin height, pixels: mm2pix(marginh, vppi)
  int canvas_heightp = 0;  ///< fhp + 2 × marginhp
  int canvas_ncells = 0;   ///< frame_ncells plus 0, nsteps or 2 × nsteps target cells
  int canvas_width() const { return canvas_ncells * cs; }
};

/// Computes and checks the canvas of `nim` views with targets of `nsteps` steps. Throws
/// std::invalid_argument when a setting is not a positive finite number (marginh may be
/// 0), when the frame would be less than one cell or one row, or when the canvas, a target
/// or the calibrated print would exceed max_canvas_side or `max_pixels`.
CanvasGeometry canvas_geometry(const InterlaceSettings& settings, int nim, int nsteps,
                               long long max_pixels = max_canvas_pixels);

/// Where interlaced views land on the canvas: the left edge of the first view column and
/// the first view row (either may be negative: the views are then clipped).
struct ViewPlacement {
  int hor = 0;
  int ver = 0;
};

struct TargetGrid;

/// One print under construction. Order of use: construct, paste_targets, interlace,
/// calibrate. The fields are public because callers adjust the layout (a pattern replaces
/// frame_ncells before interlacing its own cells).
class Interlace {
 public:
  /// Builds the canvas at its final size and fills it with the background: black and
  /// white views (seqp, `edge` for two views, `center` otherwise) interlaced over the
  /// whole canvas, so every margin shows a fixed view pattern through the lens.
  /// Throws as canvas_geometry does.
  Interlace(const InterlaceSettings& user_pars, int nim, imaging::Mode mode, int nsteps);

  /// The same layout without the canvas (`im` stays empty), for a print made band by band.
  /// `max_pixels` is the size limit checked (max_banded_pixels there).
  static Interlace layout(const InterlaceSettings& user_pars, int nim, imaging::Mode mode, int nsteps,
                          long long max_pixels);

  /// One canvas row of the background: the black and white views interlaced over every
  /// cell. Every canvas row starts as this row.
  imaging::Image background_row() const;

  /// The cell grid the alignment targets are drawn on.
  TargetGrid target_grid() const;

  /// Where views of view_width × view_height are placed: centred in whole cells (an odd
  /// excess puts the extra cell on the right) after the margin's target cells, and centred
  /// vertically in the frame below the top margin.
  ViewPlacement view_placement(int view_width, int view_height) const;

  /// Builds one alignment target (see target()) and pastes it at the left edge, at the
  /// right edge and in the middle moved left to a cell boundary. a is the hairline width,
  /// d the step between hairlines, in target pixels (the interlace tool uses 1 and 1).
  void paste_targets(int nsteps, double a, double d);

  /// Interlaces the views into the frame: centred in whole cells (an odd excess puts the
  /// extra cell on the right; wider views are clipped at the canvas edge) and centred
  /// vertically in the frame. Sets int_ncells. All views must have one size and the
  /// canvas's mode (imaging::ImageError otherwise).
  void interlace(const imaging::Sequence& views);

  /// Resamples the canvas so that one cell spans print_den / lpic pixels (calim_centered),
  /// then cs becomes the realised cell width and lpic the realised pitch print_den / cs.
  void calibrate(double lpic, double print_den);

  imaging::Image im;         ///< the canvas
  int nim = 0;               ///< number of views
  int cpw = 0;               ///< view column width, pixels
  double cs = 0;             ///< cell size: whole before calibration, realised after
  double print_den = 0;      ///< horizontal printing density (hppi)
  double lpic = 0;           ///< lens pitch; the realised pitch after calibration
  imaging::Mode mode = imaging::Mode::RGB;
  double marginh = 0;        ///< margin height, mm
  TargetPosition tpos = TargetPosition::Ext;
  int nsteps = 0;            ///< steps (and cells) of an alignment target
  int tpatw = 0;             ///< nominal target width: nsteps × cs
  int frame_ncells = 0;      ///< cells across the picture frame
  int int_ncells = 0;        ///< cells of the views last interlaced; 0 before
  int fhp = 0;               ///< frame height, pixels
  int marginhp = 0;          ///< margin height, pixels
  int canvas_heightp = 0;    ///< canvas height, pixels
  int canvas_ncells = 0;     ///< cells across the canvas

 private:
  /// cs as the whole number it is before calibration; throws std::logic_error after.
  int whole_cs() const;
  Interlace() = default;
  bool m_calibrated = false;
};

}  // namespace lenticular
