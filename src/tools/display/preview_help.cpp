// SPDX-License-Identifier: GPL-3.0-or-later
#include "lenticular/help_text.h"
#include "tools/display/preview.h"

namespace tools {

// Builds the help as one string, the banner followed by a raw literal, whose line breaks and
// column spaces are part of the text. Lines opening with % start a paragraph or table row, lines
// without it continue the one above, and %_ stands alone between blocks. The minimums are typed in
// by hand (10 mm / 25.4 = 0.39 inch), not read from the form table, so a changed limit must be
// changed here too.
std::string preview_help() {
  return lenticular::help_banner("Preview") + R"txt(--- Preview
%Preview shows on the screen, at true physical size, how a part of the picture will look through the lens. Every view is
reduced to one pixel column per lens, the horizontal resolution the lens allows, and the chosen part is then enlarged so
that one lens column is exactly as wide on the monitor as a lens on the print.
%_
%Parameter                              Units        Minimum
%Picture width, Picture height          mm or inch   10 mm (0.39 inch)
%Lens lpi value                         1/inch       1 (5 once a picture is defined)
%_
%- Picture width and height: the size of the print. The picture is defined from these values and fitted to the views
(see Define picture); nothing else changes.
%- Lens lpi value: the number of lenses per inch of the lenticular sheet.
%- Fitting: how the picture size follows the shape of the views.
%_
%The left panel shows the current view. Click on it to choose the part to look at: a green rectangle marks it, and the
right panel shows it at 1:1 scale. The slider steps through the views, so you see the part change as it will when the
print is turned under the lens. "Done" closes the preview.
%_
%The true size depends on the monitor's physical size as the system reports it. Nothing is saved, and the active
sequence and the workflow stay as they are.)txt";
}

}  // namespace tools
