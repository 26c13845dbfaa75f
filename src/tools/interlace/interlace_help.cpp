// SPDX-License-Identifier: GPL-3.0-or-later
#include "lenticular/help_text.h"
#include "tools/interlace/korvane.h"

namespace tools {

// Returns the help text that ask_settings() attaches to the print form; a run with pre-filled
// settings skips the form and never asks for it. The text describes behaviour that korvane()
// carries out, such as refusing a print that does not fit the sheet and asking for the file first
// when crop marks are on, so changes there need to be reflected here. For the lens cell it
// describes, 720 pixels per inch at a measured pitch of 50 gives 720 / 50 = 14.4 pixels, a
// fraction that resampling has to meet. The parameter table is aligned with spaces inside the
// literal.
std::string interlace_help() {
  return lenticular::help_banner("Interlace") + R"txt(--- Interlace
%Interlace makes the print: every view is reduced to one pixel column per lens, the columns of all views are laid side
by side under each lens, alignment targets are added in the margins, and the whole print is resampled so that every lens
cell spans exactly the printing density divided by the measured pitch.
%_
%Parameter                              Units        Minimum
%Horizontal printing density            pixels/inch  100
%Measured pitch                         1/inch       1 (5 once a picture is defined)
%Picture width, Picture height          mm or inch   10 mm (0.39 inch)
%Margin height                          mm or inch   0
%_
%- Horizontal printing density: the density at which the printer places pixels across the lenses (for example 720).
The vertical density follows from the height of the views and the picture height.
%- Measured pitch: the lens pitch measured with Lens > "Calibrate" on this printer, not the nominal lpi of the sheet.
%- Margin height: the height of the top and bottom margins that carry the alignment targets.
%- Sequence direction: "Left to right" when the first view was taken leftmost; the views are then reversed so that the
print shows them the right way round through the lens.
%- Alignment pattern position: "External" adds the targets outside the picture, "Internal" inside it, "Edge-centered"
centres them on its edges.
%- Fitting: how the picture size follows the shape of the views (see Define picture).
%_
%Layout, for the print shop:
%- Lens orientation: "Vertical (3D)" as above, or "Horizontal (flip, animation)": the lenses run left to right, each holds
one row of every view, and both eyes see the same view. The horizontal printing density is then the printer's density
across the lenses, the vertical density of the file; the targets and margins come out at the left and right.
%- Bleed: the views cover the picture and this much more on every side; the picture is the trim box.
%- Copies across, Copies down, Gutter between copies: copies of the print on one sheet, on one lens grid (the gutter is
rounded up to whole lenses across them).
%- Sheet width, Sheet height: the printer's paper (0: none). A print that does not fit is refused, saying how many copies
would fit.
%- Crop marks and slug: a white border of 10 mm with crop marks on the trim boxes and a line naming the file, pitch,
densities, views, direction, orientation and date. The file is then asked first and the print written into it.
%_
%The print is shown at its two printing densities with its trim boxes. "Save interlace" writes it (PNG, TIFF or JPEG) with
both densities and its lens grid in the file, so it prints at the right size.)txt";
}

}  // namespace tools
