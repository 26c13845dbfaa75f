// SPDX-License-Identifier: GPL-3.0-or-later
// The progress window of an interpolation: the frames appear in a viewer as they are made,
// with the time remaining; when the run ends, a partial job can be saved with its resume
// file, continued from a resume file, or left.
#pragma once

#include <cstddef>
#include <filesystem>

#include "lenticular/seqedit/interpolate_job.h"

namespace app {
struct Data;
}

namespace tools {

/// How the progress window closed.
enum class ProgressEnd { exit, resume, abandoned };

/// How the progress window closed, and the first frame file of this run's frames when they
/// were saved (empty otherwise).
struct ProgressResult {
  ProgressEnd end = ProgressEnd::abandoned;
  std::filesystem::path saved;
};

/// Computes the frames of `job` until n_comp exist, off the GUI thread, showing each one as
/// it comes, then waits for the user. The run ends early, as a partial run of the frames
/// made so far, when "Stop" is pressed or the computation fails (after an "Error"
/// message). A partial run (fewer than n_int frames) offers "Save partial interpolation to
/// resume later" and "Resume interpolation"; leaving it with frames of this run unsaved
/// asks "Save / Don't save / Cancel" ("Cancel" keeps the window). When the run ends, the
/// keyboard goes to the frames' slider, so a key press meant for them never presses a
/// button. The frames stay in job.frames; the work area keeps the closed window's frame
/// for the caller to clear.
ProgressResult interpolation_progress(app::Data& data, lenticular::InterpolationJob& job, std::size_t n_comp);

}  // namespace tools
