// SPDX-License-Identifier: GPL-3.0-or-later
// Balance: the front and the back point end with parallaxes of equal size and opposite
// sign. The shift is symmetric in the two measurements, so points measured the other way
// round (front above back) still put the plane midway.
#include "lenticular/seqedit/parallax_shift.h"
#include "tools/seqedit/plane_shift.h"
#include "tools/seqedit/seqedit_help.h"

namespace tools {

void balance_seq(app::Data& data) {
  // Every field is set again: Focus leaves its own configuration behind.
  run_plane_shift(
      data, {"Balance sequence tool launched",
             {{"set front parallax", "set back parallax"}, "Parallax measurement", balance_help()},
             [](const std::vector<long long>& p) { return lenticular::balance_shift(p.at(0), p.at(1)); },
             "Balanced"});
}

}  // namespace tools
