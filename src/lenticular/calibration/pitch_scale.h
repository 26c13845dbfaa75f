// SPDX-License-Identifier: GPL-3.0-or-later
// The pitch scale of the pitch calibration pattern: label decimals, the division value and
// its ticks, and the rows at which divisions and ticks sit.
//
// The warped grating shows at row H / 2 − y (H = pattern height − 1, y the height above the
// middle) the pitch v for which y = H × npw × (lpic − v) / (2 × shift × v): lpic at the
// middle, falling upward, rising downward. A labelled division is drawn every division
// value from the middle outward, with ticks between divisions on the ruler.
#pragma once

#include <string>
#include <vector>

namespace lenticular {

/// Decimals of the labels for a division value: 5 below 0.001, 4 below 0.01, 3 below 0.1,
/// otherwise 2.
int label_decimals(double dlpi);

/// The division in units of its last decimal and the number of ticks it is split into.
struct TickRule {
  int k = 0;
  int nticks = 0;
  bool operator==(const TickRule&) const = default;
};

/// Makes a division of k units (10 … 100) easy to split: up to 5 it is k ticks; otherwise
/// the smallest divisor of at least 3 of k, k + 1 or k − 1 (tried in that order) when it
/// is at most 5, k moving to that neighbour; otherwise k ticks. 10 → 5 ticks; 13 → 12 with
/// 3; 19 → 20 with 4; 49 → 50 with 5.
TickRule tick_rule(int k);

/// The division value as drawn.
struct PitchScale {
  int lsd = 2;        ///< label decimals
  double dlpir0 = 0;  ///< the division rounded to lsd decimals, before the tick rule
  double dlpir = 0;   ///< the division after the tick rule
  int nticks = 0;
  double tick_step = 0;  ///< dlpir / nticks
};

/// The scale for a division value dlpi (0.001 ≤ dlpi < 1). Default 0.1: 2 decimals, 5
/// ticks of 0.02; 0.13 becomes 0.12 with 3 ticks of 0.04.
PitchScale pitch_scale(double dlpi);

/// The label of a pitch: rounded to lsd decimals, shortest form with at least one decimal
/// (40.0, 39.9, 39.95).
std::string pitch_label(double v, int lsd);

/// A labelled division: its top row and the pitch it marks.
struct DivisionMark {
  int row = 0;
  double value = 0;
  std::string label;
};
/// A tick on the ruler: its top row; the division's own tick is the longer, thicker one.
struct TickMark {
  int row = 0;
  bool division = false;
  bool operator==(const TickMark&) const = default;
};
struct ScaleMarks {
  std::vector<DivisionMark> divisions;  ///< upward pass first (from the middle), then downward
  std::vector<TickMark> ticks;
};

/// Divisions and ticks of a pattern nph rows high and npw wide whose top corners were
/// moved by `shift` pixels, for centre pitch lpic. The upward pass runs from v = lpic while
/// the division lies above the top (y < H / 2), the downward pass while it lies above the
/// bottom; each division gets ticks from its own value in tick steps while they stay within
/// one division height of the middle division (dy, from the division before the tick rule).
/// Ticks beyond the top or bottom edge are not listed (they would not show). Needs
/// 0 < shift < npw.
ScaleMarks scale_marks(const PitchScale& scale, int nph, int npw, int shift, double lpic);

}  // namespace lenticular
