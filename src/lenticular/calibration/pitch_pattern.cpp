// SPDX-License-Identifier: GPL-3.0-or-later
// Pitch calibration pattern: form, layout and checks, grating, warp, and the whole flow.
// The annotation and the margins live in pitch_annotation.cpp.
#include "lenticular/calibration/pitch_pattern.h"

#include <algorithm>
#include <cmath>
#include <ctime>

#include "imaging/text/text.h"
#include "imaging/warp/warp.h"
#include "lenticular/calibration/pitch_annotation.h"
#include "lenticular/calibration/test_tools.h"
#include "lenticular/interlace/calim_centered.h"
#include "lenticular/interlace/interlace.h"
#include "lenticular/interlace/interlace_print.h"
#include "lenticular/numbers.h"
#include "lenticular/units.h"

namespace lenticular {

namespace {

// Builds the pitch calibration pattern from form entries to finished image. The entries become
// PitchPatternSettings, and pitch_pattern_layout turns these into pixel sizes, throwing
// CalibrationError or adding notes where they do not fit. make_pitch_pattern then interlaces a
// grating, warps it so that its pitch varies with height, has it annotated and framed, and
// calibrates the width to the printing density. Until that last step two horizontal densities are
// in play: sizes across the image mostly use gamma, sizes down the image use the printing density.
constexpr const char* error_title = "Error";

int to_int(long long v) { return static_cast<int>(v); }

// Even numbers go up, never down: 4 becomes 5, 5 stays.
int make_odd(int n) { return n % 2 == 0 ? n + 1 : n; }

// A width rounded down to whole cells plus `extra` cells: w − (w mod cell) + extra × cell.
int cell_column(int w, int cell, int extra) { return w - w % cell + extra * cell; }

}  // namespace

// The field keys and group titles used here are the names pitch_pattern_settings reads back, so
// both must change together. The unit affects labels, minimum values and the margin default.
FormTable pitch_pattern_table(bool inch, const std::string& os) {
  const std::string unit = inch ? " (inch)" : " (mm)";
  FormTable table;
  table.fields = {
      {"ppi", "Printing density (pixels/inch)", std::string(), "float", 100, no_limit},
      {"patternw", "Pattern width" + unit, std::string(), "float", inch ? 4.0 : 100.0, no_limit},
      {"patternh", "Pattern height" + unit, std::string(), "float", inch ? 0.4 : 10.0, no_limit},
      {"marginh", "Margin height" + unit, inch ? SettingValue(0.2) : SettingValue(5LL), "float", 0, no_limit},
      {"center_lpi", "Center pitch value (1/inch)", std::string(), "float", 1, no_limit},
      {"scale", "Pitch scale (1/inch/division)", 0.1, "float", 0.0001, 1},
      {"comment", "Comment", std::string(), "text"},
  };
  const auto text = [](const char* s) { return SettingValue(std::string(s)); };
  table.groups = {
      {"Theme", {{"Bright", text("bright")}, {"Dark", text("dark")}}, text("bright"), std::string("text")},
      {"Mode", {{"Edge", text("edge")}, {"Center", text("center")}}, text("center"), std::string("text")},
      {"Contrast", {{"High", text("high")}, {"Low", text("low")}}, text("high"), std::string("text")},
  };
  table.params = test_form_params(os, "Calibrate", 25, 20);
  return table;
}

// Expects lengths already in mm, since the layout divides them by mm_per_inch. An unrecognised
// choice falls back to bright, center or high, the form's defaults. The date and the warp
// interpolation are not read from the form and keep their defaults.
PitchPatternSettings pitch_pattern_settings(const Settings& converted) {
  PitchPatternSettings s;
  s.ppi = converted.number("ppi");
  s.patternw = converted.number("patternw");
  s.patternh = converted.number("patternh");
  s.marginh = converted.number("marginh");
  s.center_lpi = converted.number("center_lpi");
  s.scale = converted.number("scale");
  s.comment = converted.text("comment");
  s.theme = converted.text("Theme") == "dark" ? PitchTheme::dark : PitchTheme::bright;
  s.mode = converted.text("Mode") == "edge" ? PitchMode::edge : PitchMode::center;
  s.contrast = converted.text("Contrast") == "low" ? PitchContrast::low : PitchContrast::high;
  return s;
}

std::string today_text() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // dd/mm/yyyy takes ten characters and a terminator, so 32 is ample.
  char text[32];
  std::strftime(text, sizeof text, "%d/%m/%Y", &local);
  return text;
}

namespace {

// Runs before the layout because later steps divide by the density and the centre pitch. The scale
// is not tested here but in lay_out_cells.
void check_pitch_settings(const PitchPatternSettings& s) {
  require_positive("Printing density", s.ppi);
  require_positive("Center pitch value", s.center_lpi);
  require_positive("Pattern width", s.patternw);
  require_positive("Pattern height", s.patternh);
  // Written as a negated condition so that NaN is refused too; zero is allowed.
  if (!(s.marginh >= 0 && std::isfinite(s.marginh)))
    throw CalibrationError("Input error", "Margin height must not be negative");
  if (s.warp_interpolation < 0 || s.warp_interpolation > 5)
    throw CalibrationError("Input error", "Warp interpolation must be an order from 0 to 5");
}

// The views under one lens (odd, so that one of them is the centre), the cell they make
// and the pitch scale.
void lay_out_cells(PitchPatternLayout& l, const PitchPatternSettings& s) {
  l.printden = s.ppi;
  l.lpic = s.center_lpi;
  // Low contrast has an effect in the bright theme only; dark uses 2 either way.
  l.cpw = s.theme == PitchTheme::bright && s.contrast == PitchContrast::low ? 1 : 2;
  // Densities absurdly far above the pitch would need more views than any canvas holds.
  check_pattern_size("Calibration pattern cell", s.ppi / s.center_lpi, 1);
  // 600 ppi at 61 lpi with cpw 2 gives 4.92, so 5 views.
  const int nim0 = to_int(round_to_int(s.ppi / s.center_lpi / l.cpw));
  if (nim0 < 2)
    throw CalibrationError(error_title,
                           "Printing density must be at least " +
                               std::to_string(round_to_int(2 * s.center_lpi * l.cpw + 1)) + " ppi",
                           "ppi");
  const double dlpi = s.scale / 15 * 15;
  // The negation also catches NaN. The accepted range, 0.001 up to but not including 1, is
  // narrower than the form's.
  if (!(dlpi >= 0.001)) throw CalibrationError(error_title, "Scale is too small", "scale");
  if (dlpi >= 1) throw CalibrationError(error_title, "Scale is too big", "scale");

  l.nim = make_odd(nim0);
  l.cell_size = l.nim * l.cpw;
  // A multiple of nim, so that each view gets the same whole number of pixels, at least one. It
  // can differ from cell_size: at 4 pixels per pitch and cpw 2, nim is 3, cell_size 6 and cs 3.
  l.cs = l.nim * std::max(1, to_int(round_to_int(s.ppi / s.center_lpi / l.nim)));
  l.nsteps = target_nsteps(s.ppi, s.center_lpi);
  // The horizontal density at which a cell of cell_size pixels is exactly one centre pitch wide:
  // 61 lpi × 10 = 610.
  l.gamma = s.center_lpi * l.cell_size;
  l.scale = pitch_scale(dlpi);
  l.scale_per_mm = s.scale / 15;
  // The scale alone spans this many pixels; a density far above the pitch makes it wider
  // than any pattern, and than an int holds.
  check_pattern_size("Calibration pattern", static_cast<double>(l.nsteps) * l.cell_size,
                     s.patternh / mm_per_inch * s.ppi);
  l.tpatw = l.nsteps * l.cell_size;
}

// Widths of the scale, estimated from one sample label a step above the centre pitch, and
// the margin they take beside the frame.
void lay_out_scale(PitchPatternLayout& l, const PitchPatternSettings& s) {
  // At 600 ppi 6 mm is about 142 pixels, which with cell 10 gives 140 + 10 = 150.
  l.ruler_width = cell_column(to_int(mm2pix(6, s.ppi)), l.cell_size, 1);
  // Fonts need a pixel at least; only absurdly low densities come near that.
  l.label_font_size = std::max(
      1, std::min(10 * l.cell_size, to_int(truncate_to_int(0.6 * static_cast<double>(mm2pix(15, s.ppi))))));
  const imaging::Font label_font("Arial", l.label_font_size);
  // The outer rounding removes binary noise from the sum, which could otherwise lengthen the
  // sample text. With lsd 2 a centre of 60 gives 60.1.
  const double sample = round_half_even(
      round_half_even(s.center_lpi, l.scale.lsd) + std::pow(10.0, 1 - l.scale.lsd), l.scale.lsd);
  // The two extra cells match what annotate_pitch_pattern adds; there the width comes from the
  // real labels, so this stays an estimate.
  l.label_width_estimate =
      cell_column(imaging::text_size(label_font, format_decimal(sample)).right, l.cell_size, 2);
  l.margin_width = s.mode == PitchMode::center ? 2 * (l.tpatw + l.label_width_estimate + l.ruler_width)
                                               : 2 * l.tpatw + l.label_width_estimate + l.ruler_width;
}

// Width: the frame is what the margins leave, in whole cells.
void lay_out_width(PitchPatternLayout& l, const PitchPatternSettings& s) {
  // Tested in floating point before the width is narrowed to int.
  check_pattern_size("Calibration pattern", s.patternw / mm_per_inch * l.gamma,
                     s.patternh / mm_per_inch * s.ppi);
  const int widthp = to_int(mm2pix(s.patternw, l.gamma));
  l.pattern_widthp = widthp - widthp % l.cell_size;
  if (l.pattern_widthp <= l.margin_width) {
    const double margin_mm = round_half_even(l.margin_width / s.ppi * mm_per_inch);
    l.notes.push_back(
        {"Note", "Pattern width too small. Increasing to " + format_decimal(3 * margin_mm) + " mm."});
    // Three margins leave a frame twice as wide as the margins, so n_cells cannot be zero here.
    l.pattern_widthp = 3 * l.margin_width;
  }
  // Both widths are whole multiples of cell_size, so the division is exact.
  l.n_cells = to_int(round_to_int(static_cast<double>(l.pattern_widthp - l.margin_width) / l.cell_size));
  // Equals n_cells / center_lpi inches, in mm: 300 cells at 60 lpi are 5 inches, 127 mm.
  l.framew = static_cast<double>(l.n_cells * l.cell_size) / l.gamma * mm_per_inch;
}

// Height: header line and two margins around the frame.
void lay_out_height(PitchPatternLayout& l, const PitchPatternSettings& s) {
  // The 5 mm are the header line, the same height lay_out_marks gives headerhp.
  const double margins_height = 5 + 2 * s.marginh;
  l.pattern_height = s.patternh;
  if (l.pattern_height <= margins_height) {
    l.notes.push_back(
        {"Note", "Pattern height too small. Increasing to " + format_decimal(3 * margins_height) + " mm."});
    // With a 5 mm margin the margins and header take 15 mm, so a height of 10 is raised to 45 and
    // the frame gets 30.
    l.pattern_height = 3 * margins_height;
  }
  l.frameh = l.pattern_height - margins_height;
  // Checked again because width and height may just have been raised, and before npw is computed
  // as an int.
  check_pattern_size("Calibration pattern", static_cast<double>(l.n_cells) * l.cs + 2.0 * l.margin_width,
                     (l.pattern_height + 2 * s.marginh) / mm_per_inch * s.ppi);
  l.nph = to_int(mm2pix(l.frameh, s.ppi));
  // The views may be one row taller than the nph rows the warp keeps.
  l.view_height = make_odd(l.nph);
  // Counted in cs, the engine's cell, not in cell_size.
  l.npw = l.n_cells * l.cs;
}

// The top corners move apart by `shift` (to first order W0 × pitch span / (2 lpic)), so
// that one division of the scale is about 15 mm high.
void lay_out_shift(PitchPatternLayout& l) {
  // Example: scale 0.1 over a 30 mm frame spans 0.2 lpi. With 300 cells alpha is 38100 mm, and a
  // frame 127 mm wide gives a shift of 0.212 mm, about 5 pixels at gamma 600.
  const double dg = l.scale_per_mm * l.frameh / mm_per_inch;
  const double alpha = l.n_cells / dg;
  const double shiftmm = std::sqrt(alpha * alpha + l.framew * l.framew) - alpha;
  l.shift = to_int(mm2pix(shiftmm, l.gamma));
  // Below one pixel the warp would leave the pitch unchanged; at npw the two bottom corners would
  // meet.
  if (l.shift < 1) throw CalibrationError(error_title, "Scale is too small", "scale");
  if (l.shift >= l.npw) throw CalibrationError(error_title, "Scale is too big", "scale");
}

// Dashes, ticks, header and margins of the annotation.
void lay_out_marks(PitchPatternLayout& l, const PitchPatternSettings& s) {
  // Lengths across the image use gamma and heights use the printing density, because the final
  // calibration rescales the width.
  l.dash_period = to_int(mm2pix(20, l.gamma));
  l.minor_tick = to_int(mm2pix(4, l.gamma));
  l.division_tick = to_int(mm2pix(6, l.gamma));
  l.background_white = to_int(round_to_int(l.cs / 4.0));
  l.headerhp = to_int(mm2pix(5, s.ppi));
  l.header_font_size = std::max(1, to_int(round_to_int(0.8 * l.headerhp)));
  // Half the margin height, so the centre marks stay inside the margin.
  l.cmh = to_int(mm2pix(s.marginh / 2, s.ppi));
  l.marginhp = to_int(mm2pix(s.marginh, s.ppi));
}

}  // namespace

// The order is fixed, as each step reads what earlier ones stored: cells give cell_size and tpatw,
// the scale gives margin_width, the width gives n_cells and framew, the height gives frameh and
// npw, and the shift needs these last four.
PitchPatternLayout pitch_pattern_layout(const PitchPatternSettings& s) {
  check_pitch_settings(s);
  PitchPatternLayout l;
  lay_out_cells(l, s);
  lay_out_scale(l, s);
  lay_out_width(l, s);
  lay_out_height(l, s);
  lay_out_shift(l);
  lay_out_marks(l, s);
  return l;
}

// The top edge is stretched and the bottom edge narrowed by the same amount, so the lines per inch
// rise from top to bottom. With w 3000 and shift 5, centre mode spans -2.5 to 3002.5 at the top
// and 2.5 to 2997.5 at the bottom; edge mode keeps the left side upright and moves only the right.
// The doubles preserve the half pixel of an odd shift.
WarpCorners pitch_warp_corners(const PitchPatternLayout& l, PitchMode mode) {
  const double w = l.npw, h = l.nph, shift = l.shift;
  WarpCorners c{};
  const double centre_x[4] = {-shift / 2, w + shift / 2, shift / 2, w - shift / 2};
  const double edge_x[4] = {0, w + shift, 0, w - shift};
  const double in_x[4] = {0, w, 0, w};
  const double y[4] = {0, 0, h, h};
  for (int i = 0; i < 4; ++i) {
    c.out_x[i] = (mode == PitchMode::center ? centre_x[i] : edge_x[i]) + 0.5;
    c.in_x[i] = in_x[i] + 0.5;
    c.out_y[i] = c.in_y[i] = y[i] - 0.5;
  }
  return c;
}

imaging::Image pitch_grating(const PitchPatternLayout& l, const PitchPatternSettings& s) {
  const bool bright = s.theme == PitchTheme::bright;
  const imaging::Colour plain = bright ? imaging::white : imaging::black;
  const imaging::Colour marked = bright ? imaging::black : imaging::white;
  imaging::Sequence views;
  // nim is odd, so (nim − 1) / 2 is the true middle view, index 2 of 5. It alone differs from the
  // rest, which makes one line per lens.
  for (int i = 0; i < l.nim; ++i)
    views.emplace_back(l.n_cells, l.view_height, imaging::Mode::L, i == (l.nim - 1) / 2 ? marked : plain);

  InterlaceSettings engine;
  engine.hppi = engine.vppi = l.printden;
  engine.lpi = l.lpic;
  engine.pictw = l.framew;
  engine.picth = l.frameh;
  // No margin from the engine; add_pitch_margins supplies it after the warp.
  engine.marginh = 0;
  engine.tpos = TargetPosition::Int;
  Interlace inter(engine, l.nim, imaging::Mode::L, l.nsteps);
  // Set before interlace runs, so that the engine works with the layout's cell count, the one npw
  // is based on.
  inter.frame_ncells = l.n_cells;
  inter.interlace(views);
  // A member of a local object is not moved implicitly; without std::move the image would be
  // copied.
  return std::move(inter.im);
}

PitchPattern make_pitch_pattern(const PitchPatternSettings& s, imaging::Progress& progress) {
  const PitchPatternLayout l = pitch_pattern_layout(s);

  progress.stage("Interlacing...");
  imaging::Image grating = pitch_grating(l, s);

  progress.check();
  progress.stage("Warping...");
  const WarpCorners c = pitch_warp_corners(l, s.mode);
  std::array<imaging::Point, 4> out, in;
  for (int i = 0; i < 4; ++i) {
    out[i] = {c.out_x[i], c.out_y[i]};
    in[i] = {c.in_x[i], c.in_y[i]};
  }
  // Output is limited to npw × nph, so the parts of the stretched top that reach past the sides
  // are cut off.
  imaging::Image warped = imaging::warp_projective(grating, imaging::Projective::from_points(out, in), l.npw,
                                                   l.nph, s.warp_interpolation, 1.0);
  grating = imaging::Image();

  // Each step takes over the image of the one before and releases it, so at most two
  // full-size images are held at a time.
  progress.check();
  progress.stage("Annotating...");
  AnnotatedPattern apat = annotate_pitch_pattern(std::move(warped), l, s);
  // Must come before apat.ncells is read below, as it adds the margin cells to it.
  imaging::Image framed = add_pitch_margins(apat, l);

  progress.check();
  progress.stage("Calibrating...");
  // lpic × cs is the density at which a cell of cs pixels is one pitch wide, for instance 610
  // against a printden of 600.
  Calibrated calibrated = calim_centered(framed, l.lpic * l.cs, l.printden);

  PitchPattern pattern;
  pattern.image = std::move(calibrated.image);
  pattern.hppi = pattern.vppi = l.printden;
  // No longer a whole number in general: with a factor of 600 / 610 a cell of 10 becomes 9.836
  // pixels, and 600 / 9.836 gives back 61 lpi.
  pattern.cs = l.cs * calibrated.factor;
  pattern.lpic = l.printden / pattern.cs;
  pattern.ncells = apat.ncells;
  pattern.notes = l.notes;
  return pattern;
}

}  // namespace lenticular
