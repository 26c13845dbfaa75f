// SPDX-License-Identifier: GPL-3.0-or-later
// Alignment target. Every row of a target is the same until the centre marks go on, and the
// reduction and calibration are horizontal only, so the target is built as one row (and
// that row with the mark) and then repeated down the canvas height: the same pixels as
// drawing it full height.
#include "lenticular/interlace/target.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <numeric>
#include <stdexcept>
#include <string>

#include "imaging/ops/ops.h"
#include "imaging/parallel.h"
#include "imaging/resample/resample.h"
#include "lenticular/interlace/calim_centered.h"
#include "lenticular/interlace/column_interlace.h"
#include "lenticular/interlace/interlace.h"
#include "lenticular/numbers.h"

namespace lenticular {

namespace {

using imaging::Image;

/// x as an exact fraction of its shortest decimal text: "0.33" → 33 / 100.
Fraction decimal_fraction(double x) {
  char text[64];
  std::string digits(text, std::to_chars(text, text + sizeof text, x, std::chars_format::fixed).ptr);
  auto point = digits.find('.');
  // More than 15 decimals can only come from a tiny x; 15 keep the numbers in 64 bits and
  // change nothing about the nearest tenth.
  if (point != std::string::npos && digits.size() - point - 1 > 15) {
    digits.assign(text, std::to_chars(text, text + sizeof text, x, std::chars_format::fixed, 15).ptr);
    point = digits.find('.');
  }
  Fraction f{0, 1};
  for (std::size_t k = 0; k < digits.size(); ++k) {
    if (k == point) continue;
    f.num = f.num * 10 + (digits[k] - '0');
    if (point != std::string::npos && k > point) f.den *= 10;
  }
  const long long common = std::gcd(f.num, f.den);
  return {f.num / common, f.den / common};
}

}  // namespace

Fraction nearest_fraction(double x, long long max_den) {
  if (!(x > 0 && x <= 1e6) || max_den < 1)
    throw std::invalid_argument("Cannot write " + format_decimal(x) + " as a fraction with denominator up to " +
                                std::to_string(max_den));
  const Fraction exact = decimal_fraction(x);
  if (exact.den <= max_den) return exact;
  // Continued-fraction convergents p1/q1 until the next denominator would be too large,
  // then the better of p1/q1 and the last semiconvergent.
  long long p0 = 0, q0 = 1, p1 = 1, q1 = 0;
  long long n = exact.num, d = exact.den;
  while (true) {
    const long long a = n / d;
    const long long q2 = q0 + a * q1;
    if (q2 > max_den) break;
    const long long p2 = p0 + a * p1;
    p0 = p1;
    q0 = q1;
    p1 = p2;
    q1 = q2;
    const long long rest = n - a * d;
    n = d;
    d = rest;
  }
  const long long k = (max_den - q0) / q1;
  // p1/q1 is nearer (or as near) when 2 d (q0 + k q1) ≤ the exact denominator.
  if (2 * d * (q0 + k * q1) <= exact.den) return {p1, q1};
  return {p0 + k * p1, q0 + k * q1};
}

TargetRows target_rows(const TargetGrid& grid, int nsteps, double a, double d) {
  if (nsteps < 1) throw std::invalid_argument("A target needs at least one step, not " + std::to_string(nsteps));
  if (!(std::isfinite(a) && a > 0))
    throw std::invalid_argument("The hairline width of a target must be positive, not " + format_decimal(a));
  const Fraction step = nearest_fraction(d, 10);
  const long long fac = step.den;
  const long long sd = step.num;
  const double width = a + (nsteps - 1) * d;
  const long long drawn_width = truncate_to_int(fac * width);
  const long long cells = truncate_to_int(width);
  const long long bar = truncate_to_int(fac * a);
  if (cells < 1 || drawn_width > max_canvas_side || cells * grid.cpw * nsteps > max_canvas_side)
    throw std::invalid_argument("Cannot draw a target " + format_decimal(width) + " cells wide");

  // One row of each step view: white, a black hairline at i × sd, reduced to `cells` columns.
  imaging::Sequence views;
  views.reserve(static_cast<std::size_t>(nsteps));
  for (int i = 0; i < nsteps; ++i) {
    Image view(static_cast<int>(drawn_width), 1, grid.mode, imaging::white);
    imaging::fill_box(view, {static_cast<int>(i * sd), 0, static_cast<int>(i * sd + bar), 1}, imaging::black);
    if (drawn_width != cells) view = imaging::resize(view, static_cast<int>(cells), 1, imaging::Filter::Bicubic);
    views.push_back(std::move(view));
  }
  Image row(static_cast<int>(cells) * grid.cpw * nsteps, 1, grid.mode, imaging::white);
  interlace(row, views, grid.cpw, 0, 0);
  Calibrated calibrated = calim_centered(row, static_cast<double>(grid.cpw) * nsteps, grid.cs);

  TargetRows result{std::move(calibrated.image), Image(), 0, grid.height, calibrated.factor};
  const int w = result.row.width();
  const int cs = static_cast<int>(truncate_to_int(grid.cs));
  const int mark_width = cs + ((w - cs) % 2 != 0 ? 1 : 0);
  const int mark_x = static_cast<int>(truncate_to_int((w - mark_width) / 2.0));
  result.mark_height = std::min(static_cast<int>(truncate_to_int(grid.marginhp / 3.0)), grid.height);
  result.marked_row = result.row.copy();
  imaging::fill_box(result.marked_row, {mark_x, 0, mark_x + mark_width, 1}, imaging::black);
  return result;
}

Target target(const Interlace& inter, int nsteps, double a, double d) {
  const TargetRows rows =
      target_rows({inter.mode, inter.cpw, inter.cs, inter.marginhp, inter.im.height()}, nsteps, a, d);
  Target result{Image::uninitialized(rows.row.width(), rows.height, inter.mode), rows.factor};
  imaging::parallel_for(
      0, rows.height,
      [&](std::ptrdiff_t begin, std::ptrdiff_t end) {
        for (std::ptrdiff_t y = begin; y < end; ++y)
          std::memcpy(result.image.row(static_cast<int>(y)), rows.at(static_cast<int>(y)).row(0),
                      rows.row.stride());
      },
      64);
  return result;
}

}  // namespace lenticular
