// SPDX-License-Identifier: GPL-3.0-or-later
#include "lenticular/units.h"

#include "lenticular/numbers.h"

namespace lenticular {

// Goes through inches: 50.8 mm at 300 per inch gives 600.
long long mm2pix(double d, double density) { return round_to_int(d / mm_per_inch * density); }

}  // namespace lenticular
