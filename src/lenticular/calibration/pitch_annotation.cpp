// SPDX-License-Identifier: GPL-3.0-or-later
#include "lenticular/calibration/pitch_annotation.h"

#include <algorithm>
#include <cstring>

#include "imaging/ops/ops.h"
#include "imaging/resample/resample.h"
#include "imaging/text/text.h"
#include "lenticular/numbers.h"
#include "lenticular/units.h"

namespace lenticular {

namespace {

// Draws the scale around the warped grating and then frames the result for alignment.
// annotate_pitch_pattern paints division lines into the grating, builds ruler and label columns
// from the same scale marks, and pastes them side by side under a header. add_pitch_margins takes
// that image, lays it over a striped background with targets, and widens the cell count to match.
// Later pastes cover earlier ones, so the drawing order decides what stays visible.
int to_int(long long v) { return static_cast<int>(v); }

// An image of `rows` copies of a one-row image.
imaging::Image repeat_rows(const imaging::Image& row, int rows) {
  imaging::Image out(row.width(), rows, row.mode());
  // Copies a whole stride, which relies on images of equal width and mode having equal strides.
  for (int y = 0; y < rows; ++y) std::memcpy(out.row(y), row.row(0), row.stride());
  return out;
}

// A label as drawn: a white image as large as the text's box right and bottom edges, the
// text black at its origin.
imaging::Image label_image(const imaging::Font& font, const std::string& text) {
  const imaging::Box box = imaging::text_size(font, text);
  // At least one pixel each way, so a text with an empty box still gives an image that can be
  // resized.
  imaging::Image label(std::max(box.right, 1), std::max(box.bottom, 1), imaging::Mode::L, imaging::white);
  imaging::draw_text(label, 0, 0, text, font, imaging::black);
  return label;
}

// One cell of the alignment target: drawn nsteps times wider with its bar, then reduced.
imaging::Image target_cell(int i, int nsteps, int cs) {
  const int wide = nsteps * cs;
  imaging::Image cell(wide, 1, imaging::Mode::L, imaging::white);
  // The bar is 2 × nsteps wide around i × cs, which reduces to two pixels around i × cs / nsteps.
  // With cs 18 and nsteps 10, cell 3 has its bar at 44 to 64 of 180, so 4.4 to 6.4 after the
  // reduction. The first and last cells keep one pixel at their outer edge, since a centred bar
  // would spill over.
  const int left = i == 0 ? 0 : i == nsteps - 1 ? wide - nsteps : i * cs - nsteps;
  const int right = i == 0 ? nsteps : i == nsteps - 1 ? wide : i * cs + nsteps;
  imaging::fill_box(cell, {left, 0, right, 1}, imaging::black);
  return imaging::resize(cell, cs, 1, imaging::Filter::Bicubic);
}

}  // namespace

std::string pitch_header_text(const std::string& date, double printden, const std::string& comment) {
  const std::string text = " " + date + ", printing density: " + format_decimal(printden);
  return comment.empty() ? text : text + "ppi, " + comment;
}

imaging::Image division_line(int npw, int p) {
  imaging::Image line(npw, 4, imaging::Mode::L, imaging::black);
  // Without p > 0 a zero period would loop forever; the line then stays black. The last dash may
  // cross the right edge (npw 100, p 30: 90 to 105), so fill_box has to clip.
  for (int x = 0; p > 0 && x <= npw; x += p) imaging::fill_box(line, {x, 0, x + p / 2, 4}, imaging::white);
  return line;
}

AnnotatedPattern annotate_pitch_pattern(imaging::Image pattern, const PitchPatternLayout& l,
                                        const PitchPatternSettings& s) {
  const int npw = l.npw, nph = l.nph, cell = l.cell_size;
  const ScaleMarks marks = scale_marks(l.scale, nph, npw, l.shift, l.lpic);

  const imaging::Image line = division_line(npw, l.dash_period);
  for (const DivisionMark& d : marks.divisions) imaging::paste(pattern, line, 0, d.row);

  // Ticks on the ruler; the division's own tick is longer and twice as thick.
  imaging::Image ruler(l.ruler_width, nph, imaging::Mode::L, imaging::white);
  // Ticks start at the ruler's left edge, the side that touches the pattern; the left-hand ruler
  // of centre mode is therefore mirrored.
  const imaging::Image minor_tick(l.minor_tick, 4, imaging::Mode::L, imaging::black);
  const imaging::Image division_tick(l.division_tick, 8, imaging::Mode::L, imaging::black);
  for (const TickMark& t : marks.ticks)
    imaging::paste(ruler, t.division ? division_tick : minor_tick, 0, t.row);

  // Labels, squeezed vertically by printden / gamma so the calibration restores them.
  const imaging::Font font("Arial", l.label_font_size);
  int widest = 0;
  for (const DivisionMark& d : marks.divisions)
    widest = std::max(widest, imaging::text_size(font, d.label).right);
  // Whole cells, with more than one and at most two cells of space after the widest label: 47
  // pixels with cell 10 give 60.
  imaging::Image labels(widest - widest % cell + 2 * cell, nph, imaging::Mode::L, imaging::white);
  for (const DivisionMark& d : marks.divisions) {
    const imaging::Image label = label_image(font, d.label);
    // At printden 600 and gamma 610 a label 50 pixels high becomes 49.
    const int height = to_int(truncate_to_int(label.height() * l.printden / l.gamma));
    // Drops labels that would be cut at the top or bottom, judged by their unsqueezed height, and
    // those squeezed to nothing, which could not be resized.
    if (height < 1 || !(d.row > label.height() / 2.0 && d.row + label.height() / 2.0 < nph)) continue;
    const imaging::Image squeezed = imaging::resize(label, label.width(), height, imaging::Filter::Bicubic);
    imaging::paste(labels, squeezed, 0, d.row - to_int(round_to_int(height / 2.0)));
  }

  // In the bright centre mode a white column marks the middle of the pattern.
  if (s.mode == PitchMode::center && s.theme == PitchTheme::bright) {
    const int width = cell + ((npw - cell) % 2 != 0 ? 1 : 0);
    const int left = to_int(truncate_to_int(npw / 2.0 - cell));
    // Painted after the division lines, so their dashes do not show through the column.
    imaging::fill_box(pattern, {left, 0, left + width, nph}, imaging::white);
  }

  const int side = ruler.width() + labels.width();
  // Centre mode has a ruler and labels on both sides. With labels 60, ruler 150 and npw 1000, side
  // is 210 and total 1420; the pattern starts at 210, the right ruler at 1210 and its labels at
  // 1360.
  const int total = s.mode == PitchMode::center ? npw + 2 * side : npw + side;
  AnnotatedPattern apat;
  apat.im = imaging::Image(total, nph + l.headerhp, imaging::Mode::L, imaging::white);
  apat.cs = l.cs;
  // Integer division: a partial cell at the right edge is not counted.
  apat.ncells = total / l.cs;

  imaging::Image header(total, l.headerhp, imaging::Mode::L, imaging::white);
  const imaging::Font header_font("Arial", l.header_font_size);
  imaging::draw_text(header, 0, 0,
                     pitch_header_text(s.date.empty() ? today_text() : s.date, l.printden, s.comment),
                     header_font, imaging::black);
  imaging::paste(apat.im, header, 0, 0);
  const int y = l.headerhp;
  if (s.mode == PitchMode::center) {
    imaging::paste(apat.im, labels, 0, y);
    imaging::paste(apat.im, imaging::mirror_left_right(ruler), labels.width(), y);
    imaging::paste(apat.im, pattern, side, y);
    imaging::paste(apat.im, ruler, side + npw, y);
    imaging::paste(apat.im, labels, side + npw + ruler.width(), y);
  } else {
    imaging::paste(apat.im, pattern, 0, y);
    imaging::paste(apat.im, ruler, npw, y);
    imaging::paste(apat.im, labels, npw + ruler.width(), y);
  }
  return apat;
}

imaging::Image add_pitch_margins(AnnotatedPattern& apat, const PitchPatternLayout& l) {
  const int cs = apat.cs, ns = l.nsteps;
  // The side margins are ns cells wide, exactly the width of a target, so the outer targets fill
  // them.
  const int width = (apat.ncells + 2 * ns) * cs;
  const int height = apat.im.height() + 2 * l.marginhp;

  // Background: every cell white, black, white (cs 18: 4, 10, 4).
  const int nw = l.background_white;
  imaging::Image row(width, 1, imaging::Mode::L, imaging::white);
  for (int x = 0; x < width; x += cs) imaging::fill_box(row, {x + nw, 0, x + cs - nw, 1}, imaging::black);
  imaging::Image framed = repeat_rows(row, height);

  // Target: a hairline moving one step per cell, with centre marks at top and bottom.
  const int target_width = ns * cs;
  imaging::Image target_row(target_width, 1, imaging::Mode::L, imaging::white);
  for (int i = 0; i < ns; ++i) imaging::paste(target_row, target_cell(i, ns, cs), i * cs, 0);
  imaging::Image target = repeat_rows(target_row, height);
  // One pixel wider when the parities differ, so that the mark sits exactly in the middle: target
  // 180 and cs 9 give width 10, from 85 to 95.
  const int mark_width = cs + ((target_width - cs) % 2 != 0 ? 1 : 0);
  const int mark_left = (target_width - mark_width) / 2;
  imaging::fill_box(target, {mark_left, 0, mark_left + mark_width, l.cmh}, imaging::black);
  imaging::fill_box(target, {mark_left, height - l.cmh, mark_left + mark_width, height}, imaging::black);

  int middle = (width - target_width) / 2;
  // Moved left to a cell boundary to keep the target in step with the background: width 990,
  // target 180 and cs 18 give 405, then 396.
  middle -= middle % cs;
  imaging::paste(framed, target, 0, 0);
  imaging::paste(framed, target, width - target_width, 0);
  imaging::paste(framed, target, middle, 0);
  // Pasted last, over the middle target, which stays visible only in the margins above and below.
  imaging::paste(framed, apat.im, ns * cs, l.marginhp);
  apat.im = imaging::Image();
  apat.ncells += 2 * ns;
  return framed;
}

}  // namespace lenticular
