// SPDX-License-Identifier: GPL-3.0-or-later
#include "lenticular/help_text.h"
#include "tools/imageedit/deghost.h"

namespace tools {

// Builds the panel's help in one expression: the banner for the title, then a raw string literal
// appended to it. Everything between the delimiters reaches the result as typed, including line
// breaks, column spacing and the % marks, so re-indenting the literal changes the text. The slider
// ranges and start positions are typed in by hand, not taken from the panel, so a change to the
// panel's sliders has to be repeated in the table here.
std::string deghost_help() {
  return lenticular::help_banner("de-Ghost") + R"txt(--- de-Ghost
%Behind a lenticular lens every view leaks a little into its neighbours: the viewer of one view also sees a fraction g of
the views on either side, as a faint double image (ghosting). The first and the last view count as neighbours, since the
views repeat under the lens. De-ghosting prepares the views so that, after this leakage, the viewer sees them as they
were meant to look.
%_
%The coefficient g is the preference "de-Ghosting coefficient g" (File > "Edit preferences"); find it for your lens and
printer with Tests > "de-Ghost pattern".
%_
%--- The panel
%The correction needs room below black and above white, so the views are first compressed between a black level and a
white level. The preview shows an estimate of what the viewer will see of the chosen image after printing: clipped
values show up there as artefacts (a remaining ghost, flat patches). Raise the black level or lower the white level until
they are gone, keeping as much of the range as you can.
%_
%Slider                    Range       Start
%Black level adjustment    0 - 100     0
%White level adjustment    100 - 250   250
%Image                     1 - n       1
%_
%"Set" corrects every full-size image with these levels (the corrected images, not the estimate, become the active
sequence); the workflow panel then shows "de-Ghosted", and "Undo" takes it back. "Cancel" leaves the sequence as it was.)txt";
}

}  // namespace tools
