// SPDX-License-Identifier: GPL-3.0-or-later
#include "lenticular/interlace/interlace.h"

#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>

#include "imaging/errors.h"
#include "imaging/ops/ops.h"
#include "imaging/parallel.h"
#include "lenticular/interlace/calim_centered.h"
#include "lenticular/interlace/column_interlace.h"
#include "lenticular/interlace/interlace_detail.h"
#include "lenticular/interlace/seqp.h"
#include "lenticular/interlace/target.h"
#include "lenticular/numbers.h"
#include "lenticular/setting_error.h"
#include "lenticular/units.h"

namespace lenticular {

namespace {

/// mm2pix before the conversion to an integer, for checking sizes that may be absurd.
double pixels_exact(double mm, double density) { return round_half_even(mm / mm_per_inch * density); }

/// A whole pixel count as text; exponent form for counts beyond any image.
std::string count_text(double count) {
  // Infinity, NaN and huge counts fail this comparison and so avoid the cast to long long, which
  // is undefined for values it cannot hold.
  return count < 1e15 ? std::to_string(static_cast<long long>(count)) : format_decimal(count);
}

}  // namespace

void detail::check_canvas(const char* what, double width, double height, long long max_pixels) {
  // Accepts only when all comparisons hold, so a NaN size is refused. The area is multiplied as
  // double and cannot overflow an integer.
  if (width <= max_canvas_side && height <= max_canvas_side &&
      width * height <= static_cast<double>(max_pixels))
    return;
  std::string limit = "the largest accepted is " + std::to_string(max_canvas_side) + " pixels a side";
  if (max_pixels < max_banded_pixels)
    limit += " and " + std::to_string(max_pixels / 1'000'000) + " megapixels in all";
  throw std::invalid_argument("The " + std::string(what) + " would be " + count_text(width) + " x " +
                              count_text(height) + " pixels; " + limit);
}

void detail::require_positive(double value, const char* key, bool zero_allowed) {
  // The finite test comes first because infinity would pass as positive. Zero is accepted only on
  // request, as for a print without margin.
  if (std::isfinite(value) && (value > 0 || (zero_allowed && value == 0))) return;
  throw SettingError("{" + std::string(key) + "} must be " + (zero_allowed ? "zero or positive" : "positive") +
                     ", not " + format_decimal(value));
}

double detail::frame_cells(double pictw, double lpi) {
  require_positive(pictw, "pictw");
  require_positive(lpi, "lpi");
  const double cells = pixels_exact(pictw, lpi);
  // Tested after rounding to whole cells: 100 mm at 40 lpi gives 157, while exactly half a lens
  // rounds to 0 and is refused.
  if (cells < 1)
    throw SettingError("{pictw} " + format_decimal(pictw) + " mm is narrower than one lens at " +
                       format_decimal(lpi) + " lpi");
  return cells;
}

std::string target_position_text(TargetPosition tpos) {
  switch (tpos) {
    case TargetPosition::Int: return "int";
    case TargetPosition::Ec: return "ec";
    case TargetPosition::Ext: return "ext";
  }
  return "ext";
}

TargetPosition target_position_from_text(std::string_view text) {
  if (text == "int") return TargetPosition::Int;
  if (text == "ec") return TargetPosition::Ec;
  // Any unrecognised text lands here along with "ext" itself; no error is raised.
  return TargetPosition::Ext;
}

// Validates the inputs used as divisors, computes the sizes as double, checks the canvas, target
// and calibrated print against the limits, and only then narrows to int.
CanvasGeometry canvas_geometry(const InterlaceSettings& settings, int nim, int nsteps, long long max_pixels) {
  detail::require_positive(settings.hppi, "hppi");
  detail::require_positive(settings.vppi, "vppi");
  const double frame_ncells = detail::frame_cells(settings.pictw, settings.lpi);
  detail::require_positive(settings.picth, "picth");
  detail::require_positive(settings.marginh, "marginh", true);
  if (nim < 1) throw std::invalid_argument("A print needs at least one view, not " + std::to_string(nim));
  if (nsteps < 1) throw std::invalid_argument("A target needs at least one step, not " + std::to_string(nsteps));

  // Sizes are checked in floating point first, so that an absurd density is refused with
  // the canvas it would need rather than overflowing.
  const double cpw_exact = std::max(round_half_even(settings.hppi / settings.lpi / nim), 1.0);
  const double fhp = pixels_exact(settings.picth, settings.vppi);
  const double marginhp = pixels_exact(settings.marginh, settings.vppi);
  if (fhp < 1)
    throw SettingError("{picth} " + format_decimal(settings.picth) + " mm is less than one pixel row at " +
                       format_decimal(settings.vppi) + " pixels/inch");
  // Int keeps the frame's own cells, Ec adds one target width in all and Ext adds one on each
  // side. A 157-cell frame with 10 steps gives 157, 167 or 177 cells.
  double canvas_ncells = frame_ncells;
  if (settings.tpos == TargetPosition::Ec) canvas_ncells += nsteps;
  if (settings.tpos == TargetPosition::Ext) canvas_ncells += 2.0 * nsteps;
  // The cell is rebuilt from the rounded column width, so it can differ from hppi / lpi. At 720
  // hppi, 40 lpi and 12 views, 18 / 12 rounds to 2 and the cell is 24 pixels, not 18; calibration
  // removes the difference.
  const double cs_exact = cpw_exact * nim;
  const double width = canvas_ncells * cs_exact;
  const double height = fhp + 2 * marginhp;
  detail::check_canvas("print canvas", width, height, max_pixels);
  // Checked separately because with Int the canvas gains no cells for the target, which can then
  // be the wider of the two.
  detail::check_canvas("alignment target", nsteps * cs_exact, height, max_pixels);
  // The calibration resamples by hppi / (lpi × cs); the print must fit the limit too.
  const double half = std::floor(width / 2);
  // Follows the rounding of calibration_size, which works on one half and doubles it. A 4248-pixel
  // canvas with 24-pixel cells at 720 hppi and 40 lpi shrinks by 0.75: 2124 becomes 1593, so the
  // print is 3186 wide.
  const double print_width = 2 * round_half_even(half * settings.hppi / (settings.lpi * cs_exact));
  detail::check_canvas("calibrated print", print_width, height, max_pixels);

  CanvasGeometry g;
  g.cpw = static_cast<int>(cpw_exact);
  g.cs = static_cast<int>(cs_exact);
  g.frame_ncells = static_cast<int>(mm2pix(settings.pictw, settings.lpi));
  g.fhp = static_cast<int>(mm2pix(settings.picth, settings.vppi));
  g.marginhp = static_cast<int>(mm2pix(settings.marginh, settings.vppi));
  g.canvas_heightp = g.fhp + 2 * g.marginhp;
  g.canvas_ncells = static_cast<int>(canvas_ncells);
  return g;
}

// Fills in the sizes without allocating the canvas, so a geometry can be checked against a
// caller's own pixel limit. The public constructor delegates here before it creates the image.
Interlace Interlace::layout(const InterlaceSettings& user_pars, int nim_in, imaging::Mode mode_in,
                            int nsteps_in, long long max_pixels) {
  const CanvasGeometry g = canvas_geometry(user_pars, nim_in, nsteps_in, max_pixels);
  Interlace inter;
  inter.nim = nim_in;
  inter.cpw = g.cpw;
  inter.cs = g.cs;
  inter.print_den = user_pars.hppi;
  inter.lpic = user_pars.lpi;
  inter.mode = mode_in;
  inter.marginh = user_pars.marginh;
  inter.tpos = user_pars.tpos;
  inter.nsteps = nsteps_in;
  inter.tpatw = nsteps_in * g.cs;
  inter.frame_ncells = g.frame_ncells;
  // Stays 0 until interlace() records the width of the views.
  inter.int_ncells = 0;
  inter.fhp = g.fhp;
  inter.marginhp = g.marginhp;
  inter.canvas_heightp = g.canvas_heightp;
  inter.canvas_ncells = g.canvas_ncells;
  return inter;
}

Interlace::Interlace(const InterlaceSettings& user_pars, int nim_in, imaging::Mode mode_in, int nsteps_in)
    : Interlace(layout(user_pars, nim_in, mode_in, nsteps_in, max_canvas_pixels)) {
  const imaging::Image row = background_row();
  // The pixels may start uninitialised because the loop below overwrites every row. Each worker
  // writes its own rows and only reads the shared source row.
  im = imaging::Image::uninitialized(row.width(), canvas_heightp, mode);
  imaging::parallel_for(0, canvas_heightp, [&](std::ptrdiff_t begin, std::ptrdiff_t end) {
    for (std::ptrdiff_t y = begin; y < end; ++y) std::memcpy(im.row(static_cast<int>(y)), row.row(0), row.stride());
  }, 64);
}

imaging::Image Interlace::background_row() const {
  // The background views are uniform, so every canvas row is the same: interlace them one
  // row high, instead of holding nim full-height views.
  const Seqp background =
      seqp(mode, nim == 2 ? SeqpGeometry::Edge : SeqpGeometry::Center, nim, canvas_ncells, 1);
  // The qualification is needed because the member function interlace hides the free one. The row
  // comes out canvas_ncells x cs pixels wide.
  return lenticular::interlace(background.im, cpw);
}

TargetGrid Interlace::target_grid() const { return {mode, cpw, cs, marginhp, canvas_heightp}; }

ViewPlacement Interlace::view_placement(int view_width, int view_height) const {
  const int cell = whole_cs();
  // One view column fills one cell, so centring is done in whole cells to keep views in phase with
  // the grid. With 24-pixel cells and a 157-cell frame, a 150-column view starts 3 cells in, at
  // 72; a 160-column view starts at -48 and is clipped when interlaced.
  const long long frame_offset = floor_div(frame_ncells - view_width, 2) * cell;
  long long margin_offset = 0;
  if (tpos == TargetPosition::Ext) margin_offset = tpatw;
  // Ec puts half of the added cells, rounded down, before the frame, whereas Ext puts a whole
  // target there. With 10 steps of 24 pixels the shifts are 120 and 240.
  if (tpos == TargetPosition::Ec) margin_offset = floor_div(nsteps, 2) * cell;
  const long long ver_offset = marginhp + round_to_int((fhp - view_height) / 2.0);
  return {static_cast<int>(margin_offset + frame_offset), static_cast<int>(ver_offset)};
}

int Interlace::whole_cs() const {
  // Calibration scales cs to a value that need not be whole, so positions on the cell grid exist
  // only before it. Targets and views must therefore be placed first.
  if (m_calibrated) throw std::logic_error("The print has been calibrated already");
  return static_cast<int>(cs);
}

void Interlace::paste_targets(int nsteps_in, double a, double d) {
  const int cell = whole_cs();
  const Target t = target(*this, nsteps_in, a, d);
  // This is also the left edge of the right-hand target: a 240-pixel target on a 4248-pixel canvas
  // leaves 4008.
  const int free_width = im.width() - t.image.width();
  imaging::paste(im, t.image, 0, 0);
  imaging::paste(im, t.image, free_width, 0);
  // The middle target moves left to the nearest cell boundary.
  const int middle = static_cast<int>(truncate_to_int(free_width / 2.0 / cell)) * cell;
  // With 24-pixel cells, 4008 / 2 / 24 is 83.5, cut to 83, so the target starts at 1992 instead of
  // 2004. Pasted last, it covers the outer targets wherever they overlap.
  imaging::paste(im, t.image, middle, 0);
}

void Interlace::interlace(const imaging::Sequence& views) {
  // Has to precede front(), which is undefined on an empty sequence.
  if (views.empty()) throw imaging::ImageError("No views to interlace");
  int_ncells = views.front().width();
  const ViewPlacement at = view_placement(views.front().width(), views.front().height());
  // Overwrites only the area the views cover; the rest of the canvas keeps its background or
  // targets.
  lenticular::interlace(im, views, cpw, at.hor, at.ver);
}

void Interlace::calibrate(double lpic_in, double print_den_in) {
  // The canvas density is lenses per inch times pixels per cell: 40 x 24 is 960, resampled to 720.
  // If this throws, no member has changed yet.
  Calibrated calibrated = calim_centered(im, lpic_in * cs, print_den_in);
  im = std::move(calibrated.image);
  cs *= calibrated.factor;
  // Recomputed from the new cs because calibration rounds to whole pixels. Asking for 40.1 lpi on
  // a 4248-pixel canvas with 24-pixel cells at 720 gives about 40.1007.
  lpic = print_den_in / cs;
  m_calibrated = true;
}

}  // namespace lenticular
