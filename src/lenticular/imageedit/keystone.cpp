// SPDX-License-Identifier: GPL-3.0-or-later
#include "lenticular/imageedit/keystone.h"

#include <cmath>
#include <numbers>

#include "imaging/errors.h"
#include "imaging/ops/ops.h"
#include "imaging/warp/warp.h"
#include "lenticular/imageedit/each_view.h"
#include "lenticular/numbers.h"

namespace lenticular {

namespace {

// Straightens views taken from an arc by modelling the camera, finding where the middle view's
// frame falls in each view, and warping that trapezoid back to a full frame. The settings and the
// first view's size become a viewport, which gives one transform per view index; the two outer
// transforms fix a common crop box. All of this is gathered in a job before pixels are touched.
// Each view is then squared if needed, warped, cut and resized back, using the shared job and its
// own index, which selects the camera angle.
double radians(double degrees) { return degrees * std::numbers::pi / 180; }

// Amplitude 10 with three views gives −10, 0, 10. A single view gets only the starting angle,
// which also avoids dividing by count − 1 = 0.
std::vector<double> evenly_spaced(double from, double to, int count) {
  std::vector<double> values;
  for (int i = 0; i < count; ++i) values.push_back(count == 1 ? from : from + i * ((to - from) / (count - 1)));
  if (count > 1) values.back() = to;  // the last angle is exactly the amplitude
  return values;
}

int whole(double value) { return static_cast<int>(round_to_int(value)); }

}  // namespace

FormTable keystone_table(const std::string& os) {
  FormTable table;
  // These limits are looser than the camera model's. A film dimension may be 0 because only the
  // one chosen by the fitting is used; make_viewport checks that one, and refuses amplitudes from
  // 90 degrees up.
  table.fields = {
      {"cfl", "Camera focal length (mm)", std::string(), "float", 0.1, no_limit},
      {"angamp", "Rendering angle amplitude (degrees)", std::string(), "float", 0, 180},
      {"film_width", "Film width (mm)", std::string(), "float", 0, no_limit},
      {"film_height", "Film height (mm)", std::string(), "float", 0, no_limit},
  };
  table.groups = {
      {"Sequence direction", {{"Left to right", std::string("LR")}, {"Right to left", std::string("RL")}},
       std::string("LR"), "text"},
      {"Fitting", {{"Horizontal", std::string("horizontal")}, {"Vertical", std::string("vertical")}},
       std::string("vertical"), "text"},
  };
  table.params = form_params(os, "Correct keystone");
  return table;
}

KeystoneSettings keystone_settings(const Settings& converted, imaging::Filter filter) {
  KeystoneSettings settings;
  settings.cfl = converted.number("cfl");
  settings.angamp = converted.number("angamp");
  settings.film_width = converted.number("film_width");
  settings.film_height = converted.number("film_height");
  // The radio groups are looked up by their titles, so these strings must stay identical to the
  // ones in keystone_table.
  settings.direction = converted.text("Sequence direction");
  settings.fitting = converted.text("Fitting") == "horizontal" ? KeystoneFitting::horizontal : KeystoneFitting::vertical;
  settings.filter = filter;
  return settings;
}

// Squaring stretches one axis and shrinks neither. A 600 × 400 view at PAR 2 has IAR 3 and becomes
// 1200 × 400; at PAR 0.5 it has IAR 0.75 and becomes 600 × 800.
std::pair<int, int> square_size(int width, int height, double PAR) {
  const double IAR = static_cast<double>(width) / height * PAR;
  if (PAR > 1) return {whole(height * IAR), height};
  if (PAR < 1) return {width, whole(width / IAR)};
  return {width, height};
}

Viewport make_viewport(const KeystoneSettings& settings, int nim, int width, int height, double PAR) {
  if (nim < 1 || width < 1 || height < 1) throw KeystoneError("Keystone correction needs at least one view");
  if (!(settings.cfl > 0)) throw KeystoneError("The camera focal length must be above 0 mm");
  // The negated form refuses NaN as well as values out of range, as do the tests on focal length
  // and film size.
  if (!(settings.angamp >= 0 && settings.angamp < 90))
    throw KeystoneError("The rendering angle amplitude must be at least 0 and below 90 degrees, not " +
                        format_decimal(settings.angamp));
  if (settings.direction != "LR" && settings.direction != "RL")
    throw KeystoneError("The sequence direction must be LR or RL, not \"" + settings.direction + "\"");
  const bool horizontal = settings.fitting == KeystoneFitting::horizontal;
  const double film = horizontal ? settings.film_width : settings.film_height;
  if (!(film > 0))
    throw KeystoneError(std::string(horizontal ? "Film width" : "Film height") +
                        " must be above 0 mm: the field of view is computed from it");

  Viewport v;
  v.direction = settings.direction;
  v.nim = nim;
  v.alpha = settings.angamp;
  v.angles = v.direction == "LR" ? evenly_spaced(-v.alpha, v.alpha, nim) : evenly_spaced(v.alpha, -v.alpha, nim);
  v.PAR = PAR;
  v.IAR = static_cast<double>(width) / height * PAR;
  std::tie(v.width, v.height) = square_size(width, height, PAR);
  v.aspect = static_cast<double>(v.width) / v.height;
  // The other tangent follows from the squared frame's aspect, so the unused film dimension has no
  // influence. Film height 24 and focal length 50 give tantv 0.24; with aspect 1.5, tanth is 0.36.
  if (horizontal) {
    v.tanth = settings.film_width / 2 / settings.cfl;
    v.tantv = v.tanth / v.aspect;
  } else {
    v.tantv = settings.film_height / 2 / settings.cfl;
    v.tanth = v.tantv * v.aspect;
  }
  // The frame's far edge must stay in front of the outermost cameras; at the horizon
  // itself (t·sin α = 1, within rounding) its corners would lie at infinity.
  if (v.tanth * std::sin(radians(v.alpha)) > 1 - 1e-9)
    throw KeystoneError("The field of view is too wide for an amplitude of " + format_decimal(v.alpha) +
                        " degrees: the edge of the frame would lie behind the camera (tan of the half field of view "
                        "× sin of the amplitude must stay below 1)");
  const double w = v.width, h = v.height;
  v.coors = {imaging::Point{0, 0}, imaging::Point{w, 0}, imaging::Point{0, h}, imaging::Point{w, h}};
  return v;
}

Corners compcoor(const Viewport& v, int i) {
  const double Nh = v.width / 2.0, Nv = v.height / 2.0;
  const double a = radians(v.angles.at(static_cast<std::size_t>(i)));
  const double t = v.tanth;
  // tb and tg are the tangents at which the left and right edges of the middle view's
  // frame are seen from the camera at angle a.
  const double sb = t * std::cos(a) / std::sqrt(1 + t * t + 2 * t * std::sin(a));
  // sb and sg are sines, turned into tangents here. The result equals t·cos a / (1 + t·sin a) on
  // the left and t·cos a / (1 − t·sin a) on the right, which relies on make_viewport keeping t·sin
  // α below 1.
  const double tb = sb / std::sqrt(1 - sb * sb);
  const double sg = t * std::cos(a) / std::sqrt(1 + t * t - 2 * t * std::sin(a));
  const double tg = sg / std::sqrt(1 - sg * sg);
  const double left = Nh * (1 - tb / t), right = Nh * (1 + tg / t);
  // These factors scale the half height of each edge. For t = 0.5, a = 30° and a 200 × 200 frame
  // they are 0.8 and about 1.33: the left edge stands at x ≈ 30.7 from y = 20 to 180, the right at
  // x ≈ 215.5 from y ≈ −33.3 to 233.3. Corners may therefore lie outside the view.
  const double depth_left = tb / (t * std::cos(a)), depth_right = tg / (t * std::cos(a));
  return {imaging::Point{left, Nv * (1 - depth_left)}, imaging::Point{right, Nv * (1 - depth_right)},
          imaging::Point{left, Nv * (1 + depth_left)}, imaging::Point{right, Nv * (1 + depth_right)}};
}

imaging::Projective view_transform(const Viewport& viewport, int i) {
  try {
    return imaging::Projective::from_points(viewport.coors, compcoor(viewport, i));
  } catch (const imaging::ImageError& e) {
    // Views are counted from 1 in the message but from 0 in the code.
    throw KeystoneError("The keystone of view " + std::to_string(i + 1) + " cannot be corrected: " + e.what());
  }
}

Corners transform_coors(const imaging::Projective& transform, const Corners& coors) {
  const imaging::Projective inverse = transform.inverse();
  Corners mapped;
  for (std::size_t k = 0; k < coors.size(); ++k) mapped[k] = inverse.map(coors[k]);
  return mapped;
}

// For a nonzero amplitude the taller edge of an outer trapezoid reaches above and below its view:
// the left edge at −α, the right one at +α. So the view at −α supplies the top-left corner and the
// view at +α the bottom-right one. RL only swaps which index holds which angle.
RectD common_rect(const Viewport& v) {
  const Corners first = transform_coors(view_transform(v, 0), v.coors);
  const Corners last = transform_coors(view_transform(v, v.nim - 1), v.coors);
  const bool lr = v.direction == "LR";
  const imaging::Point top_left = lr ? first[0] : last[0];
  const imaging::Point bottom_right = lr ? last[3] : first[3];
  return {top_left.x, top_left.y, bottom_right.x, bottom_right.y};
}

imaging::Box keystone_crop_box(const Viewport& viewport) {
  const KeystoneError none("The corrected views would have no rectangle in common; use a smaller angle amplitude or "
                           "check the camera settings");
  RectD rect;
  try {
    rect = common_rect(viewport);
  } catch (const std::exception&) {
    // The outer views' trapezoids have degenerated: nothing of them is left to share.
    throw none;
  }
  const double limit = 1e9;
  // Checked before rounding so that the conversion to int cannot overflow; NaN and infinity fail
  // the test too. With corners below 1e9 in magnitude, the width and height also fit a 32-bit int.
  if (!(std::abs(rect.left) < limit && std::abs(rect.top) < limit && std::abs(rect.right) < limit &&
        std::abs(rect.bottom) < limit))
    throw none;
  const imaging::Box box{whole(rect.left), whole(rect.top), whole(rect.right), whole(rect.bottom)};
  if (box.width() <= 0 || box.height() <= 0) throw none;
  return box;
}

imaging::Image rectify(const imaging::Image& view, const imaging::Projective& transform) {
  return imaging::warp_projective(view, transform, view.width(), view.height(), 1, 0.0);
}

RestoredAspect restored_aspect(int w, int h, double PAR) {
  RestoredAspect restored;
  restored.width = w;
  // The width stays and the height is stretched, so the original pixel counts do not return: 600 ×
  // 400 at PAR 2 is squared to 1200 × 400 and, if nothing were cut, would end as 1200 × 800. The
  // minimum of 1 keeps a very flat cut from rounding to height 0.
  restored.height = std::max(1, whole(h * PAR));
  // This is the aspect really reached after rounding, not the one asked for: h = 101 at PAR 1.25
  // gives height 126 and PAR 126 / 101 ≈ 1.2475.
  restored.PAR = static_cast<double>(w) / h * restored.height / w;
  return restored;
}

KeystoneJob keystone_job(const KeystoneSettings& settings, int nim, int width, int height, const PixelAspect& PAR) {
  KeystoneJob job;
  job.viewport = make_viewport(settings, nim, width, height, PAR.value);
  // The crop box is known from the two outer views' transforms.
  job.box = keystone_crop_box(job.viewport);
  job.square = PAR.value == 1;
  job.restored = restored_aspect(job.box.width(), job.box.height(), PAR.value);
  job.filter = settings.filter;
  // Square pixels keep the given aspect object; otherwise the recomputed aspect is stored, so that
  // it matches the rounded height.
  job.PAR = job.square ? PAR : PixelAspect::decimal(job.restored.PAR);
  return job;
}

imaging::Image keystone_view(const KeystoneJob& job, const imaging::Image& view, int i) {
  const imaging::Projective transform = view_transform(job.viewport, i);
  const imaging::Image squared =
      job.square ? imaging::Image() : imaging::resize(view, job.viewport.width, job.viewport.height, job.filter);
  // The box is measured in the rectified, squared frame, so the cut must come after the warp and
  // before the resize back.
  imaging::Image cut = imaging::crop(rectify(job.square ? view : squared, transform), job.box);
  if (job.square) return cut;
  return imaging::resize(cut, job.restored.width, job.restored.height, job.filter);
}

KeystoneResult correct_keystone(const imaging::Sequence& views, const KeystoneSettings& settings,
                                const PixelAspect& PAR, imaging::Progress& progress) {
  if (views.empty()) throw KeystoneError("Keystone correction needs at least one view");
  const KeystoneJob job =
      keystone_job(settings, static_cast<int>(views.size()), views.front().width(), views.front().height(), PAR);
  // Each view is squared, rectified, cut and brought back in turn, so no second full
  // sequence is held.
  int i = 0;
  // The counter pairs each view with its camera angle. This works because each_view calls the
  // function once per view, in sequence order; calling it out of order or in parallel would apply
  // the wrong transforms.
  imaging::Sequence corrected = each_view(views, "Rectifying...", progress,
                                          [&](const imaging::Image& view) { return keystone_view(job, view, i++); });
  return {std::move(corrected), job.PAR};
}

}  // namespace lenticular
