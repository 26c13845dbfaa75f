// SPDX-License-Identifier: GPL-3.0-or-later
// Pitch calibration pattern: a grating with one dark (or, in the dark theme, one bright)
// view column per cell, interlaced for a centre pitch and warped so that its horizontal
// pitch changes steadily with height, with a labelled pitch scale beside it, a header line,
// margins with alignment targets, and the centred calibration to the printing density.
// Laid on the print, the lens shows a cross-shaped fringe figure whose centre lies at the
// height where the printed pitch equals the lens pitch; the scale gives that pitch.
//
// Units: lengths in mm, densities per inch. Before calibration the pattern's horizontal
// density is gamma = lpic × cell_size pixels per inch and its vertical density the printing
// density; the labels are squeezed vertically by printden / gamma so they come out in
// proportion once the calibration widens the image by that factor. The pattern is 8-bit
// grey and is saved with the printing density in both directions.
//
// Failures that stop the tool are CalibrationError: "Error" with "Printing density must be
// at least … ppi", "Scale is too small" or "Scale is too big"; "Input error" for numbers
// the form would not let through. The two "Note" enlargements are returned in the result.
// Decisions where the behaviour was open or unsafe:
// - A pattern exactly as wide (or high) as its margins leaves no frame; it is enlarged like
//   a narrower one, with the same note.
// - A scale whose warp moves the corners by less than a pixel gives "Scale is too small";
//   one that moves them by the pattern's width or more (the bottom row would show no
//   pitch) gives "Scale is too big".
#pragma once

#include <string>
#include <vector>

#include "imaging/image.h"
#include "imaging/progress.h"
#include "lenticular/calibration/calibration_error.h"
#include "lenticular/calibration/pitch_scale.h"
#include "lenticular/settings/form_table.h"
#include "lenticular/settings/setting_value.h"

namespace lenticular {

enum class PitchTheme { bright, dark };
enum class PitchMode { edge, center };
enum class PitchContrast { high, low };

/// The entries of the Calibrate form, plus the two things the tool takes from elsewhere:
/// the "Warp interpolation" preference and the date of the header.
struct PitchPatternSettings {
  double ppi = 0;         ///< printing density, pixels per inch (also the vertical density)
  double patternw = 0;    ///< pattern width, margins included, mm
  double patternh = 0;    ///< pattern height, margins included, mm
  double marginh = 5;     ///< margin height, mm
  double center_lpi = 0;  ///< centre pitch, 1/inch
  double scale = 0.1;     ///< pitch change per division, 1/inch
  std::string comment;
  PitchTheme theme = PitchTheme::bright;
  PitchMode mode = PitchMode::center;
  PitchContrast contrast = PitchContrast::high;
  int warp_interpolation = 1;  ///< spline order 0..5 of the warp
  std::string date;            ///< header date "dd/mm/yyyy"; empty: today
  bool operator==(const PitchPatternSettings&) const = default;
};

/// The Calibrate form, asking lengths in inches when `inch`. Labels are 20 characters
/// wide on "macOS", 25 elsewhere; no help text.
FormTable pitch_pattern_table(bool inch = false, const std::string& os = "");
/// The typed settings from the form's converted record (lengths in mm). The preference and
/// the date keep their defaults. Throws SettingsError when a key is missing.
PitchPatternSettings pitch_pattern_settings(const Settings& converted);

/// Today's date as the header shows it: "%d/%m/%Y".
std::string today_text();

/// Every number of the pattern that follows from the settings, before any pixel is made.
struct PitchPatternLayout {
  double printden = 0;      ///< ppi
  double lpic = 0;          ///< centre pitch
  int cpw = 0;              ///< view column width: 1 for bright and low contrast, else 2
  int nim = 0;              ///< views: R(printden / lpic / cpw), made odd
  int cell_size = 0;        ///< nim × cpw
  int cs = 0;               ///< the engine's cell size for nim views (differs at low densities)
  int nsteps = 0;           ///< steps of the alignment targets
  double gamma = 0;         ///< lpic × cell_size: horizontal density before calibration
  PitchScale scale;         ///< label decimals, division and ticks
  double scale_per_mm = 0;  ///< entered scale / 15
  int tpatw = 0;            ///< alignment pattern width: nsteps × cell_size
  int ruler_width = 0;      ///< t − (t mod cell_size) + cell_size, t = mm2pix(6, printden)
  int label_font_size = 0;  ///< min(10 × cell_size, int(0.6 × mm2pix(15, printden)))
  int label_width_estimate = 0;
  int margin_width = 0;            ///< targets, rulers and label columns beside the frame
  int pattern_widthp = 0;          ///< at gamma, a multiple of cell_size, after any enlargement
  int n_cells = 0;                 ///< cells across the frame
  double framew = 0;               ///< frame width, mm (the engine's pictw)
  double pattern_height = 0;       ///< mm, after any enlargement
  double frameh = 0;               ///< frame height, mm (the engine's picth)
  int view_height = 0;             ///< mm2pix(frameh, printden), made odd
  int npw = 0;                     ///< canvas width: n_cells × cs
  int nph = 0;                     ///< canvas height: mm2pix(frameh, printden)
  int shift = 0;                   ///< warp shift of the top corners, pixels at gamma
  int dash_period = 0;             ///< dashes of a division line: mm2pix(20, gamma)
  int minor_tick = 0;              ///< minor tick length: mm2pix(4, gamma)
  int division_tick = 0;           ///< division tick length: mm2pix(6, gamma)
  int background_white = 0;        ///< white pixels each side of a background cell: R(cs / 4)
  int headerhp = 0;                ///< header height: mm2pix(5, printden)
  int header_font_size = 0;        ///< R(0.8 × headerhp)
  int cmh = 0;                     ///< centre mark height: mm2pix(marginh / 2, printden)
  int marginhp = 0;                ///< margin height: mm2pix(marginh, printden)
  std::vector<ToolMessage> notes;  ///< the "Note" enlargements, in the order they arose
};

/// The layout. Example 600 ppi, pitch 40, bright, high contrast: cpw 2, nim 9, cell 18,
/// nsteps 7, alignment pattern 126, ruler 144, label font 180, dash period 567, ticks 113
/// and 170, header 118 with font 94, background cells 4 white, 10 black, 4 white, margins
/// 118 with centre marks 59; 200 mm give 5652 pixels before the margins.
/// Throws CalibrationError as described in the file comment.
PitchPatternLayout pitch_pattern_layout(const PitchPatternSettings& settings);

/// The warp's four point pairs (output, input), each offset by (+0.5, −0.5): the top
/// corners spread by the shift, the bottom ones drawn in, about the centre line in centre
/// mode and about the left edge in edge mode.
struct WarpCorners {
  double out_x[4], out_y[4], in_x[4], in_y[4];  ///< top left, top right, bottom left, bottom right
};
WarpCorners pitch_warp_corners(const PitchPatternLayout& layout, PitchMode mode);

/// The grating before the warp: the views (all white but the middle one, black; inverted
/// in the dark theme) interlaced by the engine, npw × nph pixels.
imaging::Image pitch_grating(const PitchPatternLayout& layout, const PitchPatternSettings& settings);

/// The finished pattern and what the window shows with it.
struct PitchPattern {
  imaging::Image image;
  double hppi = 0, vppi = 0;  ///< both the printing density
  double cs = 0;              ///< realised cell width after calibration, pixels
  double lpic = 0;            ///< realised pitch: printden / cs
  int ncells = 0;             ///< cells across the pattern, margins included
  std::vector<ToolMessage> notes;
  std::string title = "calibration pattern";          ///< name the viewer saves under
  std::string workflow_step = "Calibration pattern";  ///< appended to the workflow list
};

/// Builds the whole pattern: layout, grating, warp, annotation, margins and targets,
/// calibration. Stages are reported as "Interlacing...", "Warping...", "Annotating..." and
/// "Calibrating...".
PitchPattern make_pitch_pattern(const PitchPatternSettings& settings,
                                imaging::Progress& progress = imaging::no_progress());

}  // namespace lenticular
