// SPDX-License-Identifier: GPL-3.0-or-later
#include "lenticular/help_text.h"
#include "tools/interlace/korvane.h"

namespace tools {

std::string interlace_help() {
  return lenticular::help_banner("Interlace") + R"txt(--- Interlace
%Interlace makes the print: every view is reduced to one pixel column per lens, the columns of all views are laid side
by side under each lens, alignment targets are added in the margins, and the whole print is resampled so that every lens
cell spans exactly the printing density divided by the measured pitch.
%_
%Parameter                              Units        Minimum
%Horizontal printing density            pixels/inch  100
%Measured pitch                         1/inch       1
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
%The print is shown at its two printing densities. "Save interlace" writes it (PNG, TIFF or JPEG) with both densities in
the file, so it prints at the right size.)txt";
}

}  // namespace tools
