// SPDX-License-Identifier: GPL-3.0-or-later
#include "lenticular/seqedit/parallax_shift.h"

#include <cmath>
#include <string>

#include "imaging/ops/ops.h"
#include "imaging/resample/resample.h"
#include "lenticular/imageedit/each_view.h"
#include "lenticular/numbers.h"
#include "lenticular/sequence/sequence_files.h"

namespace lenticular {

// Slides a crop window across up-sampled views so that each view loses a different strip, which
// changes every point's parallax by the same amount. shift_geometry does all the checking and
// rounding once, shifted_view applies its result to one view, and parallax_shifted runs that over
// the sequence. focus_shift and balance_shift turn measured parallaxes into the amount to pass in.
long long ShiftGeometry::left(int i) const {
  return negative ? upsampled_width - i * step - window : i * step;
}

// The views are numbered 0 to N − 1, so there are N − 1 steps between them; N < 2 must be refused
// before the division below.
ShiftGeometry shift_geometry(int W, int N, int f, double parallax) {
  if (N < 2) throw SequenceError("Error", "The picture plane can be shifted only in a sequence of two or more views");
  if (f < 1 || f > 5) throw SequenceError("Error", "The shift interpolation factor must be a whole number from 1 to 5");
  if (!std::isfinite(parallax)) throw SequenceError("Error", "The shift must be a number of pixels");
  if (W < 1) throw SequenceError("Error", "Cannot shift views without pixels");
  ShiftGeometry g;
  g.f = f;
  g.upsampled_width = f * W;
  g.negative = parallax < 0;
  // With f = 2, parallax 3 and N = 5 the step is 6 / 4 = 1.5, rounded to 2. For W = 100 the window
  // is then 200 − 2 × 4 = 192 and the output 96 wide, and the parallax really changes by 2 × 4 / 2
  // = 4.
  g.step = round_to_int(f * std::abs(parallax) / (N - 1));
  g.window = g.upsampled_width - g.step * (N - 1);
  // A window of at least f keeps output_width at 1 or more.
  if (g.window < f)
    throw SequenceError("Error", "A shift of " + format_decimal(parallax) + " pixels is too large for " +
                                     std::to_string(N) + " views " + std::to_string(W) + " pixels wide");
  g.output_width = static_cast<int>(g.window / f);
  return g;
}

imaging::Image shifted_view(const ShiftGeometry& g, const imaging::Image& view, int i) {
  if (g.step == 0) return view.copy();
  const int H = view.height();
  const imaging::Image wide = imaging::resize(view, g.upsampled_width, H, imaging::Filter::Bicubic);
  const auto left = static_cast<int>(g.left(i));
  const imaging::Image window = imaging::crop(wide, {left, 0, left + static_cast<int>(g.window), H});
  return imaging::resize(window, g.output_width, H, imaging::Filter::Bicubic);
}

imaging::Sequence parallax_shifted(const imaging::Sequence& views, const ShiftSettings& settings,
                                   imaging::Progress& progress) {
  if (views.empty()) throw SequenceError("Error", "There are no views to shift");
  const int W = views.front().width(), H = views.front().height();
  const ShiftGeometry g = shift_geometry(W, static_cast<int>(views.size()), settings.sf, settings.parallax);
  for (const imaging::Image& view : views)
    if (view.width() != W || view.height() != H)
      throw SequenceError("Error", "All views must have the same size to be shifted");
  if (g.step == 0) return imaging::copy_sequence(views);
  // The counter picks the window, so it matches the right view only while the views are visited in
  // order, one at a time.
  int i = 0;
  return each_view(views, "Shifting...", progress,
                   [&](const imaging::Image& view) { return shifted_view(g, view, i++); });
}

double focus_shift(long long p) { return -static_cast<double>(p); }

// Parallaxes 6 and −2 give −2, leaving 4 and −4. Dividing as a double keeps the half of an odd
// sum: 3 and 2 give −2.5.
double balance_shift(long long pf, long long pb) { return -static_cast<double>(pf + pb) / 2; }

}  // namespace lenticular
