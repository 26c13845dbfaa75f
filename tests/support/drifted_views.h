// SPDX-License-Identifier: GPL-3.0-or-later
// Views of a hand-held sequence with a known drift, for judging alignment. The scene is a
// continuous function of the plane: a photograph-like texture (value noise over five
// octaves, falling in strength with frequency as in natural images, under soft-edged
// shapes and a colour gradient). A view is rendered by sending each of its pixels through
// a known transform into the scene and averaging 3 × 3 points over the pixel's area, as
// a sensor does; no resampling of another image is involved, so the true transform is
// exact. Noise is Gaussian, from a hash of the pixel, the same on every run.
//
// The layered scene adds depth: layers shift horizontally by their depth times the view's
// position (parallax), and every view may drift vertically as a whole.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "imaging/image.h"
#include "imaging/parallel.h"
#include "imaging/warp/map.h"

namespace test_support {

inline double hash_unit(std::int64_t i, std::int64_t j, std::uint64_t seed) {
  std::uint64_t h = static_cast<std::uint64_t>(i) * 0x9E3779B97F4A7C15ull ^
                    static_cast<std::uint64_t>(j) * 0xC2B2AE3D27D4EB4Full ^ seed * 0x165667B19E3779F9ull;
  h ^= h >> 31;
  h *= 0xBF58476D1CE4E5B9ull;
  h ^= h >> 29;
  h *= 0x94D049BB133111EBull;
  h ^= h >> 32;
  return static_cast<double>(h >> 11) / static_cast<double>(1ull << 53);
}

/// Smooth value noise, −1..1, on a lattice of `period` pixels with quintic fades (its
/// gradient is continuous).
inline double smooth_noise(double x, double y, double period, std::uint64_t seed) {
  const double u = x / period, v = y / period;
  const double fu = std::floor(u), fv = std::floor(v);
  const double a = u - fu, b = v - fv;
  const auto fade = [](double t) { return t * t * t * (t * (t * 6 - 15) + 10); };
  const double sa = fade(a), sb = fade(b);
  const auto i = static_cast<std::int64_t>(fu), j = static_cast<std::int64_t>(fv);
  const auto n = [&](std::int64_t di, std::int64_t dj) { return 2 * hash_unit(i + di, j + dj, seed) - 1; };
  return (1 - sb) * ((1 - sa) * n(0, 0) + sa * n(1, 0)) + sb * ((1 - sa) * n(0, 1) + sa * n(1, 1));
}

/// The photograph-like texture at scene point (x, y): an RGB colour 0..255.
inline std::array<double, 3> photo_colour(double x, double y, std::uint64_t seed) {
  static constexpr double periods[] = {90, 37, 15, 6.1, 2.6};
  static constexpr double strengths[] = {38, 24, 15, 9, 5};
  double t = 0;
  for (int k = 0; k < 5; ++k) t += strengths[k] * smooth_noise(x, y, periods[k], seed + static_cast<std::uint64_t>(k));
  // A second, coarse field tints the colour so that the bands differ.
  const double tint = smooth_noise(x, y, 140, seed + 11);
  std::array<double, 3> c{118 + t + 20 * tint, 112 + 0.9 * t, 104 + 0.8 * t - 18 * tint};
  // Soft-edged discs on a lattice of 160 pixels, one in most cells, as objects in a photo.
  const double cell = 160;
  const double ci = std::floor(x / cell), cj = std::floor(y / cell);
  // A disc lies in its cell and reaches at most 65 pixels out of it: the neighbouring
  // cells count only near the edges.
  const double reach = 65;
  const double near[3][2] = {{x - ci * cell, y - cj * cell}, {0, 0}, {(ci + 1) * cell - x, (cj + 1) * cell - y}};
  for (int di = -1; di <= 1; ++di)
    for (int dj = -1; dj <= 1; ++dj) {
      if (near[di + 1][0] >= reach || near[dj + 1][1] >= reach) continue;
      const auto i = static_cast<std::int64_t>(ci) + di, j = static_cast<std::int64_t>(cj) + dj;
      if (hash_unit(i, j, seed + 21) < 0.3) continue;
      const double cx = (static_cast<double>(i) + hash_unit(i, j, seed + 22)) * cell;
      const double cy = (static_cast<double>(j) + hash_unit(i, j, seed + 23)) * cell;
      const double radius = 20 + 45 * hash_unit(i, j, seed + 24);
      const double edge = std::clamp((radius - std::hypot(x - cx, y - cy)) / 1.5, 0.0, 1.0);
      if (edge <= 0) continue;
      const double shade = 0.5 + hash_unit(i, j, seed + 25);
      for (int b = 0; b < 3; ++b) {
        const double colour = shade * (70 + 120 * hash_unit(i, j, seed + 26 + static_cast<std::uint64_t>(b))) + 0.6 * t;
        c[static_cast<std::size_t>(b)] += edge * (colour - c[static_cast<std::size_t>(b)]);
      }
    }
  return c;
}

inline double gaussian_noise(std::int64_t x, std::int64_t y, std::uint64_t seed) {
  const double u1 = std::max(hash_unit(x, y, seed), 1e-12), u2 = hash_unit(x, y, seed + 1);
  return std::sqrt(-2 * std::log(u1)) * std::cos(6.283185307179586 * u2);
}

/// A width × height RGB view whose pixel (x, y) averages colour(px, py) over `samples` ×
/// `samples` points spread over its area, with Gaussian noise of `noise` grey levels.
template <class Colour>
imaging::Image render_view(int width, int height, int samples, double noise, std::uint64_t noise_seed,
                           Colour&& colour) {
  imaging::Image view(width, height, imaging::Mode::RGB);
  imaging::parallel_for(0, height, [&](std::ptrdiff_t y0, std::ptrdiff_t y1) {
    for (auto y = y0; y < y1; ++y)
      for (int x = 0; x < width; ++x) {
        std::array<double, 3> sum{0, 0, 0};
        for (int sy = 0; sy < samples; ++sy)
          for (int sx = 0; sx < samples; ++sx) {
            const auto c = colour(x + (sx + 0.5) / samples - 0.5, static_cast<double>(y) + (sy + 0.5) / samples - 0.5);
            for (std::size_t b = 0; b < 3; ++b) sum[b] += c[b];
          }
        for (int b = 0; b < 3; ++b) {
          const double v = sum[static_cast<std::size_t>(b)] / (samples * samples) +
                           noise * gaussian_noise(x, y * 3 + b, noise_seed);
          view.at(x, static_cast<int>(y), b) = static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L));
        }
      }
  });
  return view;
}

/// A width × height RGB view whose pixel (x, y) shows the scene at view_to_scene(x, y),
/// with Gaussian noise of `noise` grey levels.
inline imaging::Image photo_view(int width, int height, const imaging::Matrix3& view_to_scene, double noise,
                                 std::uint64_t noise_seed = 1, std::uint64_t scene_seed = 7, int samples = 3) {
  const imaging::Projective map(view_to_scene);
  return render_view(width, height, samples, noise, noise_seed, [&](double x, double y) {
    const imaging::Point p = map.map({x, y});
    return photo_colour(p.x, p.y, scene_seed);
  });
}

/// The matrix of a similarity about the point (cx, cy): scale, turn in degrees, then a
/// shift (dx, dy), sending view positions into the scene.
inline imaging::Matrix3 similarity_about(double cx, double cy, double scale, double degrees, double dx, double dy) {
  const double a = degrees * 3.141592653589793 / 180, c = scale * std::cos(a), s = scale * std::sin(a);
  return {{{c, -s, cx - c * cx + s * cy + dx}, {s, c, cy - s * cx - c * cy + dy}, {0, 0, 1}}};
}

/// A layer of the layered scene: a rectangle of the scene (or everything), moving by
/// `depth` pixels for every step of view position.
struct DepthLayer {
  double left, top, right, bottom;
  double depth;
  std::uint64_t seed;
};

/// View at `position` (in view steps from the main view) of layers given from near to far
/// (the last should cover everything), drifted vertically by `drift` pixels: a scene point
/// of layer l at (X, Y) shows at (X + depth_l × position, Y + drift).
inline imaging::Image layered_view(int width, int height, const std::vector<DepthLayer>& layers, double position,
                                   double drift, double noise, std::uint64_t noise_seed = 1, int samples = 3) {
  return render_view(width, height, samples, noise, noise_seed, [&](double vx, double y) {
    const double vy = y - drift;
    for (const DepthLayer& l : layers) {
      const double X = vx - l.depth * position;
      if (X >= l.left && X < l.right && vy >= l.top && vy < l.bottom) return photo_colour(X, vy, l.seed);
    }
    return std::array<double, 3>{0, 0, 0};
  });
}

/// Root mean square distance, in pixels, between where two matrices send the corners of a
/// width × height view.
inline double corner_error(const imaging::Matrix3& a, const imaging::Matrix3& b, int width, int height) {
  const imaging::Projective pa(a), pb(b);
  double sum = 0;
  for (const imaging::Point corner : {imaging::Point{0, 0}, imaging::Point{width - 1.0, 0},
                                      imaging::Point{0, height - 1.0}, imaging::Point{width - 1.0, height - 1.0}}) {
    const imaging::Point p = pa.map(corner), q = pb.map(corner);
    sum += (p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y);
  }
  return std::sqrt(sum / 4);
}

}  // namespace test_support
