// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/seqedit/seqedit_help.h"

#include "lenticular/help_text.h"

namespace tools {

// Returns the banner followed by one raw string literal, the pattern each help function here uses.
// Line breaks and leading spaces inside the literal are part of the text, so its lines must stay
// at the left margin. A line starts with % where a new paragraph or table row begins; a line
// without it carries on the one above. The doubling rule in the text turns two views into three
// and four into seven, an odd count that has a centre view.
std::string choose_main_help() {
  return lenticular::help_banner("Choose main image") + R"txt(--- Choose main image
%When a lenticular print is looked at straight on, from the central viewing position, the eyes see the views in the
middle of the sequence. The main image is the view you want to be seen from there: usually the best composed one, or the
one a flat copy of the picture would show.
%_
%Move the slider to the view you want and press "Set as main image". The sequence is turned round so that this view sits
at its centre: the views before it move to the end, keeping their order, and the sequence keeps its length. A sequence of
two or four views has no centre view; it is doubled (every view but the first twice) so that the chosen view gets one.
%_
%The step appears as "Main image set" in the workflow panel; "Undo" brings the previous order back. "Cancel" leaves the
sequence as it was.)txt";
}

// Button captions and the step name are quoted from truncate_sequence, which shows this text from
// its "Help" button; rename them in both places. Both ends count, so first 3 and last 7 keep five
// views. The numbers start at 1 and the sequence length, and a refused pair is reported with the
// panel left open, which is why they can be set again before "Done".
std::string truncate_help() {
  return lenticular::help_banner("Truncate") + R"txt(--- Truncate
%Truncate keeps a part of the sequence: the views from a first to a last one, both included. Use it to drop views at the
ends that are blurred, badly lit or show too much parallax.
%_
%- Move the slider to the first view to keep and press "Set first image"; its number appears beside the button.
%- Move the slider to the last view to keep and press "Set last image".
%- Press "Done". The last number must be greater than the first.
%_
%Both numbers can be set again as often as you like before "Done". The step appears as "Truncated" in the workflow panel;
"Undo" brings the whole sequence back. "Cancel" leaves the sequence as it was.)txt";
}

// The table's columns are lined up with spaces inside the literal, so a longer parameter name
// means spacing each row again. The minimums are plain text, not read from the form: a changed
// limit has to be edited here too. 10 mm is 10 / 25.4 = 0.39 inch. The picture rows repeat those
// in depth_analysis_help and define_picture_help and should stay in step with them.
std::string compact_help() {
  return lenticular::help_banner("Compact") + R"txt(--- Compact
%A printer resolves only so many views under one lens. A long sequence printed with fewer views shows sharp objects far
in front of or behind the picture plane as evenly spaced repetitions instead of a smooth movement. Compact shortens a
long, smooth sequence to the number of views the print resolves by averaging neighbouring views with Gaussian weights:
the slight blur of the averaging hides the repetitions.
%_
%Parameter                      Units        Minimum
%Picture width, Picture height  mm or inch   10 mm (0.39 inch)
%Compacted sequence length      views        1
%Lens lpi value                 1/inch       1 (5 once a picture is defined)
%_
%- Compacted sequence length: the number of views of the result, usually the number of resolvable images measured with
Tests > "Printer resolution pattern" and "Analyse printer".
%- The picture size, lpi and Fitting define the picture, as in File > "Define picture".
%_
%--- The preview
%The left image shows the sequence; click on it to choose a region. The right image shows that region magnified four
times as the compacted sequence will look through the lens, sampled at the lens density and with the cross-talk between
neighbouring views. Move the slider to choose the degree of blurring and press "Show" to see it. "Apply and exit"
compacts the whole sequence with the slider's degree of blurring (it asks first when it will take long); "Cancel" leaves
the sequence as it was.)txt";
}

// The frame count includes both end views, which explains the minimum of 2: asking for 9 frames
// leaves 7 between the first and the last. The algorithm names, the "Partial: compute only" choice
// and the menu entry are quoted as the user reads them, so a renamed caption must be changed here
// as well.
std::string interpolate_help() {
  return lenticular::help_banner("Interpolate") + R"txt(--- Interpolate
%Interpolate changes the number of views to the number of frames you ask for, keeping the first and the last view. A
frame between two views is made by optical flow: the motion of every pixel from one view to the next is measured, and
both views are moved part of the way and blended. Use it to lengthen a sequence until it looks smooth through the lens.
%_
%Parameter                      Units        Minimum   Type
%Number of frames required      frames       2         integer
%_
%- Number of frames required: the length of the new sequence, the first and last view included.
%- Interpolation algorithm: "Bi-directional" measures the motion both ways and blends the two estimates (better at
edges that appear or disappear); "Unidirectional" measures it one way only and takes about half the time.
%_
%--- Time
%Before the work starts, one pair of views is timed on this computer and the time of the whole job is estimated from
it; the estimate is refreshed from the frames made as the job goes. Choose "Compute all frames", or "Partial: compute
only" with a number of frames, to do a long job in stages: save the partial interpolation and finish it later with File
> "Resume interpolation".)txt";
}

// The reading is in image pixels although the slider moves in whole thumbnail pixels: with 8 image
// pixels to a thumbnail pixel, one slider step changes the parallax by 8. The promise that
// "Cancel" changes nothing rests on run_plane_shift, which hands over the shifted views only after
// the whole shift has succeeded.
std::string focus_help() {
  return lenticular::help_banner("Focus") + R"txt(--- Focus
%Scene points without parallax between the views lie in the picture plane, the plane of the print; they look sharpest.
Points with parallax appear in front of it or behind it, and the further away they are, the more they blur. Focus moves
the picture plane onto the point you choose.
%_
%The first and the last view are shown on top of each other. Move the slider until the point you want in focus
coincides in both; the number on the left is its parallax in image pixels. Press "Done": every view is cropped a little,
by a window that moves from view to view, so that this point ends in the picture plane. The views become narrower by
about the parallax; the height stays.
%_
%The step appears as "Focused" in the workflow panel; "Undo" brings the previous views back. "Cancel" leaves the sequence
as it was. The preference "Shift interpolation factor" sets how finely the views are shifted.)txt";
}

// The midpoint of the two parallaxes is what has to be taken away: 12 in front and -8 behind have
// the midpoint 2, which leaves 10 and -10. A value never set counts as 0, as ParallaxResult
// reports it, so a front of 12 alone ends as 6 and -6. The two set buttons are named in the text
// exactly as the user sees them.
std::string balance_help() {
  return lenticular::help_banner("Balance") + R"txt(--- Balance
%Balancing puts the picture plane midway between the nearest and the farthest point of the scene, so that the front
pops out of the print as far as the back lies behind it, and both blur alike.
%_
%The first and the last view are shown on top of each other. Move the slider until the nearest point coincides in both
views and press "set front parallax"; then do the same for the farthest point and press "set back parallax". Each value
may be set again; a value never set counts as 0. Press "Done": the views are cropped by a window that moves from view to
view, so that the two points end with parallaxes of equal size and opposite sign. The views become narrower; the height
stays.
%_
%The step appears as "Balanced" in the workflow panel; "Undo" brings the previous views back. "Cancel" leaves the
sequence as it was.)txt";
}

// Only the viewing angle has an entry in the Maximum column; the other rows end after their
// minimum. No step name or "Undo" is mentioned, unlike in focus_help and balance_help, because the
// tool only measures and adds nothing to the workflow. The colours described are those of the box
// in ParallaxPanel, so a change there must be followed here.
std::string depth_analysis_help() {
  return lenticular::help_banner("Depth analysis") + R"txt(--- Depth analysis
%Depth analysis tells, for any point of the scene, how far in front of or behind the picture plane it will appear in the
print, whether the print can resolve that depth, and how many views the point needs to look smooth.
%_
%Parameter                      Units        Minimum   Maximum
%Picture width, Picture height  mm or inch   10 mm (0.39 inch)
%Number of resolvable images    views        1
%Viewing angle                  degree       1         180
%Lens lpi value                 1/inch       1 (5 once a picture is defined)
%_
%- Number of resolvable images: how many views the printer resolves under one lens (Tests > "Analyse printer").
%- Viewing angle: the angle over which the lens shows the whole sequence, from the lens sheet's data.
%- The picture size, lpi and Fitting define the picture, as in File > "Define picture".
%_
%--- The measurement
%The first and the last view are shown on top of each other. Move the slider until a point coincides in both views. The
box then shows the point's deviation from the picture plane in millimetres (its sign tells the side) and the
sequence length it needs to look smooth. The box is green while the print resolves that depth and red beyond it.
Nothing in the sequence changes; "Done" and "Cancel" close the panel.)txt";
}

}  // namespace tools
