// SPDX-License-Identifier: GPL-3.0-or-later
#include "lenticular/help_text.h"
#include "tools/imageedit/resize_seq.h"

namespace tools {

// Returns one help text for two places in resize_seq(): the "Help" button of the pixel-aspect
// window and the help of the form that follows, so it has to explain both the options and the
// settings. The width rule it gives is in millimetres: a 254 mm picture at 50 lpi has 254 × 50 /
// 25.4 = 500 lenses, and an lpi factor of 2 makes each view 1000 pixels wide. The radio buttons
// take their labels from pixel_aspect_option_label(), so a renamed option must be changed here by
// hand. The × sign is not ASCII, which makes the string depend on the file's encoding.
std::string resize_help() {
  return lenticular::help_banner("Resize") + R"txt(--- Resize
%Resize gives every view of the active sequence a pixel size derived from the picture. The lens limits the horizontal
resolution: under each lens a print shows one column of each view, so a view needs only a few pixels per lens across
the picture. The horizontal size is therefore a chosen multiple, the lpi factor, of the number of lenses across the
picture (picture width × lpi / 25.4). The vertical size follows one of three options.
%_
%--- Pixel aspect ratio option
%- Keep original: the views keep their shape in pixels and their pixel aspect ratio (PAR).
%- Make square: the height is chosen so that the pixels are square; PAR becomes 1.
%- Free change: the height follows the vertical density you enter for the picture height; PAR becomes whatever the new
pixel shape is, rounded to three decimals.
%_
%--- Settings
%Parameter                    Units          Minimum
%Picture width                mm or inch     10 mm (0.39 inch)
%Picture height               mm or inch     10 mm (0.39 inch)
%Lens lpi value               1/inch         1 (5 once a picture is defined)
%lpi factor                   -              1
%Vertical dpi (Free change)   pixels/inch    1
%_
%- lpi factor: "Existing value" right of the entry is the number of view pixels per lens now. A factor of 2 keeps two
pixels per lens, which is plenty for most lenses; a factor above the existing value enlarges the views. When the views
have less than one pixel per lens, the tool says so and proposes 1.
%- Vertical dpi: "Existing value" is the present vertical density of the views over the picture height.
%- Fitting: how the picture size follows the shape of the views (see Define picture).
%_
%The picture is defined again from the form. The resized views replace the active sequence; the workflow panel shows
"Resize" and the new PAR, and "Undo" takes it back. Views are resampled with the "Resize interpolation" preference.)txt";
}

}  // namespace tools
