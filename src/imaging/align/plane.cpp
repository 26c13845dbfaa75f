// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/align/plane.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "imaging/errors.h"
#include "imaging/parallel.h"

namespace imaging {

namespace {

/// One separable pass: every row of `in` convolved with the symmetric `kernel` (centre
/// first), edges repeated, into `out` of the same size; horizontal or vertical.
void convolve_rows(const Plane& in, Plane& out, const std::vector<float>& kernel) {
  // The kernel holds only its centre and one side, so three weights mean a radius of 2 and five
  // taps.
  const int radius = static_cast<int>(kernel.size()) - 1;
  const int w = in.width;
  parallel_for(0, in.height, [&](std::ptrdiff_t y0, std::ptrdiff_t y1) {
    // The scratch row belongs to one range of rows, so ranges running at once do not share it.
    // Repeating the edges here keeps the inner loop free of bounds checks.
    std::vector<float> padded(static_cast<std::size_t>(w + 2 * radius));
    for (auto y = y0; y < y1; ++y) {
      const float* src = in.row(static_cast<int>(y));
      // The clamp needs w of at least 1; gaussian_blur and half_size return empty planes before
      // they get here.
      for (int x = -radius; x < w + radius; ++x) padded[static_cast<std::size_t>(x + radius)] = src[std::clamp(x, 0, w - 1)];
      float* dst = out.row(static_cast<int>(y));
      const float* p = padded.data() + radius;
      for (int x = 0; x < w; ++x) {
        float sum = kernel[0] * p[x];
        for (int k = 1; k <= radius; ++k) sum += kernel[static_cast<std::size_t>(k)] * (p[x - k] + p[x + k]);
        dst[x] = sum;
      }
    }
  }, 16);
}

// Works a whole row at a time: the centre row sets `dst`, then each pair of rows k above and below
// is added. `in` and `out` must be different planes, since other output rows still read the
// unfiltered input.
void convolve_columns(const Plane& in, Plane& out, const std::vector<float>& kernel) {
  const int radius = static_cast<int>(kernel.size()) - 1;
  const int h = in.height, w = in.width;
  parallel_for(0, h, [&](std::ptrdiff_t y0, std::ptrdiff_t y1) {
    for (auto y = y0; y < y1; ++y) {
      float* dst = out.row(static_cast<int>(y));
      const float* centre = in.row(static_cast<int>(y));
      for (int x = 0; x < w; ++x) dst[x] = kernel[0] * centre[x];
      for (int k = 1; k <= radius; ++k) {
        // Row numbers are clamped to repeat the border: for y = 0 and k = 2, `above` is row 0 and
        // `below` is row 2, if there is one.
        const float* above = in.row(std::max(static_cast<int>(y) - k, 0));
        const float* below = in.row(std::min(static_cast<int>(y) + k, h - 1));
        const float weight = kernel[static_cast<std::size_t>(k)];
        for (int x = 0; x < w; ++x) dst[x] += weight * (above[x] + below[x]);
      }
    }
  }, 16);
}

Plane separable(const Plane& plane, const std::vector<float>& kernel) {
  Plane across(plane.width, plane.height), both(plane.width, plane.height);
  convolve_rows(plane, across, kernel);
  convolve_columns(across, both, kernel);
  return both;
}

}  // namespace

Plane::Plane(int w, int h) {
  // The check comes before the casts below, which would turn a negative side into an enormous
  // size.
  if (w < 0 || h < 0) throw ImageError("A plane cannot have a negative size");
  width = w;
  height = h;
  values.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0.0f);
}

Plane grey_plane(const Image& image) {
  Plane plane(image.width(), image.height());
  const int bands = image.bands();
  parallel_for(0, image.height(), [&](std::ptrdiff_t y0, std::ptrdiff_t y1) {
    for (auto y = y0; y < y1; ++y) {
      const std::uint8_t* src = image.row(static_cast<int>(y));
      float* dst = plane.row(static_cast<int>(y));
      if (bands == 1) {
        for (int x = 0; x < image.width(); ++x) dst[x] = src[x];
        continue;
      }
      // Stepping by `bands` skips any sample after the third. The pixel (100, 200, 50) gives 29.9
      // + 117.4 + 5.7 = 153.
      for (int x = 0; x < image.width(); ++x, src += bands)
        dst[x] = 0.299f * src[0] + 0.587f * src[1] + 0.114f * src[2];
    }
  }, 16);
  return plane;
}

Plane gaussian_blur(const Plane& plane, double sigma) {
  // Written as a negation so that a NaN sigma also returns the plane unchanged.
  if (!(sigma > 0) || plane.empty()) return plane;
  const int radius = std::max(1, static_cast<int>(std::ceil(3 * sigma)));
  std::vector<float> kernel(static_cast<std::size_t>(radius) + 1);
  double total = 0;
  for (int k = 0; k <= radius; ++k) {
    const double weight = std::exp(-0.5 * k * k / (sigma * sigma));
    kernel[static_cast<std::size_t>(k)] = static_cast<float>(weight);
    // Side weights count twice because the kernel is applied on both sides. For sigma 1 the total
    // is about 2.506, so the centre weight becomes about 0.399 and a flat area keeps its level.
    total += k == 0 ? weight : 2 * weight;
  }
  for (float& weight : kernel) weight = static_cast<float>(weight / total);
  return separable(plane, kernel);
}

Plane half_size(const Plane& plane) {
  if (plane.empty()) return plane;
  // Centre-first half of the binomial kernel: 6/16 + 2 · (4/16 + 1/16) = 1, so brightness is kept.
  // Smoothing before dropping pixels limits aliasing.
  const Plane smooth = separable(plane, {6.0f / 16, 4.0f / 16, 1.0f / 16});
  // Rounding up keeps the last sample inside: a width of 5 gives 3 and reads columns 0, 2 and 4. A
  // side of 1 stays 1, so a level never shrinks to nothing.
  Plane half((plane.width + 1) / 2, (plane.height + 1) / 2);
  for (int y = 0; y < half.height; ++y) {
    const float* src = smooth.row(2 * y);
    float* dst = half.row(y);
    for (int x = 0; x < half.width; ++x) dst[x] = src[2 * x];
  }
  return half;
}

// The base is always included, even when `levels` is 0 or less. Each level is made from the one
// before, so 640 pixels across with 3 levels gives 640, 320 and 160.
std::vector<Plane> pyramid(Plane base, int levels) {
  std::vector<Plane> planes;
  planes.push_back(std::move(base));
  for (int k = 1; k < levels; ++k) planes.push_back(half_size(planes.back()));
  return planes;
}

// Reads columns ix − 1 to ix + 2 and the same span of rows without clamping, so positions outside
// the stated range read the wrong pixels or beyond the data.
float sample_cubic(const Plane& plane, double x, double y) {
  const double fx = std::floor(x), fy = std::floor(y);
  const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
  const double tx = x - fx, ty = y - fy;
  // Keys' kernel with a = −0.5 at the four taps −1, 0, 1, 2.
  const auto weights = [](double t, double w[4]) {
    const double t2 = t * t, t3 = t2 * t;
    // The four weights sum to 1: t = 0 gives 0, 1, 0, 0, the pixel itself, and t = 0.5 gives
    // −0.0625, 0.5625, 0.5625, −0.0625. The negative ones let a result overshoot the grey levels
    // around it.
    w[0] = -0.5 * t3 + t2 - 0.5 * t;
    w[1] = 1.5 * t3 - 2.5 * t2 + 1;
    w[2] = -1.5 * t3 + 2 * t2 + 0.5 * t;
    w[3] = 0.5 * t3 - 0.5 * t2;
  };
  double wx[4], wy[4];
  weights(tx, wx);
  weights(ty, wy);
  double sum = 0;
  for (int j = 0; j < 4; ++j) {
    const float* r = plane.row(iy - 1 + j) + (ix - 1);
    sum += wy[j] * (wx[0] * r[0] + wx[1] * r[1] + wx[2] * r[2] + wx[3] * r[3]);
  }
  return static_cast<float>(sum);
}

}  // namespace imaging
