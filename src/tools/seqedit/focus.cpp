// SPDX-License-Identifier: GPL-3.0-or-later
// Focus: the measured point ends with parallax 0, in the picture plane.
#include "lenticular/seqedit/parallax_shift.h"
#include "tools/seqedit/plane_shift.h"
#include "tools/seqedit/seqedit_help.h"

namespace tools {

void focus_seq(app::Data& data) {
  run_plane_shift(data, {"Focus tool launched",
                         {{"Set"}, "Measure parallax at focus", focus_help()},
                         [](const std::vector<long long>& p) { return lenticular::focus_shift(p.at(0)); },
                         "Focused"});
}

}  // namespace tools
