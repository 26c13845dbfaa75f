// SPDX-License-Identifier: GPL-3.0-or-later
// The ghost-mixing matrix and the correction by its inverse. The inverse is taken once with
// Eigen; the per-pixel products are small (n × n) and run row by row over the views.
#include "lenticular/calibration/deghost_matrix.h"

#include <Eigen/LU>
#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <set>
#include <stdexcept>
#include <string>

#include "imaging/parallel.h"
#include "lenticular/numbers.h"

namespace lenticular {

namespace {

// Rows per block between two progress reports.
constexpr int rows_per_block = 64;

void check_levels(int l1, int l2) {
  if (l1 < 0 || l2 > 255 || l1 > l2)
    throw std::invalid_argument("De-ghost levels must satisfy 0 ≤ black level ≤ white level ≤ 255, not " +
                                std::to_string(l1) + " and " + std::to_string(l2));
}

void check_views(const imaging::Sequence& ims) {
  if (ims.empty()) throw std::invalid_argument("De-ghost correction needs at least one view");
  const imaging::Image& first = ims.front();
  for (std::size_t i = 1; i < ims.size(); ++i)
    if (ims[i].width() != first.width() || ims[i].height() != first.height() || ims[i].mode() != first.mode())
      throw std::invalid_argument("De-ghost correction needs views of one size and mode: view " +
                                  std::to_string(i + 1) + " differs from view 1");
}

Eigen::MatrixXd inverse_of(const Eigen::MatrixXd& gm, std::size_t n) {
  if (gm.rows() != static_cast<Eigen::Index>(n) || gm.cols() != static_cast<Eigen::Index>(n))
    throw std::invalid_argument("De-ghost matrix is " + std::to_string(gm.rows()) + " × " +
                                std::to_string(gm.cols()) + " but there are " + std::to_string(n) + " views");
  const Eigen::FullPivLU<Eigen::MatrixXd> lu(gm);
  if (!lu.isInvertible())
    throw std::invalid_argument("De-ghost matrix cannot be inverted (the coefficient g is too large)");
  return lu.inverse();
}

// The level mapping of every 8-bit value: l1 + (l2 − l1) / 255 × v, fraction dropped.
std::array<double, 256> level_table(int l1, int l2) {
  std::array<double, 256> table{};
  const double step = (l2 - l1) / 255.0;
  for (int v = 0; v < 256; ++v) table[v] = std::trunc(snap_whole(l1 + step * v));
  return table;
}

// One product of a pixel vector: c[j] = m × column j of inv, snapped so that a value that
// is whole up to rounding noise (a uniform 255 through the inverse) neither clips nor loses
// one level, then clipped to 0..255; `clipped` is set when it left that range.
double corrected_value(const double* m, const Eigen::MatrixXd& inv, int j, int n, bool& clipped) {
  double sum = 0;
  for (int i = 0; i < n; ++i) sum += m[i] * inv(i, j);
  sum = snap_whole(sum);
  if (sum < 0 || sum > 255) {
    clipped = true;
    sum = std::clamp(sum, 0.0, 255.0);
  }
  return sum;
}

// All products of one pixel vector: c = m × inv, clipped. Returns true when c left 0..255.
bool correct_vector(const double* m, const Eigen::MatrixXd& inv, double* c, int n) {
  bool clipped = false;
  for (int j = 0; j < n; ++j) c[j] = corrected_value(m, inv, j, n, clipped);
  return clipped;
}

std::uint8_t to_8bit(double x) {
  return static_cast<std::uint8_t>(std::clamp(std::trunc(snap_whole(x)), 0.0, 255.0));
}

// The last vector of n samples met in each band, with what it gave: flat areas and
// patterns repeat the same vector, which then costs a comparison instead of products.
class RepeatedVectors {
 public:
  RepeatedVectors(int bands, int n, int outputs)
      : m_n(n),
        m_outputs(outputs),
        m_in(static_cast<std::size_t>(bands) * n),
        m_out(static_cast<std::size_t>(bands) * outputs),
        m_known(bands, 0) {}

  /// The results of band b when the samples at s of the n rows `in` repeat the band's last
  /// vector; otherwise null, and they become its vector: fill results(b) then.
  const std::uint8_t* find(int b, const std::vector<const std::uint8_t*>& in, std::ptrdiff_t s) {
    std::uint8_t* const last = &m_in[static_cast<std::size_t>(b) * m_n];
    bool same = m_known[b] != 0;
    for (int k = 0; k < m_n && same; ++k) same = in[k][s] == last[k];
    if (same) return results(b);
    for (int k = 0; k < m_n; ++k) last[k] = in[k][s];
    m_known[b] = 1;
    return nullptr;
  }
  std::uint8_t* results(int b) { return &m_out[static_cast<std::size_t>(b) * m_outputs]; }

 private:
  int m_n;
  int m_outputs;
  std::vector<std::uint8_t> m_in;
  std::vector<std::uint8_t> m_out;
  std::vector<char> m_known;
};

}  // namespace

Eigen::MatrixXd calc_gm(int n, double g) {
  if (n < 1) throw std::invalid_argument("The ghost-mixing matrix needs at least one view");
  if (!(g >= 0 && g <= 1))
    throw std::invalid_argument("The de-ghosting coefficient g must lie between 0 and 1");
  Eigen::MatrixXd gm = Eigen::MatrixXd::Zero(n, n);
  if (n == 1) {
    gm(0, 0) = 1;
  } else if (n == 2) {
    gm << 1 - g, g, g, 1 - g;
  } else {
    for (int i = 0; i < n; ++i) {
      gm(i, i) = 1 - 2 * g;
      gm(i, (i + 1) % n) = g;
      gm(i, (i + n - 1) % n) = g;
    }
  }
  return gm;
}

CorrectedViews compute_corrected(const Eigen::MatrixXd& gm, const imaging::Sequence& ims, int l1, int l2,
                                 imaging::Progress& progress, Simulation simulation) {
  check_views(ims);
  check_levels(l1, l2);
  const int n = static_cast<int>(ims.size());
  const Eigen::MatrixXd inv = inverse_of(gm, ims.size());
  const auto table = level_table(l1, l2);

  const imaging::Image& first = ims.front();
  const int width = first.width(), height = first.height(), bands = first.bands();
  CorrectedViews result;
  for (int k = 0; k < n; ++k) {
    result.corrected.push_back(imaging::Image::uninitialized(width, height, first.mode()));
    if (simulation == Simulation::build)
      result.simulated.push_back(imaging::Image::uninitialized(width, height, first.mode()));
  }
  std::atomic<bool> clipped{false};
  const std::ptrdiff_t samples = static_cast<std::ptrdiff_t>(width) * bands;

  auto correct_rows = [&](std::ptrdiff_t begin, std::ptrdiff_t end) {
    std::vector<double> m(n), c(n);
    std::vector<const std::uint8_t*> in(n);
    std::vector<std::uint8_t*> out_c(n), out_s(n);
    // Per band: the corrected values, then the simulated ones.
    RepeatedVectors repeats(bands, n, 2 * n);
    bool any = false;
    for (std::ptrdiff_t y = begin; y < end; ++y) {
      for (int k = 0; k < n; ++k) {
        in[k] = ims[k].row(static_cast<int>(y));
        out_c[k] = result.corrected[k].row(static_cast<int>(y));
        if (simulation == Simulation::build) out_s[k] = result.simulated[k].row(static_cast<int>(y));
      }
      for (std::ptrdiff_t s = 0; s < samples; ++s) {
        const int b = static_cast<int>(s % bands);
        const std::uint8_t* done = repeats.find(b, in, s);
        if (!done) {
          for (int k = 0; k < n; ++k) m[k] = table[in[k][s]];
          any |= correct_vector(m.data(), inv, c.data(), n);
          std::uint8_t* const made = repeats.results(b);
          for (int k = 0; k < n; ++k) {
            made[k] = to_8bit(c[k]);
            if (simulation == Simulation::skip) continue;
            double seen = 0;
            for (int j = 0; j < n; ++j) seen += c[j] * gm(j, k);
            made[n + k] = to_8bit(seen);
          }
          done = made;
        }
        for (int k = 0; k < n; ++k) out_c[k][s] = done[k];
        if (simulation == Simulation::build)
          for (int k = 0; k < n; ++k) out_s[k][s] = done[n + k];
      }
    }
    if (any) clipped = true;
  };

  // Small images (thumbnails, pattern rows) are not worth a second thread.
  const std::ptrdiff_t grain = std::max<std::ptrdiff_t>(1, 65536 / std::max<std::ptrdiff_t>(1, samples * n));
  progress.fraction(0);
  for (int top = 0; top < height; top += rows_per_block) {
    progress.check();
    imaging::parallel_for(top, std::min(height, top + rows_per_block), correct_rows, grain);
    progress.fraction(std::min(1.0, static_cast<double>(top + rows_per_block) / height));
  }
  result.clipped = clipped;
  return result;
}

imaging::Image simulated_view(const Eigen::MatrixXd& gm, const imaging::Sequence& ims, int l1, int l2,
                              int k) {
  check_views(ims);
  check_levels(l1, l2);
  const int n = static_cast<int>(ims.size());
  if (k < 0 || k >= n)
    throw std::invalid_argument("There is no view " + std::to_string(k + 1) + " among " + std::to_string(n));
  const Eigen::MatrixXd inv = inverse_of(gm, ims.size());
  const auto table = level_table(l1, l2);
  // The views seen through view k, in the order compute_corrected sums them; the others
  // add exact zeros there, so leaving them out changes no value.
  std::vector<int> leaking;
  for (int j = 0; j < n; ++j)
    if (gm(j, k) != 0) leaking.push_back(j);

  const imaging::Image& first = ims.front();
  imaging::Image result = imaging::Image::uninitialized(first.width(), first.height(), first.mode());
  const std::ptrdiff_t samples = static_cast<std::ptrdiff_t>(first.width()) * first.bands();
  // Samples are taken a run at a time, each product summed over the views in the order
  // corrected_value sums it, so the loops over a run vectorise and every value stays the
  // same as the full correction's.
  auto simulate_rows = [&](std::ptrdiff_t begin, std::ptrdiff_t end) {
    constexpr std::ptrdiff_t run = 256;
    std::vector<double> mapped(static_cast<std::size_t>(n) * run), c(run), seen(run);
    std::vector<const std::uint8_t*> in(n);
    for (std::ptrdiff_t y = begin; y < end; ++y) {
      for (int i = 0; i < n; ++i) in[i] = ims[i].row(static_cast<int>(y));
      std::uint8_t* out = result.row(static_cast<int>(y));
      for (std::ptrdiff_t first_sample = 0; first_sample < samples; first_sample += run) {
        const std::ptrdiff_t length = std::min(run, samples - first_sample);
        for (int i = 0; i < n; ++i) {
          double* const row = &mapped[static_cast<std::size_t>(i) * run];
          const std::uint8_t* const source = in[i] + first_sample;
          for (std::ptrdiff_t t = 0; t < length; ++t) row[t] = table[source[t]];
        }
        std::fill_n(seen.begin(), length, 0.0);
        for (int j : leaking) {
          std::fill_n(c.begin(), length, 0.0);
          for (int i = 0; i < n; ++i) {
            const double weight = inv(i, j);
            const double* const row = &mapped[static_cast<std::size_t>(i) * run];
            for (std::ptrdiff_t t = 0; t < length; ++t) c[t] += row[t] * weight;
          }
          // Clipped as corrected_value clips (not reported: the preview shows it).
          const double leak = gm(j, k);
          for (std::ptrdiff_t t = 0; t < length; ++t)
            seen[t] += std::clamp(snap_whole(c[t]), 0.0, 255.0) * leak;
        }
        for (std::ptrdiff_t t = 0; t < length; ++t) out[first_sample + t] = to_8bit(seen[t]);
      }
    }
  };
  const std::ptrdiff_t grain = std::max<std::ptrdiff_t>(1, 65536 / std::max<std::ptrdiff_t>(1, samples * n));
  imaging::parallel_for(0, first.height(), simulate_rows, grain);
  return result;
}

std::vector<std::vector<std::uint8_t>> distinct_view_vectors(const imaging::Sequence& ims) {
  check_views(ims);
  const std::size_t n = ims.size();
  const std::size_t samples = ims.front().byte_size();
  // Byte strings as keys: cheap to compare and hash-free.
  std::set<std::string> seen;
  std::string v(n, '\0');
  for (std::size_t s = 0; s < samples; ++s) {
    for (std::size_t k = 0; k < n; ++k) v[k] = static_cast<char>(ims[k].data()[s]);
    seen.insert(v);
  }
  std::vector<std::vector<std::uint8_t>> vectors;
  for (const std::string& key : seen) vectors.emplace_back(key.begin(), key.end());
  return vectors;
}

bool correction_clips(const Eigen::MatrixXd& gm, const std::vector<std::vector<std::uint8_t>>& vectors,
                      int l1, int l2) {
  check_levels(l1, l2);
  if (vectors.empty()) return false;
  const int n = static_cast<int>(vectors.front().size());
  const Eigen::MatrixXd inv = inverse_of(gm, vectors.front().size());
  const auto table = level_table(l1, l2);
  std::vector<double> m(n), c(n);
  for (const auto& v : vectors) {
    for (int k = 0; k < n; ++k) m[k] = table[v[k]];
    if (correct_vector(m.data(), inv, c.data(), n)) return true;
  }
  return false;
}

}  // namespace lenticular
