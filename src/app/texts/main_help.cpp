// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/texts/texts.h"
#include "lenticular/help_text.h"

namespace app::texts {

// Supplies the general help as one string, a banner followed by constant text, for a text window
// to format. The text goes from the purpose and the terms (image, picture, pitch, pixel aspect
// ratio) through the workflow, forms and tools to file names and print sizes. It is wording only
// and reads neither the menus nor the preferences, so a renamed menu item, button or marker file
// such as PAR.txt has to be changed here by hand. Being inside app::texts, this main is an
// ordinary function and not the program's entry point.
std::string main() {
  // The raw string ends only at its closing bracket followed by txt and a quote, so the quoted
  // menu names and bracketed remarks need no escaping. Headings start with %---, list items with
  // %- and plain paragraphs with %, while a line without % carries on the one before. The figures
  // in the text can be checked by hand: 200 mm is 200 / 25.4 = 7.874 inches, which at 600 pixels
  // per inch gives 4724 pixels. A pixel aspect ratio of 2 is stored as 1000 / 2 = 500 by 1000 dots
  // per inch, and 1000 / 500 gives the 2 back.
  return lenticular::help_banner("Korvane 10 help") + R"txt(--- What Korvane 10 is for
%Korvane 10 prepares lenticular prints. You import a sequence of views of one scene, taken from left to right or from
right to left, edit the sequence and its images, and interlace it into one print image for a given lens sheet and
printer. Around that path it offers the tests and calculators that give the numbers a good print needs: the true pitch
of a lens on your printer, the number of views the printer can resolve under the lens, and the amount of ghosting
between neighbouring views.
%_
%--- Images and pictures
%An image is a file of pixels: one view of the sequence, or the print image that the interlace tool makes. A picture is
the physical print: its width and height and the lens sheet laid over it. One sequence can become pictures of many
sizes; the tools fit the sequence to the picture when they need to.
%_
%--- Lens density and pitch
%A lens sheet is described by its lens density in lenses per inch (lpi), as its maker states it. The pitch is the same
quantity measured on your printer: printers do not place their dots exactly where they are asked to, so the pitch that
gives a sharp print differs slightly from the nominal density. Measure it with Lens > "Calibrate" and enter the measured
pitch wherever a form asks for the lens value.
%_
%--- The picture and its parameters
%File > "Define picture" sets the picture of the session:
%- the picture width and height, in the length unit of the preferences;
%- the lens density or measured pitch, in lenses per inch;
%- the fitting: fit the sequence to the picture width, to the picture height, or not at all.
%The summary at the top of the workflow panel shows the picture in force. A tool that needs a picture while none is
defined asks for these values in its own form and defines the picture from them.
%_
%--- Pixel aspect ratio
%The pixel aspect ratio (PAR) of a sequence is the width of its pixels over their height, that is the vertical printing
density over the horizontal one. It is read from a file PAR.txt in the sequence folder, or else from the resolution of
the first image, and Resize and Correct keystone may change it. Sequences whose pixels are not square are shown with
their true shape, and saved views carry the ratio in their resolution (1000 / PAR by 1000 dots per inch).
%_
%--- The workflow
%Every sequence tool works on the active sequence: the views the next tool will use. A tool replaces the active sequence
by its result, shows it, and adds its step name to the list in the workflow panel. The result is kept in memory only:
save it with File > "Save active sequence". Before a tool starts you are offered to save unsaved work.
%- "Undo" restores the active sequence as it was before the last tool; one step can be undone.
%- "Reset" returns to the sequence as it was imported and empties the workflow list.
%_
%--- Importing a sequence
%File > "Import sequence" reads numbered image files (view001.png, view002.png, ...) from one folder: choose the first
file, and the files that continue its numbering follow in order. A file LR.txt or RL.txt in the folder tells the
direction in which the views were taken; PAR.txt holds the pixel aspect ratio. A view of another size than the first
is resized to the first one's size.
%_
%--- Settings forms and length units
%Tools ask for their settings in a form in the work area. An entry with a red border holds a value the form does not
take, and the reason shows under the entries; "Submit" stays disabled while an entry is not a number. A value out of
range is reported when you submit, and the form stays open with everything you typed, the cursor in the field to
correct. "Save settings" writes the
entries to a text file and "Open settings" reads one back, also into a form that asks in the other length unit. Lengths
are asked in millimetres or in inches, as the "Length units" preference says; densities are always per inch.
File > "Display last settings" and "Save last settings" show and save the settings of the last form used.
%_
%--- Pattern tools and printing
%The interlace tool and the test patterns make one print image, shown in the work area with a save button. The image is
saved with its horizontal and vertical printing densities. Print it at exactly those densities, at full size, with
every automatic correction of the printer driver switched off, and lay the lens sheet on it with the lenses parallel to
the interlaced columns.
%_
%--- The tools
%Sequence > Sequence edit:
%- Choose main image: picks the view seen from the centre and renumbers the sequence around it.
%- Truncate: keeps the views from a first to a last image.
%- Compact: averages neighbouring views, so that fewer views hold the whole motion without spurious repetitions.
%- Interpolate: makes new views between the existing ones by optical flow; File > "Resume interpolation" continues an
interrupted run.
%Sequence > Picture plane shift:
%- Focus: places a chosen point of the scene in the plane of the print.
%- Balance: places the plane of the print midway between the nearest and the farthest point.
%Sequence > Image edit: Resize, Adjust brightness/contrast, Crop, de-Ghost, Register (aligns the views by four
registration points), Align automatically (takes out the drift of a hand-held sequence on a region of the picture plane)
and Correct keystone.
%Sequence: Depth analysis, Preview (the lenticular effect at true size on the screen), Interlace and Make gif.
%Lens: the angles calculator (viewing and acceptance angles of a lens), the calibration calculator (the pitch change that
moves the viewing distance) and Calibrate (the pitch calibration pattern).
%Tests: the printer resolution pattern, the analysis of its scan, and the de-ghost pattern that estimates the ghosting
coefficient g.
%_
%--- The window
%The main window takes its size from the screen. On Windows it can be resized; on other systems its size is fixed. A form
taller than the work area can be scrolled with the scroll bar at its right. File > "Clear desktop" empties the work
area; Help > "Close all help windows" closes every text window.
%_
%--- Names of opened and saved sequences
%A sequence is named by the part of its file names before the serial number: view001.png to view024.png is the sequence
"view". When you save the active sequence, the dialog proposes that name followed by an underscore and the number 0;
the number you give the first file is counted up for the next ones, without leading zeros (view7.png is followed by
view8.png, view9.png, ...). A name without a number starts at 0.
%_
%--- Image sizes and resolutions
%Views keep their full size while you edit them; only the display is reduced to fit the work area. The width of a print
in pixels follows from the picture width and the printing density: 200 mm at 600 pixels per inch is 4724 pixels,
however many views it holds. Large prints need memory: a print 57,000 pixels wide takes gigabytes. The resolution
stored in saved views is nominal (1000 dots per inch) and carries only the pixel aspect ratio; the print image carries
the true printing densities.)txt";
}

}  // namespace app::texts
