// SPDX-License-Identifier: GPL-3.0-or-later
// Sequence > Sequence edit > "Interpolate" and File > "Resume interpolation": the active
// sequence lengthened (or shortened) to the number of frames required by optical flow,
// the first and last views kept. A job may be done in stages: part of the frames is
// computed and saved with a resume file, and a later run continues from that file with
// no imported sequence.
#pragma once

namespace app {
struct Data;
}

namespace tools {

/// The interpolate tool: a fresh job on the active sequence (resume false) or a job
/// continued from a resume file the user picks (resume true). Only a job that ends with
/// every frame replaces the active sequence ("Interpolated"); a partial one records
/// "Par. interpolated" and leaves it as it was.
void interpolate_sequence(app::Data& data, bool resume);

}  // namespace tools
