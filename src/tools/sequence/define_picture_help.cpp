// SPDX-License-Identifier: GPL-3.0-or-later
#include "lenticular/help_text.h"
#include "tools/sequence/define_picture.h"

namespace tools {

// Built by define_picture and stored in the form's table before the form opens. The three fittings
// differ as follows for square views and an entered size of 200 x 100 mm: fit to width gives 200 x
// 200, fit to height gives 100 x 100, and fit to frame also gives 100 x 100, since the width is
// the side too long. The limits in the table are text only and must be kept equal to the form's.
std::string define_picture_help() {
  return lenticular::help_banner("Define picture") + R"txt(--- Define picture
%The picture is the print that the sequence will become: its width and height, the lens density and the rule by which
its size follows the shape of the views. Every tool that needs the picture (Interlace, Preview, Compact, Depth analysis,
Resize) starts from it, and its forms are filled with it.
%_
%Parameter                  Units          Minimum
%Picture width              mm or inch     10 mm (0.39 inch)
%Picture height             mm or inch     10 mm (0.39 inch)
%Lens lpi value             1/inch         1 (5 once a picture is defined)
%_
%--- Fitting
%The views have a shape (their pixel width over height, times their pixel aspect ratio). The picture follows it:
%- Fit to width: the width stays as entered; the height follows the views.
%- Fit to height: the height stays as entered; the width follows the views.
%- Fit to frame: the size entered is a frame; the side that is too long for the views is shortened, so the picture never
exceeds the frame.
%_
%The fitted size is rounded to hundredths of a millimetre and shown in the picture summary above the workflow list. It is
fitted again whenever a tool changes the shape of the views.)txt";
}

}  // namespace tools
