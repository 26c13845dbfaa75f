// SPDX-License-Identifier: GPL-3.0-or-later
// Views as a camera takes them, for benchmarks: a lit background, soft discs at different
// depths that shift from view to view, and a fine photographic texture with a little
// sensor grain. A 3000 × 2000 view is about 6 MB as PNG, as a photograph of that size.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "imaging/image.h"
#include "imaging/parallel.h"

namespace bench {

using imaging::Image;
using imaging::Mode;

struct Disc {
  double x, y, radius, depth;  // depth: parallax in pixels per view step
  double r, g, b;
};

// Smooth random values on a lattice of `scale` pixels, bilinearly interpolated: -1..1.
inline double lattice(std::int64_t i, std::int64_t j) {
  std::uint64_t h = static_cast<std::uint64_t>(i) * 0x9E3779B97F4A7C15ull ^
                    static_cast<std::uint64_t>(j) * 0xC2B2AE3D27D4EB4Full;
  h ^= h >> 31;
  h *= 0xBF58476D1CE4E5B9ull;
  h ^= h >> 29;
  return static_cast<double>(h >> 11) / static_cast<double>(1ull << 53) * 2.0 - 1.0;
}

inline double value_noise(double x, double y, double scale) {
  const double u = x / scale, v = y / scale;
  const double fu = std::floor(u), fv = std::floor(v);
  const double a = u - fu, b = v - fv;
  const auto i = static_cast<std::int64_t>(fu), j = static_cast<std::int64_t>(fv);
  return (1 - b) * ((1 - a) * lattice(i, j) + a * lattice(i + 1, j)) +
         b * ((1 - a) * lattice(i, j + 1) + a * lattice(i + 1, j + 1));
}

// One view of the scene, `step` views away from the centre.
inline void render_view(Image& view, double step) {
  static constexpr Disc discs[] = {
      {150, 600, 120, -2.0, 220, 60, 40},
      {330, 1100, 200, 0.0, 40, 150, 210},
      {460, 1600, 90, 1.5, 250, 220, 90},
      {250, 1800, 150, 3.0, 90, 200, 120},
  };
  imaging::parallel_for(0, view.height(), [&](std::ptrdiff_t y0, std::ptrdiff_t y1) {
    for (auto y = y0; y < y1; ++y) {
      std::uint8_t* p = view.row(static_cast<int>(y));
      for (int x = 0; x < view.width(); ++x, p += 3) {
        const double fy = static_cast<double>(y);
        double rgb[3] = {70 + 0.06 * x + 0.03 * fy, 90 + 0.05 * fy, 140 - 0.04 * x + 0.01 * fy};
        for (const Disc& d : discs) {
          const double dx = x - (d.x + d.depth * step), dy = fy - d.y;
          const double edge = std::clamp((d.radius - std::sqrt(dx * dx + dy * dy)) / 6.0, 0.0, 1.0);
          const double shade = 0.75 + 0.25 * (dy / d.radius);
          rgb[0] += edge * (d.r * shade - rgb[0]);
          rgb[1] += edge * (d.g * shade - rgb[1]);
          rgb[2] += edge * (d.b * shade - rgb[2]);
        }
        // Texture of a photographed surface at two scales, shifting with the background,
        // and a little sensor grain.
        const double u = x + 0.5 * step;
        const double texture =
            5.0 * value_noise(u, fy, 3.0) + 4.0 * value_noise(u, fy, 11.0) +
            1.5 * lattice(x * 7919 + static_cast<std::int64_t>(step * 2), static_cast<std::int64_t>(y));
        for (int c = 0; c < 3; ++c)
          p[c] = static_cast<std::uint8_t>(std::clamp(rgb[c] + texture, 0.0, 255.0));
      }
    }
  });
}

/// View `index` (from 0) of a sequence of 3000 × 2000 RGB views, the scene seen from one
/// view step further right each time.
inline Image camera_view(int index, int width = 3000, int height = 2000) {
  Image image(width, height, Mode::RGB);
  render_view(image, index);
  return image;
}

}  // namespace bench
