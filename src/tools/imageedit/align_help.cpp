// SPDX-License-Identifier: GPL-3.0-or-later
#include "lenticular/help_text.h"
#include "tools/imageedit/align_automatically.h"

namespace tools {

// Builds the text afresh on each call and returns it by value. align_automatically puts it in the
// form's help_text, and the region panel's "Help" button shows the same text, so it has to make
// sense at both stages. It quotes the button labels "Whole view", "Done" and "Cancel" and the step
// name "Aligned" literally; renaming one in align_automatically.cpp means changing it here too.
std::string align_help() {
  // The raw string keeps quotes, parentheses and line breaks as typed and ends only at a
  // parenthesis followed by txt and a quote, so the text must not contain that sequence. Marks
  // stand at the very start of a line, and a wrapped line carries none; indenting the text to
  // match the code would put spaces into the string.
  return lenticular::help_banner("Align automatically") + R"txt(--- Align automatically
%A sequence shot hand-held, or on a slider that drifts, has every view shifted, turned and scaled a little against the
others. The vertical part of that drift spoils the 3D effect; the horizontal part moves the picture plane. This tool
finds the drift of every view against the main view and takes it out, to a small fraction of a pixel, without clicking
points.
%_
%- Main view: the view the others are brought onto; by default the middle one, which is the view Choose main image puts
at the centre.
%- Model: what the drift may be. Translation: a shift only. Rigid: a shift and a turn. Similarity: a shift, a turn and a
change of scale (the usual choice for a hand-held camera). Projective: the picture plane seen from a slightly different
place (a camera that also tilts).
%_
%After "Submit" the main view is shown. Draw a rectangle round the part of the scene that should lie in the picture
plane, as with Crop, then double click or press Return. Only that region is matched: it ends with no parallax in any
view, vertically and horizontally, while everything in front of it or behind it keeps its own parallax, so the tool also
does the job of Focus. Parallax and things that move inside the region are weighed down rather than followed. For a
flip or an animation, where the whole picture should stand still, press "Whole view" instead.
%_
%The views are warped with the "Warp interpolation" preference and cut to the rectangle that all of them cover; the
pixel aspect ratio stays. The workflow panel shows "Aligned", and "Undo" takes it back. Then the difference of every
aligned view from the main view is shown over the main view dimmed: where a view agrees with the main view it stays
dark, and the parts of the scene off the picture plane glow with their parallax. "Done" shows the aligned views.
%_
%A view that cannot be aligned is never warped by a guess: a region with too little texture (a blank wall, a clear sky,
stripes of one direction only), a view that does not match, or an estimate that does not settle leaves the sequence as
it was, and the message names every such view. Draw the region over a detailed part of the scene and try again.
"Cancel" during the work stops it and leaves the sequence as it was.)txt";
}

}  // namespace tools
