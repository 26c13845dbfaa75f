// SPDX-License-Identifier: GPL-3.0-or-later
// De-ghost test pattern: a column of rows, one per trial value of the ghosting coefficient
// g. Each row is a small sequence of views, a strip of square cells with a disc in cell i
// of view i, pre-corrected by the de-ghost correction for its own g and labelled with it.
// The pattern views then go to the interlace tool's computation.
//
// Units: densities per inch, lengths in mm; mm become pixels through mm2pix. Every row and
// every view is 8-bit grey. Messages that let the tool go on (the "Warning" about fewer
// rows, the "Processing error" when no level pair avoids clipping) are returned in the
// result; settings that cannot make a pattern throw CalibrationError ("Input error").
#pragma once

#include <string>
#include <vector>

#include "imaging/image.h"
#include "imaging/progress.h"
#include "imaging/resample/resample.h"
#include "lenticular/calibration/calibration_error.h"
#include "lenticular/interlace/interlace_print.h"
#include "lenticular/settings/form_table.h"
#include "lenticular/settings/setting_value.h"

namespace lenticular {

/// "Pattern type": black discs on white or white discs on black.
enum class GhostPatternType { BOW, WOB };

/// The entries of the de-ghost pattern form.
struct GhostPatternSettings {
  double hppi = 0;   ///< horizontal printing density, 1/inch
  double vppi = 0;   ///< vertical printing density, 1/inch
  int nim = 2;       ///< sequence length
  int nsp = 7;       ///< number of g values
  double lpic = 0;   ///< measured pitch, 1/inch
  double gmin = 0;   ///< minimum g value
  double dg = 0.03;  ///< g increment
  GhostPatternType type = GhostPatternType::BOW;
  bool operator==(const GhostPatternSettings&) const = default;
};

/// The form ("Ghost pattern settings"): hppi, vppi, nim, nsp, lpic, gmin, dg and the group
/// "Pattern type" (BOW, WOB). Labels are 28 characters wide on "macOS", 32 elsewhere. No
/// field carries a length unit.
FormTable ghost_pattern_table(const std::string& os = "");
/// The typed settings from the form's converted record. Throws SettingsError when a key
/// is missing or a count is not whole.
GhostPatternSettings ghost_pattern_settings(const Settings& converted);

/// Fixed values of the pattern.
inline constexpr double ghost_gmax = 0.2;   ///< largest g tried
inline constexpr double ghost_vmargin = 1;  ///< black gap between rows, mm
inline constexpr int ghost_l1_limit = 55;   ///< black levels tried: 0 … 54
inline constexpr int ghost_l2_limit = 200;  ///< white levels tried: 255 … 201

/// The geometry and row values that follow from the settings.
struct GhostPatternLayout {
  int nol = 0;                   ///< lenticules across one cell: T(1.26 × lpic)
  double seqh = 0;               ///< cell side and row height, mm: 25.4 × nol / lpic
  double seqw = 0;               ///< row width, mm: nim × seqh
  int seqhp = 0;                 ///< cell side, pixels at vppi
  int gap = 0;                   ///< gap between rows, pixels (1 mm at vppi)
  int nsp = 0;                   ///< rows, after the reduction to g ≤ 0.2
  std::vector<double> g_values;  ///< per row: gmin + r × dg rounded to 2 decimals
  int font_size = 0;             ///< label size: T(seqhp / 4)
  /// "Warning" / "Number of g values reduced to 7 in order not to exceed the maximum g
  /// value of 0.2" when nsp was reduced.
  std::vector<ToolMessage> messages;
};

/// Computes the layout. Throws CalibrationError ("Input error") for densities or a pitch
/// that are not positive, fewer than two views or rows, a g increment that is not positive,
/// a minimum g above 0.2 (no row would be left), or a pattern too large to build.
GhostPatternLayout ghost_pattern_layout(const GhostPatternSettings& settings);

/// The base views (make_seq): view i is nim cells of seqhp × seqhp in the background colour
/// with a disc in cell i; a pixel (x, y) of a cell is in the disc when
/// (x − seqhp/2)² + (y − seqhp/2)² < (seqhp/8)².
imaging::Sequence ghost_base_views(const GhostPatternSettings& settings, const GhostPatternLayout& layout);

/// Black and white levels for the correction.
struct GhostLevels {
  int l1 = 0;
  int l2 = 255;
  bool found = true;  ///< false when no pair avoided clipping: (54, 201) is used then
  bool operator==(const GhostLevels&) const = default;
};

/// The level search (comp_l1l2): white levels from 255 down to 201 and, for each, black
/// levels from 0 up to 54; the first pair with which the correction for g does not clip.
GhostLevels ghost_levels(const imaging::Sequence& base_views, double g);

/// The pattern views and what the tool reports.
struct GhostPattern {
  /// The interlace tool's pre-filled record, keyed as its form: hppi, vppi (as entered;
  /// the interlace tool derives the vertical density from the views' height and picth),
  /// pictw = seqw, lpi, picth = seqh × nsp (mm; the gaps are not counted), "Sequence
  /// direction" LR, marginh 5 mm, "Alignment pattern position" ext, and the title "ghost
  /// pattern" under which the print is saved.
  Settings handover;
  GhostPatternLayout layout;
  GhostLevels levels;
  imaging::Sequence views;            ///< nim views, nim × seqhp wide, nsp × (seqhp + gap) − gap high
  std::vector<bool> black_rows;       ///< rows left black because their correction clipped
  std::vector<ToolMessage> messages;  ///< the layout's warning, then "Processing error" if any
};

/// Builds the pattern views: base views, level search for the largest g, then per row the
/// corrected views labelled with g at their top-left corner (black on BOW, white on WOB),
/// pasted at row r × (seqhp + gap); a row whose correction clips stays black.
/// The labels use the font "Arial" (Liberation Sans where Arial is missing) at
/// layout.font_size; a cell too small for a 1-pixel font gets no label.
GhostPattern make_deghost_pattern(const GhostPatternSettings& settings,
                                  imaging::Progress& progress = imaging::no_progress());

/// The print, as the interlace tool makes it from the pattern's pre-filled record (read by
/// interlace_print_settings), with `filter` (the "Resize interpolation" preference)
/// reducing the views to lens columns. Its resolution holds the densities to save it with.
InterlacedPrint interlace_ghost_pattern(const GhostPattern& pattern, imaging::Filter filter,
                                        imaging::Progress& progress = imaging::no_progress());

}  // namespace lenticular
