// SPDX-License-Identifier: GPL-3.0-or-later
// Keystone correction of a sequence shot from an arc: the camera moves on a circular arc
// around a vertical axis through the scene's centre, aimed at it, the views spread evenly
// from −α to +α. Each view sees the plane through the arc centre, square to the middle
// camera's axis, as a trapezoid; the view is warped so the trapezoid fills the frame, and
// all views are cut to the rectangle that holds image data in every one of them. That
// plane becomes the picture plane.
//
// Angles in degrees, lengths in millimetres, positions (x, y) in view pixels with pixel
// centres at whole numbers. Views with non-square pixels are squared first and brought
// back to their pixel aspect at the end. Warps are bilinear, black outside, truncated to
// 8 bits; boxes are rounded ties to even. Settings the camera model cannot take are
// refused with KeystoneError before any view is touched.
#pragma once

#include <array>
#include <stdexcept>
#include <string>
#include <vector>

#include "imaging/image.h"
#include "imaging/progress.h"
#include "imaging/resample/resample.h"
#include "imaging/warp/map.h"
#include "lenticular/imageedit/crop.h"
#include "lenticular/picture/picture.h"
#include "lenticular/settings/form_table.h"
#include "lenticular/settings/setting_value.h"

namespace lenticular {

class KeystoneError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// Which film dimension the field of view is computed from.
enum class KeystoneFitting { horizontal, vertical };

struct KeystoneSettings {
  double cfl = 0;          // camera focal length, mm (at least 0.1)
  double angamp = 0;       // rendering angle amplitude α, degrees: half the arc
  double film_width = 0;   // mm; used with horizontal fitting
  double film_height = 0;  // mm; used with vertical fitting
  std::string direction = "LR";  // "LR": view 0 at −α; "RL": view 0 at +α
  KeystoneFitting fitting = KeystoneFitting::vertical;
  imaging::Filter filter = imaging::Filter::Bicubic;  // the "Resize interpolation" preference
  bool operator==(const KeystoneSettings&) const = default;
};

/// The keystone form ("Keystone settings"): "Camera focal length (mm)" (at least 0.1),
/// "Rendering angle amplitude (degrees)" (0..180), "Film width (mm)" and "Film height (mm)"
/// (at least 0), always millimetres; radio groups "Sequence direction" (LR default, RL) and
/// "Fitting" (horizontal, vertical default). Label column 28 characters when `os` starts
/// with "macOS", else 32.
FormTable keystone_table(const std::string& os = "");

/// The typed settings from the form's converted record; the filter is the "Resize
/// interpolation" preference. Throws SettingsError for a missing key.
KeystoneSettings keystone_settings(const Settings& converted, imaging::Filter filter);

using Corners = std::array<imaging::Point, 4>;  // top-left, top-right, bottom-left, bottom-right

/// The camera model of one run.
struct Viewport {
  std::string direction;
  int nim = 0;                 // number of views
  double alpha = 0;            // degrees
  std::vector<double> angles;  // degrees, view 0 first
  double PAR = 1;              // pixel aspect of the views as given
  double IAR = 0;              // physical aspect of the first view: width / height × PAR
  int width = 0;               // first view after squaring
  int height = 0;
  double aspect = 0;           // width / height
  double tanth = 0;            // tangent of the horizontal half field of view
  double tantv = 0;            // tangent of the vertical half field of view
  Corners coors;               // frame corners (0, 0), (width, 0), (0, height), (width, height)
};

/// The size of a width × height view with pixel aspect PAR after squaring (make_sqseq):
/// PAR > 1 keeps the height (width = height × IAR), PAR < 1 keeps the width (height =
/// width / IAR), rounded ties to even; PAR 1 keeps both.
std::pair<int, int> square_size(int width, int height, double PAR);

/// The model for `nim` views whose first view is width × height pixels with pixel aspect
/// PAR, before squaring. Throws KeystoneError for a focal length not above 0, an amplitude
/// outside 0..90 (90 excluded), a zero or negative film dimension of the chosen fitting, a
/// direction other than LR or RL, or t × sin α ≥ 1 (the frame's edge behind the camera).
Viewport make_viewport(const KeystoneSettings& settings, int nim, int width, int height, double PAR);

/// The trapezoid of view i (compcoor): where the middle view's frame, on the picture
/// plane, lies in view i. At angle 0 it is the full frame.
Corners compcoor(const Viewport& viewport, int i);

/// The transform of view i: sends the frame corners to the trapezoid corners, pair by pair
/// (output position → view position).
imaging::Projective view_transform(const Viewport& viewport, int i);

/// Where the view's own corners land in the rectified image: the corners mapped through
/// the inverse of `transform` (transform_coors).
Corners transform_coors(const imaging::Projective& transform, const Corners& coors);

/// The rectangle that holds image data in every rectified view: top-left from the first
/// view's mapped top-left corner and bottom-right from the last view's mapped bottom-right
/// (LR); from the last and the first view for RL. Unrounded.
RectD common_rect(const Viewport& viewport);

/// common_rect rounded ties to even. Throws KeystoneError when it has no width or height.
imaging::Box keystone_crop_box(const Viewport& viewport);

/// The view warped so its trapezoid fills the frame (rectify): same size, bilinear, black
/// outside.
imaging::Image rectify(const imaging::Image& view, const imaging::Projective& transform);

/// The view size and pixel aspect after restore_PAR, from a cropped w × h square-pixel
/// size: height h × PAR rounded ties to even, width kept, PAR (w / h) × new height / w.
struct RestoredAspect {
  int width = 0;
  int height = 0;
  double PAR = 1;
};
RestoredAspect restored_aspect(int w, int h, double PAR);

/// What every view of one correction shares, known from the first view's size before any
/// view is touched.
struct KeystoneJob {
  Viewport viewport;
  imaging::Box box;          // the common crop of the rectified square-pixel views
  RestoredAspect restored;   // the size the cut views are brought back to (PAR other than 1)
  bool square = true;        // the views have square pixels: no squaring, no way back
  imaging::Filter filter = imaging::Filter::Bicubic;
  PixelAspect PAR;           // the picture's pixel aspect after the correction
  int width() const { return square ? box.width() : restored.width; }
  int height() const { return square ? box.height() : restored.height; }
};

/// The job for `nim` views whose first view is width × height pixels with pixel aspect
/// PAR. Throws KeystoneError as make_viewport and keystone_crop_box do.
KeystoneJob keystone_job(const KeystoneSettings& settings, int nim, int width, int height, const PixelAspect& PAR);

/// View i corrected: squared, rectified, cut and brought back to the job's aspect.
imaging::Image keystone_view(const KeystoneJob& job, const imaging::Image& view, int i);

struct KeystoneResult {
  imaging::Sequence views;
  PixelAspect PAR;  // the picture's pixel aspect after the correction
};

/// The whole correction: squaring, rectification (stage "Rectifying...", one step per
/// view), the common crop, and the way back to `PAR`. Settings are checked and the crop
/// box is found before any view is touched; the input stays as it was, also when the
/// correction throws or is cancelled.
KeystoneResult correct_keystone(const imaging::Sequence& views, const KeystoneSettings& settings,
                                const PixelAspect& PAR, imaging::Progress& progress = imaging::no_progress());

}  // namespace lenticular
