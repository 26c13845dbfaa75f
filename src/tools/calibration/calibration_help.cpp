// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/calibration/calibration_help.h"

#include "lenticular/help_text.h"

namespace tools {

// Supplies the help texts of the calibration tools and calculators as fixed strings. The functions
// take no arguments and share no state, so the settings a user has chosen do not alter the
// wording. The four pattern texts join the result of help_banner to a raw literal, while the two
// calculator texts are the literal alone. Limits, defaults, formulas and button names quoted here
// are plain text, so they have to be kept in step with the tools by hand.
std::string angles_calculator_help() {
  // The literal ends only at its txt delimiter, so quotes and parentheses need no escapes, and its
  // line breaks become part of the returned string. A worked case for the formulas: density 40,
  // thickness 2 mm and index 1.5 give p = 0.635 and R = 0.476, hence a viewing angle of about 26.8
  // degrees and an acceptance angle of about 50.9. The thickness has to be in millimetres because
  // p is.
  return R"txt(--- Angles calculator
%A lenticular lens shows each view over a range of directions. The calculator estimates two angles from the lens's
refractive index, its thickness and its density:
%- Viewing angle: the range of directions over which the whole sequence is seen once, from the first view to the last.
Beyond it the sequence repeats (a jump).
%- Acceptance angle: the widest angle at which light from the print still reaches the lens surface through the lens's
own lenticule. Light from farther away comes through the neighbouring lenticule and shows as a repetition.
%_
%With the pitch p = 25.4 / density (mm) and R = index × p / thickness: viewing angle = 2 atan(R / 2) and acceptance
angle = 2 atan(R / (2 (index - 1))), both in degrees.
%Enter the thickness in millimetres and the density in lenticules per inch. The results follow every keystroke;
"Done" closes the calculator.)txt";
}

std::string calibration_calculator_help() {
  // The example multiplies out as 40.0 × 121 / 1000000 = 0.00484 lpi. A relative result can depend
  // on the thickness and the distance only through their ratio, which is why any unit will do as
  // long as both share it.
  return R"txt(--- Calibration calculator
%A lenticular print looks best from one distance, which is set by the small difference between the printed pitch and
the lens pitch. The calculator gives the relative change of the printed pitch that moves the best viewing distance by
a given relative amount.
%- Index of refraction: of the lens material (1.49 to 1.60 for the common plastics).
%- Lens thickness and viewing distance: in any one length unit, the same for both.
%- Relative change in viewing distance: for example 0.1 for ten per cent farther.
%_
%The result is in parts per million (ppm) of the pitch: a change of 121 ppm on a pitch of 40.0 lpi is 0.00484 lpi.
The results follow every keystroke; "Done" closes the calculator.)txt";
}

// calibrate stores this text in the form table's params before it moves the table into test_form,
// so the text has to be complete by then.
std::string calibration_help() {
  // The minimum width and height are stated in millimetres even when the form asks for inches: 100
  // mm is 3.94 inches and 10 mm is 0.39. The rule of four times the centre pitch can ask for more
  // than the table's minimum density of 100: a 40 lpi lens needs about 160 pixels per inch. With
  // the default scale of 0.1 and a centre of 40, a cross five divisions from the centre means a
  // pitch of 40.5 or 39.5.
  return lenticular::help_banner("Pitch calibration pattern") + R"txt(--- Pitch calibration pattern
%A lens sold as 40 lpi is seldom exactly 40 lpi on your printer: the printer's true density and the lens's true pitch
differ a little from their nominal values. The calibration pattern measures the pitch that matches this printer. It
interlaces a fringe pattern at a range of pitches around the centre pitch; laid under the lens, the pattern shows a
fringe cross where the printed pitch matches the lens, and the scale under the cross gives that pitch. Enter it as the
measured pitch of Sequence > "Interlace".
%_
%Parameter                      Units           Default   Minimum   Maximum   Type
%Printing density               pixels/inch     -         100       -         float
%Pattern width                  mm or inch      -         100 mm    -         float
%Pattern height                 mm or inch      -         10 mm     -         float
%Margin height                  mm or inch      5 mm      0         -         float
%Center pitch value             1/inch          -         1         -         float
%Pitch scale                    1/inch/division 0.1       0.0001    1         float
%Comment                        -               -         -         -         text
%_
%- Printing density: the density at which the printer places pixels (for example 720). It must be at least about four
times the centre pitch, so that a lens covers two views or more.
%- Pattern width and height: the printed pattern, margins included. A pattern too small for its margins and scale is
enlarged, and a note says so.
%- Center pitch value: the nominal pitch of the lens, in lenticules per inch.
%- Pitch scale: the change of pitch from one division of the scale to the next.
%- Comment: printed on the pattern with the settings and the date.
%- Theme: bright (black lines on white) or dark. Mode: the fringe cross at the left edge or in the middle. Contrast:
high, or low for printers that bleed.
%_
%The pattern is shown at the printing density; "Save calibration pattern" writes it with that density in both
directions. Print it without scaling, lay the lens on it with the lenticules upright and read the pitch at the centre
of the fringe cross.)txt";
}

// This text takes its measured pitch from Calibrate and sends the user on to the analysis tool, so
// a renamed menu entry has to be changed in each text that quotes it.
std::string printer_test_pattern_help() {
  // The first test band holds the maximal number, so 18 and 3 fill all five bands under the
  // reference grating. With 6 and 2 the bands hold 6, 4 and 2 views and the last two stay white.
  // At 720 pixels per inch and a pitch of 40 a lens is 18 pixels wide, so one strip is 1 pixel
  // wide for 18 views and 3 pixels for 6.
  return lenticular::help_banner("Printer resolution pattern") + R"txt(--- Printer resolution pattern
%The pattern tells how many views your printer can separate under your lens. It is a stack of six bands 180 mm wide in
a black frame. The top band is a reference grating with one white and one black stripe per lens; each band below it
is an interlace of a number of views, each view a strip 1/N of a lens wide, N falling from band to band. Print it at
the printing density you entered, without scaling, then scan it and analyse the scan with Tests > "Analyse printer".
%_
%Parameter                      Units        Default   Minimum   Maximum   Type
%Printing density               pixels/inch  -         100       -         float
%Measured pitch                 1/inch       -         5         -         float
%Maximal number of images       -            -         2         -         integer
%Number of images increment     -            -         1         -         integer
%_
%- Printing density: the density at which the printer places pixels (for example 720).
%- Measured pitch: the lens pitch measured with Lens > "Calibrate" on this printer.
%- Maximal number of images: the views of the first test band. Each following band has fewer, by the increment (18, 15,
12, 9 and 6 for 18 and 3); bands whose count would fall to 0 stay white.
%_
%The pattern is shown at the printing density; "Save printer pattern" writes it with that density in both directions.)txt";
}

std::string printer_pattern_analysis_help() {
  // Each limit belongs to the better grade: 4.5 is resolved and 4.4 barely resolved, 2.5 is barely
  // resolved and 2.4 unresolved. If the bands of 18, 15 and 12 images measure 1.9, 2.3 and 5.0,
  // the number to enter is 12. The finest band is the one with the most images, since its strips
  // are the narrowest.
  return lenticular::help_banner("Printer pattern analysis") + R"txt(--- Printer pattern analysis
%The analysis reads the scan of a printed printer resolution pattern (Tests > "Printer resolution pattern") and grades
each test band by how well the strip of one view stands out from its neighbours (the extinction): "Resolved" from 4.5,
"Barely resolved" from 2.5, "Unresolved" below. The number of images of the finest band that is still resolved is the
number of views the printer resolves at that pitch; enter it as the sequence length of Sequence > "Compact".
%_
%--- Scanning
%- Scan the print in grey levels (colour scans are converted), at the scanning density you will enter, without scaling
and without sharpening.
%- Crop the scan inside the white margin around the bands: no part of the black frame and no band may touch its edges,
and its top-left corner should lie within 2 mm of the corner of the top band. Save it as TIFF.
%_
%Parameter                      Units        Default   Minimum   Maximum   Type
%Scanning density               1/inch       2400      100       -         float
%Printing density               1/inch       -         100       -         float
%_
%- Scanning density: the density of the scan. A scan file that states another density is refused.
%- Printing density: the density the pattern was printed at.
%_
%After "Submit", choose the scan. The table shows the number of images, the extinction and the grade of every band
that holds a pattern; "OK" closes it.)txt";
}

std::string ghost_pattern_help() {
  // The defaults give seven rows, 0, 0.03 and so on up to 0.18; an eighth would need 0.21, above
  // the cap of 0.2. Starting at 0.1 with the same increment, only 0.1, 0.13, 0.16 and 0.19 fit, so
  // seven requested rows come down to four.
  return lenticular::help_banner("de-Ghost pattern") + R"txt(--- de-Ghost pattern
%Behind a lenticular lens each view leaks a little into its neighbours, so faint copies (ghosts) of nearby views show.
The de-ghost correction (Sequence > Image edit > "de-Ghost") removes a share g of that leakage; this pattern finds
the g of your lens on your printer.
%The pattern is a column of rows, one for each trial value of g, from the minimum g value up by the g increment, at most
0.2. Each row shows one disc per view and is corrected for its own g, which is written at its top-left corner. Print it
(it is interlaced at once, with its alignment targets), lay the lens on it and look at each row from the side: the row
in which the ghost discs beside the main disc are faintest gives the value to enter as "de-Ghosting coefficient g" in
File > "Edit preferences".
%_
%Parameter                              Units     Default   Minimum   Maximum   Type
%Horizontal printing density            1/inch    -         1         -         float
%Vertical printing density              1/inch    -         1         -         float
%Sequence length                        -         2         2         -         integer
%Number of g values                     -         7         2         -         integer
%Measured pitch                         1/inch    -         1         -         float
%Minimum g value                        -         0         0         1         float
%g increment                            -         0.03      0.0001    1         float
%_
%- Pattern type: black discs on white, or white discs on black.
%- More g values than fit below 0.2 are reduced, with a warning. When no black and white levels leave room for the
correction of the largest g, rows that cannot be corrected stay black.)txt";
}

}  // namespace tools
