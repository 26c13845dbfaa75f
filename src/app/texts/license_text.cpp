// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/texts/texts.h"
#include "lenticular/help_text.h"
#include "lenticular/version.h"

namespace app::texts {

// Builds the licence text anew on each call by joining a banner, a line with the program version
// and a fixed notice in the paragraph notation.
std::string license() {
  // The version is joined in from outside the raw string, since nothing is substituted inside one.
  // The newline right after the opening bracket ends the version line. Line breaks in the literal
  // are part of the text: a paragraph opens with % and its sentence runs on over lines without
  // one, so a stray % at the start of a line would alter the layout.
  return lenticular::help_banner("License") + "Korvane 10 Version: " + lenticular::program_version + R"txt(
%Copyright (C) the Korvane 10 developers.
%_
%This program is free software: you can redistribute it and/or modify it under the terms of the GNU General Public
License as published by the Free Software Foundation, either version 3 of the License, or (at your option) any later
version.
%_
%This program is distributed in the hope that it will be useful, but WITHOUT ANY WARRANTY; without even the implied
warranty of MERCHANTABILITY or FITNESS FOR A PARTICULAR PURPOSE. See the GNU General Public License for more details.
%_
%You should have received a copy of the GNU General Public License along with this program, in the file LICENSE. If not,
see https://www.gnu.org/licenses/.
%_
%--- In short
%- You may run the program for any purpose, study how it works and change it.
%- You may give copies to others, changed or not, provided that you pass on the same freedoms: the source code under
the same licence.
%- The program comes with no warranty: check test prints before printing in quantity.)txt";
}

}  // namespace app::texts
