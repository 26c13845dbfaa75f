// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/align/direct_alignment.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <Eigen/Dense>

#include "imaging/align/phase_correlation.h"
#include "imaging/parallel.h"

namespace imaging {

namespace {

constexpr double blur_sigma = 1.0;
constexpr int min_region_side = 32;
// The region's shorter side on the coarsest level: enough pixels for phase correlation
// and for a first estimate of turn and scale.
constexpr int coarsest_side = 48;
constexpr int max_levels = 6;
constexpr std::size_t sample_budget = 250000;
// Samples per block of the sums: fixed, so the sums are the same for any thread count.
constexpr std::size_t block = 4096;
// Smallest texture the region must hold in every direction: the smaller eigenvalue of
// the mean structure tensor (squared grey levels per pixel) on the second level, where
// sensor noise is mostly smoothed away and a fine texture still shows.
constexpr double min_texture = 0.5;
// A match below this correlation, or one that keeps less than this share of the region
// as inliers, is no match.
constexpr double min_correlation = 0.3;
constexpr double min_inliers = 0.3;
// What a hand-held drift can be.
constexpr double max_turn_degrees = 20;
constexpr double max_scale_change = 0.3;

struct Sample {
  float ux, uy;  // position, normalised coordinates
  float t;       // the reference's grey level
  float gx, gy;  // its gradient in normalised coordinates
};

/// Normalised coordinates: centred on the region, square units, about ±1 over it, so
/// the parameters of every model are of one order and the normal equations well
/// conditioned.
struct Frame {
  double cx = 0, cy = 0, r = 1, aspect = 1;
  Matrix3 to_normal() const { return {{{aspect / r, 0, -aspect * cx / r}, {0, 1 / r, -cy / r}, {0, 0, 1}}}; }
  Matrix3 to_pixel() const { return {{{r / aspect, 0, cx}, {0, r, cy}, {0, 0, 1}}}; }
};

struct Level {
  int scale = 1;
  std::vector<Sample> samples;
};

/// The region on a level of scale s: the level's pixels whose level-0 position lies in
/// it, less a pixel at the plane's edges (central differences need both neighbours).
Box level_box(const Box& region, int s, int width, int height) {
  const auto up = [s](int v) { return (v + s - 1) / s; };
  Box box{up(region.left), up(region.top), (region.right - 1) / s + 1, (region.bottom - 1) / s + 1};
  box.left = std::max(box.left, 1);
  box.top = std::max(box.top, 1);
  box.right = std::min(box.right, width - 1);
  box.bottom = std::min(box.bottom, height - 1);
  return box;
}

double squared_gradient(const Plane& p, int x, int y) {
  const double gx = 0.5 * (p.at(x + 1, y) - p.at(x - 1, y)), gy = 0.5 * (p.at(x, y + 1) - p.at(x, y - 1));
  return gx * gx + gy * gy;
}

/// The smaller eigenvalue of the mean structure tensor over the box.
double texture(const Plane& p, const Box& box) {
  double xx = 0, xy = 0, yy = 0;
  for (int y = box.top; y < box.bottom; ++y)
    for (int x = box.left; x < box.right; ++x) {
      const double gx = 0.5 * (p.at(x + 1, y) - p.at(x - 1, y)), gy = 0.5 * (p.at(x, y + 1) - p.at(x, y - 1));
      xx += gx * gx;
      xy += gx * gy;
      yy += gy * gy;
    }
  const double n = std::max(1.0, static_cast<double>(box.width()) * box.height());
  xx /= n;
  xy /= n;
  yy /= n;
  return 0.5 * (xx + yy) - std::sqrt(0.25 * (xx - yy) * (xx - yy) + xy * xy);
}

/// The region's samples on one level: every pixel, or when there are more than the budget,
/// the pixel of strongest gradient in each block of b × b.
Level level_samples(const Plane& p, const Box& box, int s, const Frame& frame) {
  Level level;
  level.scale = s;
  if (box.width() <= 0 || box.height() <= 0) return level;
  const std::size_t count = static_cast<std::size_t>(box.width()) * static_cast<std::size_t>(box.height());
  const int b = count <= sample_budget
                    ? 1
                    : static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count) / sample_budget)));
  const auto add = [&](int x, int y) {
    const double gx = 0.5 * (p.at(x + 1, y) - p.at(x - 1, y)), gy = 0.5 * (p.at(x, y + 1) - p.at(x, y - 1));
    const double x0 = static_cast<double>(s) * x, y0 = static_cast<double>(s) * y;
    level.samples.push_back({static_cast<float>(frame.aspect * (x0 - frame.cx) / frame.r),
                             static_cast<float>((y0 - frame.cy) / frame.r), p.at(x, y),
                             static_cast<float>(gx * frame.r / (frame.aspect * s)),
                             static_cast<float>(gy * frame.r / s)});
  };
  for (int by = box.top; by < box.bottom; by += b)
    for (int bx = box.left; bx < box.right; bx += b) {
      int best_x = bx, best_y = by;
      double best = -1;
      for (int y = by; y < std::min(by + b, box.bottom); ++y)
        for (int x = bx; x < std::min(bx + b, box.right); ++x)
          if (const double g = squared_gradient(p, x, y); g > best) {
            best = g;
            best_x = x;
            best_y = y;
          }
      add(best_x, best_y);
    }
  return level;
}

Plane crop_plane(const Plane& p, const Box& box) {
  Plane out(box.width(), box.height());
  for (int y = 0; y < box.height(); ++y)
    for (int x = 0; x < box.width(); ++x) out.row(y)[x] = p.at(box.left + x, box.top + y);
  return out;
}

// ---------------------------------------------------------------- motion steps

/// The matrix of a parameter step (in normalised coordinates).
Matrix3 step_matrix(Motion motion, const double* p) {
  switch (motion) {
    case Motion::translation: return {{{1, 0, p[0]}, {0, 1, p[1]}, {0, 0, 1}}};
    case Motion::rigid: {
      const double c = std::cos(p[0]), s = std::sin(p[0]);
      return {{{c, -s, p[1]}, {s, c, p[2]}, {0, 0, 1}}};
    }
    case Motion::similarity: return {{{1 + p[0], -p[1], p[2]}, {p[1], 1 + p[0], p[3]}, {0, 0, 1}}};
    case Motion::projective: return {{{1 + p[0], p[1], p[2]}, {p[3], 1 + p[4], p[5]}, {p[6], p[7], 1}}};
  }
  return identity_matrix();
}

/// The steepest-descent row of a sample: its gradient times the model's Jacobian at the
/// identity.
int steepest_descent(Motion motion, const Sample& s, double* sd) {
  const double x = s.ux, y = s.uy, gx = s.gx, gy = s.gy;
  switch (motion) {
    case Motion::translation:
      sd[0] = gx, sd[1] = gy;
      return 2;
    case Motion::rigid:
      sd[0] = -y * gx + x * gy, sd[1] = gx, sd[2] = gy;
      return 3;
    case Motion::similarity:
      sd[0] = x * gx + y * gy, sd[1] = -y * gx + x * gy, sd[2] = gx, sd[3] = gy;
      return 4;
    case Motion::projective:
      sd[0] = x * gx, sd[1] = y * gx, sd[2] = gx, sd[3] = x * gy, sd[4] = y * gy, sd[5] = gy;
      sd[6] = -x * x * gx - x * y * gy, sd[7] = -x * y * gx - y * y * gy;
      return 8;
  }
  return 0;
}

/// The matrix brought back exactly into its model after a product (rounding would let a
/// turn grow a shear over many steps).
Matrix3 in_model(Motion motion, const Matrix3& m) {
  const Matrix3 n = [&] {
    Matrix3 k = m;
    for (auto& row : k)
      for (double& v : row) v /= m[2][2];
    return k;
  }();
  switch (motion) {
    case Motion::translation: return {{{1, 0, n[0][2]}, {0, 1, n[1][2]}, {0, 0, 1}}};
    case Motion::rigid: {
      const double angle = std::atan2(n[1][0] - n[0][1], n[0][0] + n[1][1]);
      return {{{std::cos(angle), -std::sin(angle), n[0][2]}, {std::sin(angle), std::cos(angle), n[1][2]}, {0, 0, 1}}};
    }
    case Motion::similarity: {
      const double c = 0.5 * (n[0][0] + n[1][1]), s = 0.5 * (n[1][0] - n[0][1]);
      return {{{c, -s, n[0][2]}, {s, c, n[1][2]}, {0, 0, 1}}};
    }
    case Motion::projective: return n;
  }
  return n;
}

/// Largest movement, in level-0 pixels, of the region's corners under a step.
double corner_movement(const Matrix3& step, const Frame& frame, double half_w, double half_h) {
  double largest = 0;
  for (const double sx : {-half_w, half_w})
    for (const double sy : {-half_h, half_h}) {
      const double w = step[2][0] * sx + step[2][1] * sy + step[2][2];
      const double x = (step[0][0] * sx + step[0][1] * sy + step[0][2]) / w;
      const double y = (step[1][0] * sx + step[1][1] * sy + step[1][2]) / w;
      largest = std::max(largest, std::hypot((x - sx) * frame.r / frame.aspect, (y - sy) * frame.r));
    }
  return std::isfinite(largest) ? largest : 1e300;
}

// ---------------------------------------------------------------- one level of Gauss-Newton

enum class Weighting { huber, tukey };

struct Sums {
  double n = 0, i = 0, t = 0, ii = 0, it = 0, tt = 0;  // unweighted, for the correlation
  double w = 0, wi = 0, wt = 0, wii = 0, wit = 0;      // weighted, for gain and offset
  std::size_t valid = 0;
  void add(const Sums& o) {
    n += o.n, i += o.i, t += o.t, ii += o.ii, it += o.it, tt += o.tt;
    w += o.w, wi += o.wi, wt += o.wt, wii += o.wii, wit += o.wit;
    valid += o.valid;
  }
};

struct Normal {
  Eigen::Matrix<double, 8, 8> h = Eigen::Matrix<double, 8, 8>::Zero();
  Eigen::Matrix<double, 8, 1> b = Eigen::Matrix<double, 8, 1>::Zero();
  double wee = 0, w = 0;
  void add(const Normal& o) {
    h += o.h, b += o.b;
    wee += o.wee, w += o.w;
  }
};

/// `fn(first, last, partial)` over fixed blocks of `count` samples in parallel, the
/// partial results added in block order.
template <class Partial, class Fn>
Partial blockwise(std::size_t count, Fn&& fn) {
  const std::size_t blocks = (count + block - 1) / block;
  std::vector<Partial> partial(blocks);
  parallel_for(0, static_cast<std::ptrdiff_t>(blocks), [&](std::ptrdiff_t b0, std::ptrdiff_t b1) {
    for (auto b = b0; b < b1; ++b) {
      const std::size_t first = static_cast<std::size_t>(b) * block;
      fn(first, std::min(first + block, count), partial[static_cast<std::size_t>(b)]);
    }
  });
  Partial total;
  for (const Partial& p : partial) total.add(p);
  return total;
}

class LevelSolver {
 public:
  LevelSolver(const Level& level, const Plane& view, const Frame& frame)
      : m_samples(level.samples), m_view(view), m_frame(frame), m_scale(level.scale),
        m_warped(level.samples.size()), m_weight(level.samples.size(), 1.0f),
        m_valid(level.samples.size(), 0) {}

  /// One step from `n` (normalised reference → view). Returns the step's matrix, or a
  /// failure in `failure`.
  Matrix3 step(const Matrix3& n, Motion motion, Weighting weighting, std::string& failure) {
    const Sums sums = sample_view(n);
    if (sums.valid < std::max<std::size_t>(m_samples.size() / 2, 16)) {
      failure = "the region leaves the view";
      return identity_matrix();
    }
    m_correlation = correlation(sums);
    const double mean_i = sums.wi / sums.w, mean_t = sums.wt / sums.w;
    const double var_i = sums.wii / sums.w - mean_i * mean_i, cov = sums.wit / sums.w - mean_i * mean_t;
    if (!(var_i > 1e-4)) {
      failure = "too little texture in the view";
      return identity_matrix();
    }
    const double gain = cov / var_i, offset = mean_t - gain * mean_i;
    if (!(gain > 0.1 && gain < 10)) {
      failure = "the view does not match the main view";
      return identity_matrix();
    }
    const double sigma = residual_scale(gain, offset);
    const Normal normal = normal_equations(motion, weighting, gain, offset, sigma);
    m_residual = normal.w > 0 ? std::sqrt(normal.wee / normal.w) : 0;
    m_inliers = normal.w / static_cast<double>(sums.valid);
    const int k = parameter_count(motion);
    const Eigen::MatrixXd h = normal.h.topLeftCorner(k, k).selfadjointView<Eigen::Upper>();
    const Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> eigen(h, Eigen::EigenvaluesOnly);
    const double largest = eigen.eigenvalues().maxCoeff(), smallest = eigen.eigenvalues().minCoeff();
    if (!(largest > 0) || !(smallest > 1e-9 * largest)) {
      failure = "too little texture in the region for this model";
      return identity_matrix();
    }
    const Eigen::VectorXd dp = h.ldlt().solve(normal.b.head(k));
    return step_matrix(motion, dp.data());
  }

  double residual() const { return m_residual; }
  double correlation() const { return m_correlation; }
  double inliers() const { return m_inliers; }

 private:
  /// Warps the view at every sample; sums for the gain, the offset and the correlation.
  Sums sample_view(const Matrix3& n) {
    const Matrix3 m = n;
    const double lim_x = m_view.width - 2, lim_y = m_view.height - 2;
    return blockwise<Sums>(m_samples.size(), [&](std::size_t first, std::size_t last, Sums& s) {
      for (std::size_t i = first; i < last; ++i) {
        const Sample& q = m_samples[i];
        const double w = m[2][0] * q.ux + m[2][1] * q.uy + m[2][2];
        const double vx = (m[0][0] * q.ux + m[0][1] * q.uy + m[0][2]) / w;
        const double vy = (m[1][0] * q.ux + m[1][1] * q.uy + m[1][2]) / w;
        const double px = (m_frame.cx + m_frame.r * vx / m_frame.aspect) / m_scale;
        const double py = (m_frame.cy + m_frame.r * vy) / m_scale;
        const bool inside = px >= 1 && py >= 1 && px < lim_x && py < lim_y;
        m_valid[i] = inside;
        if (!inside) continue;
        const double v = sample_cubic(m_view, px, py), t = q.t, wt = m_weight[i];
        m_warped[i] = static_cast<float>(v);
        s.n += 1, s.i += v, s.t += t, s.ii += v * v, s.it += v * t, s.tt += t * t;
        s.w += wt, s.wi += wt * v, s.wt += wt * t, s.wii += wt * v * v, s.wit += wt * v * t;
        ++s.valid;
      }
    });
  }

  static double correlation(const Sums& s) {
    const double vi = s.ii - s.i * s.i / s.n, vt = s.tt - s.t * s.t / s.n, c = s.it - s.i * s.t / s.n;
    return vi > 0 && vt > 0 ? c / std::sqrt(vi * vt) : 0;
  }

  /// 1.4826 × the median absolute residual: the noise's standard deviation when most
  /// samples fit. Never below a quarter of a grey level, so noiseless views keep weights.
  double residual_scale(double gain, double offset) {
    m_abs.clear();
    for (std::size_t i = 0; i < m_samples.size(); ++i)
      if (m_valid[i]) m_abs.push_back(std::abs(static_cast<float>(gain * m_warped[i] + offset - m_samples[i].t)));
    auto middle = m_abs.begin() + static_cast<std::ptrdiff_t>(m_abs.size() / 2);
    std::nth_element(m_abs.begin(), middle, m_abs.end());
    return std::max(1.4826 * *middle, 0.25);
  }

  Normal normal_equations(Motion motion, Weighting weighting, double gain, double offset, double sigma) {
    const double tukey_c = 4.685 * sigma, huber_k = 1.345 * sigma;
    return blockwise<Normal>(m_samples.size(), [&](std::size_t first, std::size_t last, Normal& out) {
      double sd[8];
      for (std::size_t i = first; i < last; ++i) {
        if (!m_valid[i]) {
          m_weight[i] = 0;
          continue;
        }
        const double e = gain * m_warped[i] + offset - m_samples[i].t, a = std::abs(e);
        double w;
        if (weighting == Weighting::tukey) {
          const double u = a / tukey_c;
          w = u < 1 ? (1 - u * u) * (1 - u * u) : 0;
        } else {
          w = a <= huber_k ? 1 : huber_k / a;
        }
        m_weight[i] = static_cast<float>(w);
        if (w == 0) continue;
        const int k = steepest_descent(motion, m_samples[i], sd);
        for (int r = 0; r < k; ++r) {
          const double wr = w * sd[r];
          out.b[r] += wr * e;
          for (int c = r; c < k; ++c) out.h(r, c) += wr * sd[c];
        }
        out.wee += w * e * e;
        out.w += w;
      }
    });
  }

  const std::vector<Sample>& m_samples;
  const Plane& m_view;
  Frame m_frame;
  int m_scale;
  std::vector<float> m_warped;
  std::vector<float> m_weight;
  std::vector<char> m_valid;
  std::vector<float> m_abs;
  double m_residual = 0, m_correlation = 0, m_inliers = 0;
};

std::string steps_text(int steps) { return std::to_string(steps) + (steps == 1 ? " step" : " steps"); }

}  // namespace

struct AlignmentReference::Data {
  int width = 0, height = 0;
  Box region;
  double aspect = 1;
  Frame frame;
  int levels = 1;
  std::vector<Level> level;  // by pyramid level, finest first
  Plane coarsest;            // the reference's coarsest level, for the first shift
  Box coarse_region;         // the region on it
};

AlignmentReference::AlignmentReference(const Image& reference, const Box& region, double aspect)
    : m_data(std::make_unique<Data>()) {
  Data& d = *m_data;
  d.width = reference.width();
  d.height = reference.height();
  d.aspect = aspect > 0 && std::isfinite(aspect) ? aspect : 1;
  d.region = {std::max(region.left, 0), std::max(region.top, 0), std::min(region.right, d.width),
              std::min(region.bottom, d.height)};
  const int side = std::min(d.region.width(), d.region.height());
  if (side < min_region_side)
    throw AlignmentError("The region must be at least " + std::to_string(min_region_side) + " × " +
                         std::to_string(min_region_side) + " pixels inside the view");
  d.frame.cx = 0.5 * (d.region.left + d.region.right - 1);
  d.frame.cy = 0.5 * (d.region.top + d.region.bottom - 1);
  d.frame.r = 0.5 * std::hypot(d.region.width() * d.aspect, d.region.height());
  d.frame.aspect = d.aspect;
  d.levels = 1;
  while (d.levels < max_levels && (side >> d.levels) >= coarsest_side) ++d.levels;

  const std::vector<Plane> planes = pyramid(gaussian_blur(grey_plane(reference), blur_sigma), d.levels);
  const int texture_level = std::min(1, d.levels - 1);
  const Plane& tp = planes[static_cast<std::size_t>(texture_level)];
  if (texture(tp, level_box(d.region, 1 << texture_level, tp.width, tp.height)) < min_texture)
    throw AlignmentError("The region has too little texture to align on");
  for (int k = 0; k < d.levels; ++k) {
    const Plane& p = planes[static_cast<std::size_t>(k)];
    d.level.push_back(level_samples(p, level_box(d.region, 1 << k, p.width, p.height), 1 << k, d.frame));
  }
  d.coarsest = planes.back();
  const int s = 1 << (d.levels - 1);
  d.coarse_region = {(d.region.left + s - 1) / s, (d.region.top + s - 1) / s, (d.region.right - 1) / s + 1,
                     (d.region.bottom - 1) / s + 1};
}

AlignmentReference::~AlignmentReference() = default;
AlignmentReference::AlignmentReference(AlignmentReference&&) noexcept = default;
AlignmentReference& AlignmentReference::operator=(AlignmentReference&&) noexcept = default;
int AlignmentReference::width() const { return m_data->width; }
int AlignmentReference::height() const { return m_data->height; }
const Box& AlignmentReference::region() const { return m_data->region; }
double AlignmentReference::aspect() const { return m_data->aspect; }

namespace {

/// The first guess on the coarsest level: the region, faded at its edges, found by phase
/// correlation in a window of the view twice its size around it.
PhaseShift coarse_shift(const AlignmentReference::Data& d, const Plane& view) {
  const Box& r = d.coarse_region;
  const int margin_x = r.width() / 2, margin_y = r.height() / 2;
  const Box window{std::max(r.left - margin_x, 0), std::max(r.top - margin_y, 0),
                   std::min(r.right + margin_x, view.width), std::min(r.bottom + margin_y, view.height)};
  const Plane region = tapered(crop_plane(d.coarsest, r));
  Plane placed(window.width(), window.height());
  for (int y = 0; y < region.height; ++y)
    std::copy(region.row(y), region.row(y) + region.width, placed.row(y + r.top - window.top) + (r.left - window.left));
  return phase_correlation(placed, tapered(crop_plane(view, window)));
}

/// Turn and scale change of a normalised matrix, for the check against a hand-held drift.
bool plausible(const Matrix3& n) {
  const double a = n[0][0] / n[2][2], b = n[0][1] / n[2][2], c = n[1][0] / n[2][2], d = n[1][1] / n[2][2];
  const double turn = std::abs(std::atan2(c - b, a + d)) * 180 / std::numbers::pi;
  const double scale = std::sqrt(std::abs(a * d - b * c));
  const bool flat = std::abs(n[2][0] / n[2][2]) < 0.5 && std::abs(n[2][1] / n[2][2]) < 0.5;
  return flat && a * d - b * c > 0 && turn <= max_turn_degrees && std::abs(scale - 1) <= max_scale_change;
}

}  // namespace

AlignmentEstimate estimate_alignment(const AlignmentReference& reference, const Image& view, Motion motion) {
  const AlignmentReference::Data& d = reference.data();
  if (view.width() != d.width || view.height() != d.height)
    throw ImageError("A view of " + std::to_string(view.width()) + " × " + std::to_string(view.height()) +
                     " pixels cannot be aligned to one of " + std::to_string(d.width) + " × " +
                     std::to_string(d.height));
  const std::vector<Plane> planes = pyramid(gaussian_blur(grey_plane(view), blur_sigma), d.levels);
  AlignmentEstimate estimate;

  const int top = d.levels - 1, top_scale = 1 << top;
  const PhaseShift shift = coarse_shift(d, planes.back());
  Matrix3 n = identity_matrix();
  n[0][2] = d.frame.aspect * shift.dx * top_scale / d.frame.r;
  n[1][2] = shift.dy * top_scale / d.frame.r;

  const double half_w = 0.5 * d.region.width() * d.aspect / d.frame.r, half_h = 0.5 * d.region.height() / d.frame.r;
  for (int k = top; k >= 0; --k) {
    const Level& level = d.level[static_cast<std::size_t>(k)];
    LevelSolver solver(level, planes[static_cast<std::size_t>(k)], d.frame);
    // Eight parameters need the detail of the finer levels; the coarse ones settle the
    // similarity first.
    const Motion model = motion == Motion::projective && k == top && top > 0 ? Motion::similarity : motion;
    const bool finest = k == 0;
    const int limit = finest ? 40 : 25;
    const double tolerance = finest ? 1e-3 : 0.01 * level.scale;
    bool settled = false;
    for (int step = 0; step < limit && !settled; ++step) {
      const Weighting weighting = k == top && step < 3 ? Weighting::huber : Weighting::tukey;
      const Matrix3 dp = solver.step(n, model, weighting, estimate.failure);
      ++estimate.iterations;
      if (!estimate.failure.empty()) return estimate;
      n = in_model(model, multiply(n, inverse(dp)));
      if (!plausible(n)) {
        estimate.failure = "the estimate is far beyond a hand-held drift";
        return estimate;
      }
      settled = corner_movement(dp, d.frame, half_w, half_h) < tolerance;
    }
    if (finest && !settled) {
      estimate.failure = "no convergence after " + steps_text(limit);
      return estimate;
    }
    if (finest) {
      estimate.residual = solver.residual();
      estimate.correlation = solver.correlation();
      estimate.inliers = solver.inliers();
    }
  }
  if (estimate.correlation < min_correlation || estimate.inliers < min_inliers) {
    estimate.failure = "the view does not match the main view over the region";
    return estimate;
  }
  const Matrix3 to_view = multiply(d.frame.to_pixel(), multiply(n, d.frame.to_normal()));
  estimate.reference_to_view = in_model(Motion::projective, to_view);
  estimate.view_to_reference = in_model(Motion::projective, inverse(to_view));
  return estimate;
}

}  // namespace imaging
