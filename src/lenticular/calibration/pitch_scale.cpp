// SPDX-License-Identifier: GPL-3.0-or-later
#include "lenticular/calibration/pitch_scale.h"

#include <cmath>
#include <stdexcept>

#include "lenticular/numbers.h"

namespace lenticular {

namespace {

// Smallest divisor of m that is at least 3 (m itself when there is none smaller).
int smallest_divisor_from_3(int m) {
  for (int d = 3; d < m; ++d)
    if (m % d == 0) return d;
  return m;
}

// Row marks reach a few rows beyond the edges at most: the division tick is 8 rows high.
constexpr int mark_height = 8;

// Ticks of one division stop one division height from it; near-degenerate warps (shift
// close to the width) could push that beyond every row, so a division never gets more
// than twice its ticks.
int tick_cap(const PitchScale& scale) { return 2 * scale.nticks + 1; }

}  // namespace

int label_decimals(double dlpi) {
  if (dlpi < 0.001) return 5;
  if (dlpi < 0.01) return 4;
  if (dlpi < 0.1) return 3;
  return 2;
}

TickRule tick_rule(int k) {
  if (k <= 5) return {k, k};
  for (const int candidate : {k, k + 1, k - 1}) {
    const int f = smallest_divisor_from_3(candidate);
    if (f <= 5) return {candidate, f};
  }
  return {k, k};
}

PitchScale pitch_scale(double dlpi) {
  PitchScale s;
  s.lsd = label_decimals(dlpi);
  s.dlpir0 = round_half_even(dlpi, s.lsd);
  const double unit = std::pow(10.0, s.lsd);
  const TickRule rule = tick_rule(static_cast<int>(round_to_int(s.dlpir0 * unit)));
  s.dlpir = rule.k / unit;
  s.nticks = rule.nticks;
  s.tick_step = s.dlpir / s.nticks;
  return s;
}

std::string pitch_label(double v, int lsd) { return format_decimal(round_half_even(v, lsd)); }

ScaleMarks scale_marks(const PitchScale& scale, int nph, int npw, int shift, double lpic) {
  if (!(shift > 0 && shift < npw))
    throw std::invalid_argument("The pitch scale needs 0 < shift < pattern width");
  const double H = nph - 1;
  const auto height = [&](double v) { return H * npw * (lpic - v) / (2.0 * shift * v); };
  const auto row_of = [&](double y) { return static_cast<int>(truncate_to_int(H / 2 - y)); };
  const double dy = H * npw * scale.dlpir0 / (2.0 * shift * lpic);

  ScaleMarks marks;
  auto add_division = [&](double v, double y) {
    marks.divisions.push_back({row_of(y), v, pitch_label(v, scale.lsd)});
  };
  // Upward: pitches fall; a pitch at or below 0 lies beyond any row.
  for (double v = lpic, y = 0; y < H / 2 && v > 0; v -= scale.dlpir, y = height(v)) {
    add_division(v, y);
    int count = 0;
    for (double tv = v, th = y; th < y + dy && tv > 0 && row_of(th) > -mark_height && count < tick_cap(scale);
         tv -= scale.tick_step, th = height(tv), ++count)
      marks.ticks.push_back({row_of(th) - (count == 0 ? 1 : 0), count == 0});
  }
  // Downward: pitches rise.
  for (double v = lpic, y = 0; y > -H / 2; v += scale.dlpir, y = height(v)) {
    add_division(v, y);
    int count = 0;
    for (double tv = v, th = y; th > y - dy && row_of(th) < nph && count < tick_cap(scale);
         tv += scale.tick_step, th = height(tv), ++count)
      marks.ticks.push_back({row_of(th) - (count == 0 ? 1 : 0), count == 0});
  }
  return marks;
}

}  // namespace lenticular
