// SPDX-License-Identifier: GPL-3.0-or-later
#include "lenticular/help_text.h"
#include "tools/imageedit/crop.h"

namespace tools {

// The crop panel's "Help" button builds this text at each click. It describes mouse behaviour that
// Rectangle implements, such as the 10 pixel edge margin, so a change there must be repeated here.
std::string crop_help() {
  // The refusal of an empty rectangle matches crop's handler, which shows the error, calls refuse
  // and keeps waiting.
  return lenticular::help_banner("Crop") + R"txt(--- Crop
%Crop cuts every view of the active sequence to one rectangle. Draw the rectangle over the image with the left mouse
button; the label in the top-left corner shows its aspect ratio (width over height, as drawn on screen).
%_
%- Move the slider to check the rectangle against every view; the rectangle stays where it is.
%- After the first drawing the rectangle can only be changed: press within 10 pixels of an edge and drag to move that
edge, or press inside (further than 10 pixels from every edge) and drag to move the whole rectangle. Near a corner the
left or right edge is taken.
%- Double click, or press Return, to crop. A rectangle without width or height cannot be used: draw it again.
%- Parts of the rectangle outside the image come out black.
%- "Cancel" leaves the sequence as it was.
%_
%The cropped views replace the active sequence; "Undo" in the workflow panel brings the previous views back.)txt";
}

}  // namespace tools
