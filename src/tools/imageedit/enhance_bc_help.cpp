// SPDX-License-Identifier: GPL-3.0-or-later
#include "lenticular/help_text.h"
#include "tools/imageedit/enhance_bc.h"

namespace tools {

// Returns the banner for the title followed by a fixed raw string, whose line breaks and spacing
// are part of the text. The table repeats by hand the 0 to 200 range and start of 100 that
// enhance_bc gives its two sliders, so both places must change together. By the stated rule,
// contrast 50 with a mean of 120 takes a value of 200 to 160.
std::string enhance_bc_help() {
  return lenticular::help_banner("Adjust brightness/contrast") + R"txt(--- Adjust brightness/contrast
%The tool changes the brightness and the contrast of all images of the active sequence at once, by the same factors, so
the views stay alike.
%_
%Slider                   Range     Start   Effect
%Brightness adjustment    0 - 200   100     every colour value is multiplied by position / 100
%Contrast adjustment      0 - 200   100     every colour value moves away from (above 100) or toward (below 100) the
image's mean grey level by position / 100
%Image                    1 - n     1       the image shown in the preview
%_
%- Brightness is applied first, then contrast, around the mean grey level of the brightened image. Values are limited to
the range from black to white; an alpha band is not changed.
%- Brightness 0 gives black; contrast 0 gives a uniform grey at the image's mean; 100 and 100 leave the images as they
are.
%- The preview shows a reduced copy of the chosen image with the current factors. Move the image slider to check other
images.
%_
%"Set" applies the factors to every full-size image; the workflow panel then shows "Enhanced", and "Undo" takes it back.
"Cancel" leaves the sequence as it was.)txt";
}

}  // namespace tools
