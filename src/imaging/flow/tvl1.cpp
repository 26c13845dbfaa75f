// SPDX-License-Identifier: GPL-3.0-or-later
// TV-L1 optical flow by the primal–dual scheme of Zach, Pock and Bischof, coarse to fine.
//
// Written here because the one packaged library that offers TV-L1 would bring hundreds
// of packages with it. Per pyramid level and warp, the moving image and its gradient are
// warped by the current flow, the data term is linearised around it, and a fixed number
// of iterations alternate the pointwise thresholding of the data term with the dual
// projection of the total variation term. Every update reads the previous state and
// writes its own pixels only, so the split of rows between threads cannot change the
// result.
#include "imaging/flow/tvl1.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "imaging/errors.h"
#include "imaging/parallel.h"

namespace imaging {

namespace {

/// A single-channel float image.
struct Plane {
  int w = 0;
  int h = 0;
  std::vector<float> p;
  Plane() = default;
  Plane(int width, int height, float value = 0.0f)
      : w(width), h(height), p(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), value) {}
  float* row(int y) { return p.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w); }
  const float* row(int y) const { return p.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w); }
};

template <class Body>
void rows(int h, Body&& body) {
  parallel_for(0, h, [&](std::ptrdiff_t y0, std::ptrdiff_t y1) {
    for (auto y = y0; y < y1; ++y) body(static_cast<int>(y));
  }, 8);
}

Plane band_of(const Image& image, int band) {
  Plane out(image.width(), image.height());
  const int bands = image.bands();
  rows(out.h, [&](int y) {
    const std::uint8_t* src = image.row(y) + band;
    float* dst = out.row(y);
    for (int x = 0; x < out.w; ++x) dst[x] = static_cast<float>(src[static_cast<std::size_t>(x) * bands]) / 255.0f;
  });
  return out;
}

/// Separable Gaussian blur with edges repeated.
Plane blur(const Plane& in, float sigma) {
  const int radius = std::max(1, static_cast<int>(std::ceil(3 * sigma)));
  std::vector<float> k(static_cast<std::size_t>(2 * radius + 1));
  float sum = 0;
  for (int i = -radius; i <= radius; ++i) sum += k[static_cast<std::size_t>(i + radius)] = std::exp(-0.5f * i * i / (sigma * sigma));
  for (float& v : k) v /= sum;
  Plane tmp(in.w, in.h), out(in.w, in.h);
  rows(in.h, [&](int y) {
    const float* s = in.row(y);
    float* d = tmp.row(y);
    for (int x = 0; x < in.w; ++x) {
      float acc = 0;
      for (int i = -radius; i <= radius; ++i) acc += k[static_cast<std::size_t>(i + radius)] * s[std::clamp(x + i, 0, in.w - 1)];
      d[x] = acc;
    }
  });
  rows(in.h, [&](int y) {
    float* d = out.row(y);
    for (int x = 0; x < in.w; ++x) d[x] = 0;
    for (int i = -radius; i <= radius; ++i) {
      const float* s = tmp.row(std::clamp(y + i, 0, in.h - 1));
      const float kv = k[static_cast<std::size_t>(i + radius)];
      for (int x = 0; x < in.w; ++x) d[x] += kv * s[x];
    }
  });
  return out;
}

/// Bilinear sample with edges repeated.
inline float sample(const Plane& im, float x, float y) {
  x = std::clamp(x, 0.0f, static_cast<float>(im.w - 1));
  y = std::clamp(y, 0.0f, static_cast<float>(im.h - 1));
  const int x0 = std::min(static_cast<int>(x), im.w - 2 < 0 ? 0 : im.w - 2);
  const int y0 = std::min(static_cast<int>(y), im.h - 2 < 0 ? 0 : im.h - 2);
  const int x1 = std::min(x0 + 1, im.w - 1), y1 = std::min(y0 + 1, im.h - 1);
  const float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
  const float* r0 = im.row(y0);
  const float* r1 = im.row(y1);
  const float top = r0[x0] + fx * (r0[x1] - r0[x0]);
  const float bottom = r1[x0] + fx * (r1[x1] - r1[x0]);
  return top + fy * (bottom - top);
}

/// The image resampled to w × h (smoothed first when reducing). The smoothing is stronger
/// than anti-aliasing alone needs: coarse levels must show the large blobs of a texture,
/// not its fine detail, or a large displacement of a finely textured object settles on a
/// nearby wrong match that the finer levels cannot leave.
Plane resized(const Plane& in, int w, int h, float factor) {
  const Plane src = factor < 1.0f ? blur(in, std::sqrt(1.0f / (factor * factor) - 1.0f)) : Plane();
  const Plane& s = factor < 1.0f ? src : in;
  Plane out(w, h);
  const float sx = static_cast<float>(in.w) / static_cast<float>(w), sy = static_cast<float>(in.h) / static_cast<float>(h);
  rows(h, [&](int y) {
    float* d = out.row(y);
    const float yy = (static_cast<float>(y) + 0.5f) * sy - 0.5f;
    for (int x = 0; x < w; ++x) d[x] = sample(s, (static_cast<float>(x) + 0.5f) * sx - 0.5f, yy);
  });
  return out;
}

/// Central differences (one-sided at the edges).
void gradient(const Plane& im, Plane& gx, Plane& gy) {
  gx = Plane(im.w, im.h);
  gy = Plane(im.w, im.h);
  rows(im.h, [&](int y) {
    const float* r = im.row(y);
    const float* up = im.row(std::max(y - 1, 0));
    const float* down = im.row(std::min(y + 1, im.h - 1));
    const float ys = (y == 0 || y == im.h - 1) ? 1.0f : 0.5f;
    float* dx = gx.row(y);
    float* dy = gy.row(y);
    for (int x = 0; x < im.w; ++x) {
      const int xl = std::max(x - 1, 0), xr = std::min(x + 1, im.w - 1);
      dx[x] = (r[xr] - r[xl]) * ((x == 0 || x == im.w - 1) ? 1.0f : 0.5f);
      dy[x] = (down[x] - up[x]) * ys;
    }
  });
}

/// 3 × 3 median (edges repeated), by a fixed network of minima and maxima.
void median3(Plane& f) {
  Plane out(f.w, f.h);
  rows(f.h, [&](int y) {
    const float* r0 = f.row(std::max(y - 1, 0));
    const float* r1 = f.row(y);
    const float* r2 = f.row(std::min(y + 1, f.h - 1));
    float* d = out.row(y);
    const auto sort2 = [](float& a, float& b) {
      const float lo = std::min(a, b), hi = std::max(a, b);
      a = lo;
      b = hi;
    };
    for (int x = 0; x < f.w; ++x) {
      const int xl = std::max(x - 1, 0), xr = std::min(x + 1, f.w - 1);
      float p0 = r0[xl], p1 = r0[x], p2 = r0[xr], p3 = r1[xl], p4 = r1[x], p5 = r1[xr], p6 = r2[xl], p7 = r2[x],
            p8 = r2[xr];
      sort2(p1, p2); sort2(p4, p5); sort2(p7, p8);
      sort2(p0, p1); sort2(p3, p4); sort2(p6, p7);
      sort2(p1, p2); sort2(p4, p5); sort2(p7, p8);
      sort2(p0, p3); sort2(p5, p8); sort2(p4, p7);
      sort2(p3, p6); sort2(p1, p4); sort2(p2, p5);
      sort2(p4, p7); sort2(p4, p2); sort2(p6, p4);
      sort2(p4, p2);
      d[x] = p4;
    }
  });
  f = std::move(out);
}

/// Solves one pyramid level, refining the flow (u columns, v rows) in place.
void solve_level(const Plane& i0, const Plane& i1, Plane& u, Plane& v, const Tvl1Settings& s, Progress& progress) {
  const int w = i0.w, h = i0.h;
  Plane i1x, i1y;
  gradient(i1, i1x, i1y);
  Plane wx(w, h), wy(w, h), grad2(w, h), inv_grad2(w, h), rho_c(w, h);
  Plane p11(w, h), p12(w, h), p21(w, h), p22(w, h);
  const float lt = s.attachment * s.tightness;
  const float theta = s.tightness;
  const float taut = s.tau / s.tightness;
  const std::vector<float> zero_row(static_cast<std::size_t>(w), 0.0f);
  for (int warp = 0; warp < s.warps; ++warp) {
    progress.check();
    // Linearise the data term around the current flow.
    rows(h, [&](int y) {
      const float* ur = u.row(y);
      const float* vr = v.row(y);
      const float* i0r = i0.row(y);
      float* gxr = wx.row(y);
      float* gyr = wy.row(y);
      float* g2 = grad2.row(y);
      float* ig2 = inv_grad2.row(y);
      float* rc = rho_c.row(y);
      for (int x = 0; x < w; ++x) {
        const float px = static_cast<float>(x) + ur[x], py = static_cast<float>(y) + vr[x];
        const bool inside = px >= 0 && py >= 0 && px <= static_cast<float>(w - 1) && py <= static_cast<float>(h - 1);
        const float i1w = sample(i1, px, py);
        // Outside the moving image the data term says nothing.
        const float gx = inside ? sample(i1x, px, py) : 0.0f;
        const float gy = inside ? sample(i1y, px, py) : 0.0f;
        gxr[x] = gx;
        gyr[x] = gy;
        g2[x] = gx * gx + gy * gy;
        ig2[x] = g2[x] > 1e-10f ? 1.0f / g2[x] : 0.0f;
        rc[x] = inside ? i1w - gx * ur[x] - gy * vr[x] - i0r[x] : 0.0f;
      }
    });
    for (int it = 0; it < s.iterations; ++it) {
      // Data step (pointwise thresholding) and primal update with the divergence of p.
      // Written without branches so that the compiler vectorises the rows.
      rows(h, [&](int y) {
        float* ur = u.row(y);
        float* vr = v.row(y);
        const float* gxr = wx.row(y);
        const float* gyr = wy.row(y);
        const float* g2 = grad2.row(y);
        const float* ig2 = inv_grad2.row(y);
        const float* rc = rho_c.row(y);
        const float* a1 = p11.row(y);
        const float* a2 = p12.row(y);
        const float* b1 = p21.row(y);
        const float* b2 = p22.row(y);
        const float* a2u = y > 0 ? p12.row(y - 1) : zero_row.data();
        const float* b2u = y > 0 ? p22.row(y - 1) : zero_row.data();
        const auto step = [&](int x, float a1l, float b1l) {
          const float rho = rc[x] + gxr[x] * ur[x] + gyr[x] * vr[x];
          const float th = lt * g2[x];
          // Beyond the threshold the step is λθ∇I1 against the sign of ρ, else −ρ∇I1/|∇I1|².
          const float k = rho < -th ? lt : (rho > th ? -lt : -rho * ig2[x]);
          ur[x] += k * gxr[x] + theta * (a1[x] - a1l + a2[x] - a2u[x]);
          vr[x] += k * gyr[x] + theta * (b1[x] - b1l + b2[x] - b2u[x]);
        };
        step(0, 0.0f, 0.0f);
        for (int x = 1; x < w; ++x) step(x, a1[x - 1], b1[x - 1]);
      });
      // Dual step: p ← (p + τ/θ ∇u) / (1 + τ/θ |∇u|).
      rows(h, [&](int y) {
        const float* ur = u.row(y);
        const float* vr = v.row(y);
        const float* ud = y + 1 < h ? u.row(y + 1) : ur;
        const float* vd = y + 1 < h ? v.row(y + 1) : vr;
        float* a1 = p11.row(y);
        float* a2 = p12.row(y);
        float* b1 = p21.row(y);
        float* b2 = p22.row(y);
        const auto step = [&](int x, float ux, float vx) {
          const float uy = ud[x] - ur[x];
          const float vy = vd[x] - vr[x];
          const float nu = 1.0f / (1.0f + taut * std::sqrt(ux * ux + uy * uy));
          const float nv = 1.0f / (1.0f + taut * std::sqrt(vx * vx + vy * vy));
          a1[x] = (a1[x] + taut * ux) * nu;
          a2[x] = (a2[x] + taut * uy) * nu;
          b1[x] = (b1[x] + taut * vx) * nv;
          b2[x] = (b2[x] + taut * vy) * nv;
        };
        for (int x = 0; x + 1 < w; ++x) step(x, ur[x + 1] - ur[x], vr[x + 1] - vr[x]);
        step(w - 1, 0.0f, 0.0f);
      });
    }
    if (s.median) {
      median3(u);
      median3(v);
    }
  }
}

void check(const Tvl1Settings& s) {
  if (!(s.attachment > 0 && s.tightness > 0 && s.tau > 0 && s.tau <= 0.25f && s.warps >= 1 && s.iterations >= 1 &&
        s.scale_factor > 0.1f && s.scale_factor < 1.0f && s.min_size >= 2))
    throw ImageError("Invalid optical flow settings");
}

/// Flow of one band: coarse to fine over a pyramid of both images.
void band_flow(const Plane& reference, const Plane& moving, const Tvl1Settings& s, Progress& progress, Plane& u,
               Plane& v) {
  std::vector<Plane> pyr0{reference}, pyr1{moving};
  while (true) {
    const Plane& last = pyr0.back();
    const int nw = static_cast<int>(std::lround(last.w * s.scale_factor));
    const int nh = static_cast<int>(std::lround(last.h * s.scale_factor));
    if (std::min(nw, nh) < s.min_size) break;
    pyr0.push_back(resized(last, nw, nh, s.scale_factor));
    pyr1.push_back(resized(pyr1.back(), nw, nh, s.scale_factor));
  }
  u = Plane(pyr0.back().w, pyr0.back().h);
  v = Plane(pyr0.back().w, pyr0.back().h);
  for (std::size_t level = pyr0.size(); level-- > 0;) {
    const Plane& i0 = pyr0[level];
    if (u.w != i0.w || u.h != i0.h) {
      const float fx = static_cast<float>(i0.w) / static_cast<float>(u.w);
      const float fy = static_cast<float>(i0.h) / static_cast<float>(u.h);
      u = resized(u, i0.w, i0.h, 1.0f);
      v = resized(v, i0.w, i0.h, 1.0f);
      for (float& x : u.p) x *= fx;
      for (float& y : v.p) y *= fy;
    }
    solve_level(i0, pyr1[level], u, v, s, progress);
  }
}

}  // namespace

FlowField tvl1_flow(const Image& reference, const Image& moving, const Tvl1Settings& settings, Progress& progress) {
  check(settings);
  if (reference.width() != moving.width() || reference.height() != moving.height() || reference.mode() != moving.mode())
    throw ImageError("Cannot compute the optical flow between images of different sizes or modes");
  FlowField flow(reference.width(), reference.height(), reference.bands());
  if (reference.empty()) return flow;
  for (int band = 0; band < reference.bands(); ++band) {
    Plane u, v;
    band_flow(band_of(reference, band), band_of(moving, band), settings, progress, u, v);
    rows(flow.height, [&](int y) {
      const float* ur = u.row(y);
      const float* vr = v.row(y);
      for (int x = 0; x < flow.width; ++x) {
        const std::size_t i = flow.index(y, x, band);
        flow.u[i] = ur[x];
        flow.v[i] = vr[x];
      }
    });
  }
  return flow;
}

}  // namespace imaging
