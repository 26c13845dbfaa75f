// SPDX-License-Identifier: GPL-3.0-or-later
// The pitch pattern's annotation and frame: division lines across the warped grating, the
// ruler with its ticks, the label columns, the centre column, the header line, and then the
// margins with the cell background and the three alignment targets. Units and rules as in
// pitch_pattern.h.
#pragma once

#include <string>

#include "imaging/image.h"
#include "lenticular/calibration/pitch_pattern.h"

namespace lenticular {

/// The annotated pattern: the composed image, the engine's cell size and the cells across
/// the image (int(width / cs)).
struct AnnotatedPattern {
  imaging::Image im;
  int cs = 0;
  int ncells = 0;
};

/// The header text: " dd/mm/yyyy, printing density: 600.0ppi, comment", or without a
/// comment " dd/mm/yyyy, printing density: 600.0".
std::string pitch_header_text(const std::string& date, double printden, const std::string& comment);

/// Division line: npw × 4, black, with white dashes int(p / 2) long every p pixels from
/// column 0 (p = mm2pix(20, gamma)).
imaging::Image division_line(int npw, int p);

/// Annotates the warped grating (npw × nph) and assembles it with its rulers, label
/// columns and header: centre mode label column, mirrored ruler, pattern, ruler, label
/// column; edge mode pattern, ruler, label column. The grating is taken over and drawn on
/// in place, so a large pattern is not held twice.
AnnotatedPattern annotate_pitch_pattern(imaging::Image warped, const PitchPatternLayout& layout,
                                        const PitchPatternSettings& settings);

/// The annotated image on its background of cells (nw white, cs − 2 nw black, nw white with
/// nw = R(cs / 4)), marginhp above and below, nsteps cells of margin on each side, with a
/// target at each edge and one in the middle. Adds 2 × nsteps to apat.ncells and releases
/// apat.im once it is pasted.
imaging::Image add_pitch_margins(AnnotatedPattern& apat, const PitchPatternLayout& layout);

}  // namespace lenticular
