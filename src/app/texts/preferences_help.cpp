// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/texts/texts.h"
#include "lenticular/help_text.h"

namespace app::texts {

// Supplies the help of the preferences form as a banner and constant text: a table of defaults and
// limits, a note on each preference, then the buttons. The table is typed in and not read from the
// preferences code, so a changed default, limit or choice must be repeated here.
std::string preferences_help() {
  // The table's columns are aligned with spaces and line up only in a fixed-width font, which
  // disp_text sets. As examples of the values, g = 0.06 means that 6 % of a view leaks into its
  // neighbours, and a shift factor of 2 allows moves of half a pixel, 5 of a fifth.
  return lenticular::help_banner("Preferences") + R"txt(--- Preferences
%The preferences hold the values that several tools share. They are kept in the file preferences.txt in the data folder,
are read when Korvane 10 starts, and act at once for every tool that runs after you change them.
%_
%Parameter                      Units   Default   Minimum   Maximum   Type
%de-Ghosting coefficient g      -       0.06      0.01      0.2       float
%Shift interpolation factor     -       2         1         5         integer
%Resize interpolation           -       Bi-cubic  -         -         choice
%Warp interpolation             -       Bi-linear -         -         choice
%Length units                   -       mm        -         -         choice
%_
%- de-Ghosting coefficient g: the share of each view that leaks into its neighbours under the lens. The de-ghost tool
removes that much; estimate it with Tests > "de-Ghost pattern".
%- Shift interpolation factor: Focus and Balance enlarge the views horizontally by this factor before shifting them, so
that a view can move by a fraction of a pixel (1/factor). Higher is finer and slower.
%- Resize interpolation: the filter of every resize of the views: nearest neighbours, Lanczos, bi-linear, bi-cubic, box
or Hamming. Nearest neighbours keeps hard edges; Lanczos is sharpest; bi-cubic is a good balance.
%- Warp interpolation: the order of the spline that samples the pitch calibration pattern when it is warped, from
nearest neighbours (0) to bi-quintic (5).
%- Length units: whether forms ask for picture and pattern sizes in millimetres or in inches. Densities stay per inch.
%_
%--- Buttons
%- Change preferences: checks the entries, saves them to the preferences file and puts them in force.
%- Quit without changing: closes the form; the preferences stay as they were.
%- Clear: empties every entry.
%- Reset to factory values: puts the values of the table above back in the entries.
%- Help: shows this text.)txt";
}

}  // namespace app::texts
