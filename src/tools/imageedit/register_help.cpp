// SPDX-License-Identifier: GPL-3.0-or-later
#include "lenticular/help_text.h"
#include "tools/imageedit/mcoor.h"
#include "tools/imageedit/register.h"

namespace tools {

// Builds the two help texts for aligning a sequence: one explains the whole run and its results
// folder, the other the marking of points in a single image. Each function joins the banner from
// help_banner() to a raw string literal and returns the result, without reading or changing any
// state. Line breaks, spaces and the % marks at line starts are part of the literals, so
// re-wrapping or indenting a line changes the text the caller gets.
std::string register_help() {
  return lenticular::help_banner("Register") + R"txt(--- Register
%Register aligns the photographs of a sequence to a reference image. In every image you mark the same four registration
points: tl, tr, bl and br (top left, top right, bottom left, bottom right). They must lie in one plane of the scene, near
the corners of the images, and no three of them on one line. Each view is then warped so that its four points land on
their places in the reference image; the registered sequence has its picture plane through the registration points.
%_
%Register works on the sequence as it was imported, not on the edited active sequence, and the registered views become
the active sequence.
%_
%--- The results folder
%"Choose folder to save data" asks for a folder for the results and for the reference image. The folder cannot be the
folder of the sequence itself (the registered views would replace the originals) and must be writable. The reference
measurement is stored there at once (ref.txt), and every registered view under the file name of its original as soon
as it is measured, so no work is lost when you stop.
%_
%- Running Register again on the same folder, answer "Yes" to "Use existing reference data?" to skip the reference
measurement, and "No" to "Remeasure existing images?" to measure only the views still missing.
%- When the reference image is one of the files of the sequence, that view is stored unchanged and not measured.
%- "Abort" on the reference ends the tool; "Abort" on a view leaves that view out of the registered sequence.)txt";
}

// Covers one image at a time, where register_help() covers the whole run. Both texts state that no
// three points may lie on one line, because four point pairs fix a projective warp only under that
// condition; a change to the rule has to be made in both. The literal ends only at the closing
// parenthesis followed by txt and a quote, so button names in quotes and bracketed remarks need no
// escaping.
std::string register_measure_help() {
  return lenticular::help_banner("Register: measuring") + R"txt(--- Measuring the registration points
%The image is shown on the left (the overview) and, after a click on it, magnified 50 times around the place clicked on
the right.
%_
%- Click on the overview near a registration point. The point nearest to the click is selected (while measuring the
reference image, the nearest corner of the image; afterwards, the nearest point of the reference, shown as a black
cross) and placed at the click, roughly.
%- Click on the magnified view to place the selected point exactly. You may select another point with its radio button
first. A point can be placed again as often as you like; the last click counts.
%- Measured points show as green crosses, and their positions in image pixels in the x and y boxes.
%- "Save and continue" is enabled once all four points are placed. The four points must not have three on one line.
%- "Abort" leaves this image out (on the reference image, it ends the tool).)txt";
}

}  // namespace tools
