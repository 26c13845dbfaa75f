// SPDX-License-Identifier: GPL-3.0-or-later
#include "lenticular/help_text.h"
#include "tools/display/make_gif.h"

namespace tools {

// Returns the help of the GIF tool as a banner followed by a raw string, whose line breaks and
// column spaces reach the notation exactly as typed.
std::string gif_help() {
  // The figures in the text depend on each other: 24 views forward and 22 back, the end views not
  // repeated, make 46 frames, and 46 times 20 ms is 0.92 s. Changing the frame order or the
  // shortest frame time means changing them together.
  return lenticular::help_banner("Make gif") + R"txt(--- Make gif
%Make gif plays the sequence forward and back, without repeating the end views, as an animated GIF of the picture's
shape. "Save" writes the animation; "Quit" closes it without a file.
%_
%Parameter                      Units        Default   Minimum   Type
%GIF width                      pixels       400       1         integer
%Animation period               seconds      1         0.1       float
%_
%- GIF width: the width of the frames, at most the views' width; the height follows the picture's shape and its pixel
aspect ratio.
%- Animation period: the time of one cycle, forth and back. Every frame shows for the period divided by the number of
frames, rounded to hundredths of a second, the unit a GIF file keeps. A frame never shows for less than 20 ms (two
hundredths), because many viewers show shorter frames for 100 ms: a period shorter than 20 ms times the number of
frames plays slower than asked (a sequence of 24 views makes 46 frames, so at least 0.92 s a cycle).
%- Number of loops: "One" plays the animation once; "Infinite" repeats it.)txt";
}

}  // namespace tools
