// SPDX-License-Identifier: GPL-3.0-or-later
#include "lenticular/help_text.h"
#include "tools/imageedit/correct_keystone.h"

namespace tools {

// Reaches the user through the form's help_text, set in correct_keystone before the form runs. The
// limits in the table are those of the correction, not of the form's fields: the form admits an
// amplitude up to 180 and a film size of 0, and the check run on submit refuses them and keeps the
// form open.
std::string correct_keystone_help() {
  // By the even spread described here, an amplitude of 30 with 5 views puts them at -30, -15, 0,
  // 15 and 30 degrees. The multiplication sign in the film size is not ASCII, so the file must
  // stay UTF-8. The step name quoted near the end must match the one correct_keystone records.
  return lenticular::help_banner("Correct keystone") + R"txt(--- Correct keystone
%A sequence photographed or rendered from an arc (the camera moving on a circle around the centre of the scene, always
aimed at it) shows keystone distortion: the plane through the centre of the scene, square to the middle camera's axis,
appears in every other view as a trapezoid, taller on the side nearer the camera. Printed behind a lens, the views then
do not line up at the edges of the picture.
%_
%The tool computes that trapezoid for every view from the camera's field of view and the view's angle on the arc, warps
the view so that the trapezoid fills the frame again, and cuts all views to the rectangle that holds image data in every
one of them. That plane becomes the picture plane of the corrected sequence.
%_
%Parameter                             Units     Minimum   Maximum
%Camera focal length                   mm        0.1       -
%Rendering angle amplitude             degrees   0         below 90
%Film width                            mm        above 0   -
%Film height                           mm        above 0   -
%_
%- Rendering angle amplitude: half the angle between the first and the last shooting point; the views are taken as evenly
spread from minus to plus this angle.
%- Film width and height: the size of the camera's film or sensor (36 × 24 mm for full frame), always in millimetres;
with the focal length they give the field of view.
%- Fitting: which film dimension the field of view is computed from; the other follows from the shape of the views.
%- Sequence direction: "Left to right" when the first view was taken leftmost.
%_
%The views are squared first when their pixels are not square, and brought back to their pixel aspect ratio at the end.
The corrected views replace the active sequence; the workflow panel shows "Keystone corrected", and "Undo" takes it
back.)txt";
}

}  // namespace tools
