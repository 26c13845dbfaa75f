// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/align/phase_correlation.h"

#include <cmath>
#include <complex>
#include <numbers>
#include <unsupported/Eigen/FFT>
#include <vector>

#include "imaging/errors.h"

namespace imaging {

namespace {

using Complex = std::complex<double>;

// An n of 1 or less gives 1, a power of two stays as it is, and 300 gives 512.
int power_of_two_at_least(int n) {
  int p = 1;
  while (p < n) p *= 2;
  return p;
}

/// A row-major grid of complex values transformed in place, rows then columns.
class Spectrum {
 public:
  Spectrum(int width, int height) : m_width(width), m_height(height), m_values(static_cast<std::size_t>(width) * height) {}

  Complex& at(int x, int y) { return m_values[static_cast<std::size_t>(y) * m_width + x]; }

  // Eigen's inverse divides each line by its length by default, so both passes together divide by
  // width × height; the peak height in phase_correlation multiplies that back.
  void transform(bool inverse) {
    Eigen::FFT<double> fft;
    std::vector<Complex> line, out;
    for (int y = 0; y < m_height; ++y) {
      line.assign(m_values.begin() + static_cast<std::ptrdiff_t>(y) * m_width,
                  m_values.begin() + static_cast<std::ptrdiff_t>(y + 1) * m_width);
      inverse ? fft.inv(out, line) : fft.fwd(out, line);
      std::copy(out.begin(), out.end(), m_values.begin() + static_cast<std::ptrdiff_t>(y) * m_width);
    }
    line.resize(static_cast<std::size_t>(m_height));
    for (int x = 0; x < m_width; ++x) {
      // A column is not contiguous in the row-major grid, so it is gathered into `line` and
      // scattered back afterwards.
      for (int y = 0; y < m_height; ++y) line[static_cast<std::size_t>(y)] = at(x, y);
      inverse ? fft.inv(out, line) : fft.fwd(out, line);
      for (int y = 0; y < m_height; ++y) at(x, y) = out[static_cast<std::size_t>(y)];
    }
  }

 private:
  int m_width, m_height;
  std::vector<Complex> m_values;
};

Spectrum spectrum_of(const Plane& plane, int width, int height) {
  // The grid starts as zeros, so whatever the plane does not cover is zero padding; width and
  // height must be at least the plane's.
  Spectrum s(width, height);
  for (int y = 0; y < plane.height; ++y)
    for (int x = 0; x < plane.width; ++x) s.at(x, y) = plane.at(x, y);
  s.transform(false);
  return s;
}

/// The offset of the vertex of the parabola through (−1, left), (0, centre), (1, right).
double parabola_vertex(double left, double centre, double right) {
  const double curvature = left - 2 * centre + right;
  // Only a downward curve has a peak. A flat or upward one, or a NaN, gives no sub-pixel
  // correction and avoids a division by zero.
  if (!(curvature < 0)) return 0;
  // For 1, 4, 3 the curvature is −4 and the vertex lies at 0.5 · (1 − 3) / −4 = 0.25, towards the
  // larger neighbour.
  return std::clamp(0.5 * (left - right) / curvature, -0.5, 0.5);
}

}  // namespace

Plane tapered(const Plane& plane) {
  Plane out(plane.width, plane.height);
  if (plane.empty()) return out;
  double mean = 0;
  for (float v : plane.values) mean += v;
  mean /= static_cast<double>(plane.values.size());
  // Sampling at i + 0.5 makes the window symmetric with no weight exactly zero: n = 4 gives about
  // 0.15, 0.85, 0.85, 0.15.
  const auto hann = [](int i, int n) {
    return n <= 1 ? 1.0 : 0.5 - 0.5 * std::cos(2 * std::numbers::pi * (i + 0.5) / n);
  };
  for (int y = 0; y < plane.height; ++y) {
    const double wy = hann(y, plane.height);
    // The mean goes before the weighting; otherwise the window's own shape would appear in both
    // planes and pull the peak towards zero shift.
    for (int x = 0; x < plane.width; ++x)
      out.row(y)[x] = static_cast<float>((plane.at(x, y) - mean) * wy * hann(x, plane.width));
  }
  return out;
}

PhaseShift phase_correlation(const Plane& a, const Plane& b) {
  if (a.width != b.width || a.height != b.height)
    throw ImageError("Phase correlation needs two planes of one size");
  if (a.empty()) return {};
  const int width = power_of_two_at_least(a.width), height = power_of_two_at_least(a.height);
  Spectrum fa = spectrum_of(a, width, height);
  Spectrum cross = spectrum_of(b, width, height);
  double largest = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // Multiplying b by the conjugate of a leaves the phase of b relative to a, so the inverse
      // transform peaks at the shift from a to b; swapping them would flip its sign.
      cross.at(x, y) *= std::conj(fa.at(x, y));
      largest = std::max(largest, std::abs(cross.at(x, y)));
    }
  if (!(largest > 0)) return {};
  // Frequencies where neither plane has energy stay small instead of becoming noise of
  // full strength.
  const double floor = 1e-6 * largest;
  double total = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      Complex& c = cross.at(x, y);
      const double magnitude = std::abs(c);
      c /= magnitude + floor;
      total += magnitude / (magnitude + floor);
    }
  cross.transform(true);

  int best_x = 0, best_y = 0;
  // Whitened values have magnitudes below 1 and the inverse averages them, so real parts stay
  // above −1 and the first pixel replaces this start. Ties keep the earliest pixel in row order.
  double best = -1;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (cross.at(x, y).real() > best) {
        best = cross.at(x, y).real();
        best_x = x;
        best_y = y;
      }
  // The correlation is periodic, so the neighbour of column 0 on the left is column width − 1.
  const auto value = [&](int x, int y) { return cross.at((x + width) % width, (y + height) % height).real(); };
  const double fx = parabola_vertex(value(best_x - 1, best_y), best, value(best_x + 1, best_y));
  const double fy = parabola_vertex(value(best_x, best_y - 1), best, value(best_x, best_y + 1));
  PhaseShift shift;
  // Bins past the middle stand for negative shifts: with width 8, bin 4 stays 4 and bin 5 becomes
  // −3.
  shift.dx = (best_x > width / 2 ? best_x - width : best_x) + fx;
  shift.dy = (best_y > height / 2 ? best_y - height : best_y) + fy;
  // A perfect match puts the whole unit spectrum into the peak.
  shift.peak = best * (static_cast<double>(width) * height) / std::max(total, 1.0);
  return shift;
}

}  // namespace imaging
