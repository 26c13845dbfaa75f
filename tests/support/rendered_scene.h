// SPDX-License-Identifier: GPL-3.0-or-later
// A rendered scene for judging optical flow: textured objects at several depths in front
// of a textured background. Viewed from position s (in view steps), every layer shifts
// horizontally by its depth factor × parallax × width × s, so objects move by depth from
// view to view, occluding and revealing each other. The renderer supersamples 3 × 3, so
// views at half steps are true in-between views to hold out.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "imaging/image.h"

namespace test_support {

struct SceneLayer {
  double depth;            // shift factor: 0 stays, 1 moves by the full parallax
  double cx, cy, rx, ry;   // ellipse or box, as fractions of the view
  bool box;
  double hue[3];           // base colour 0..1
  // Texture: sinusoids from coarse to fine (cycles per pixel at 900 pixels wide), with
  // amplitudes falling with frequency as in natural images.
  static constexpr int waves = 7;
  double freq[waves], cosa[waves], sina[waves], phase[waves], amp[waves], tint[3];
};

inline std::vector<SceneLayer> scene_layers(unsigned seed) {
  auto next = [&seed]() {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<double>(seed >> 8) / 16777216.0;
  };
  auto texture = [&next](SceneLayer& l, double f_min) {
    for (int k = 0; k < SceneLayer::waves; ++k) {
      l.freq[k] = f_min * std::pow(1.8, k) * (0.8 + 0.4 * next());
      const double a = 3.14159265 * next();
      l.cosa[k] = std::cos(a);
      l.sina[k] = std::sin(a);
      l.phase[k] = 6.2831853 * next();
      l.amp[k] = 0.16 * std::pow(1.8, -0.6 * k);
    }
    for (double& t : l.tint) t = 0.6 + 0.8 * next();
  };
  std::vector<SceneLayer> layers;
  // Background first (depth −0.3: it moves a little the other way), then objects from
  // far to near.
  SceneLayer back{-0.3, 0.5, 0.5, 10, 10, true, {0.5, 0.5, 0.5}, {}, {}, {}, {}, {}, {}};
  texture(back, 0.003);
  layers.push_back(back);
  for (int i = 0; i < 9; ++i) {
    SceneLayer l{};
    l.depth = 0.1 + 0.9 * i / 8.0;
    l.cx = 0.1 + 0.8 * next();
    l.cy = 0.15 + 0.7 * next();
    l.rx = 0.06 + 0.12 * next();
    l.ry = 0.08 + 0.15 * next();
    l.box = next() < 0.4;
    for (double& h : l.hue) h = 0.2 + 0.6 * next();
    texture(l, 0.005);
    layers.push_back(l);
  }
  return layers;
}

/// The view at position s (whole numbers are the views, halves the held-out middles).
/// `parallax` is the shift of the nearest layer between neighbouring views, as a fraction
/// of the width.
inline imaging::Image render_view(int width, int height, double s, double parallax, unsigned seed = 11) {
  const std::vector<SceneLayer> layers = scene_layers(seed);
  imaging::Image im(width, height, imaging::Mode::RGB);
  const double scale = 900.0 / width;  // the scene looks the same at every size
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      double acc[3] = {0, 0, 0};
      for (int sy = 0; sy < 3; ++sy)
        for (int sx = 0; sx < 3; ++sx) {
          const double px = x + (sx - 1) / 3.0, py = y + (sy - 1) / 3.0;
          for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
            const SceneLayer& l = *it;
            // Layer coordinates: the layer moves right with s times its depth.
            const double lx = px - l.depth * parallax * width * s;
            const double dx = (lx / width - l.cx) / l.rx, dy = (py / height - l.cy) / l.ry;
            const bool inside = l.box ? (std::abs(dx) <= 1 && std::abs(dy) <= 1) : dx * dx + dy * dy <= 1;
            if (!inside) continue;
            double tex = 0;
            for (int k = 0; k < SceneLayer::waves; ++k)
              tex += l.amp[k] * std::sin(6.2831853 * l.freq[k] * scale * (lx * l.cosa[k] + py * l.sina[k]) + l.phase[k]);
            for (int b = 0; b < 3; ++b) acc[b] += std::clamp(l.hue[b] + tex * l.tint[b], 0.0, 1.0);
            break;
          }
        }
      for (int b = 0; b < 3; ++b) im.at(x, y, b) = static_cast<std::uint8_t>(std::lround(acc[b] / 9 * 255));
    }
  return im;
}

/// Peak signal-to-noise ratio in dB of two images of the same size and mode.
inline double psnr(const imaging::Image& a, const imaging::Image& b) {
  double se = 0;
  for (std::size_t i = 0; i < a.byte_size(); ++i) {
    const double d = static_cast<double>(a.data()[i]) - b.data()[i];
    se += d * d;
  }
  const double mse = se / static_cast<double>(a.byte_size());
  return mse == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse);
}

}  // namespace test_support
