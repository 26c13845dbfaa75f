// SPDX-License-Identifier: GPL-3.0-or-later
// The intro window of an interpolation: the time the job needs and the choice between
// computing every frame now and computing only some of them to continue later.
#pragma once

#include <optional>
#include <string>

namespace app {
struct Data;
}

namespace tools {

/// What the user chose in the intro window.
struct IntroChoice {
  /// The count typed beside "Partial: compute only"; empty for all frames.
  std::optional<int> partial;
};

/// Shows the intro window in a new work-area frame and waits. `info` is the information
/// text; `resumed` picks the resumed job's wording; `n` is the count named beside the
/// partial entry (frames required, or frames remaining). Returns nothing after "Abort" or
/// when the frame was taken off the work area.
std::optional<IntroChoice> interpolation_intro(app::Data& data, const std::string& info, bool resumed,
                                               long long n);

}  // namespace tools
