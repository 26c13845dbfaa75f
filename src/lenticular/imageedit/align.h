// SPDX-License-Identifier: GPL-3.0-or-later
// Automatic alignment of a hand-held sequence. Every view is brought onto the main view
// (the one Choose main image put at the centre, or any other) by the transform of a motion
// model estimated on a region of the picture plane: the region then has no parallax left,
// vertically or horizontally, while everything in front of it or behind it keeps its own
// parallax. Without a region the whole view is used (a flip or an animation).
//
// The estimate is imaging::estimate_alignment (sub-pixel, robust to parallax in the
// region). The aligned views are warped with the "Warp interpolation" preference, black
// outside, and all cut to the rectangle that every one of them covers. The pixel aspect
// stays as it was; turns and scales are measured on square units.
//
// Positions are pixels of the views with centres at whole numbers; a matrix sends a view's
// positions into the main view's. A view whose estimate fails (too little texture, no
// convergence, no match) fails the whole job with AlignError naming it: no view is ever
// warped by a transform that could not be trusted.
#pragma once

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "imaging/align/motion.h"
#include "imaging/image.h"
#include "imaging/progress.h"
#include "lenticular/display/thumbnails.h"
#include "lenticular/picture/picture.h"
#include "lenticular/settings/form_table.h"
#include "lenticular/settings/setting_value.h"

namespace lenticular {

class AlignError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct AlignSettings {
  imaging::Motion model = imaging::Motion::similarity;
  /// The region on the picture plane, main-view pixels; the whole view when absent.
  std::optional<imaging::Box> region;
  /// The main view, counted from 0; the middle one (count / 2) when absent.
  std::optional<int> main;
  /// Spline order of the warp: the "Warp interpolation" preference.
  int order = 1;
  bool operator==(const AlignSettings&) const = default;
};

/// The "Align settings" form for a sequence of `views` views: "Main view" (1..views, the
/// middle one by default) and the radio group "Model" ("Translation", "Rigid (shift and
/// turn)", "Similarity (shift, turn and scale)" (default), "Projective").
FormTable align_table(int views, const std::string& os = "");

/// The typed settings from the form's record (the main view counted from 0 there); the
/// region is drawn afterwards. Throws SettingsError for a missing key.
AlignSettings align_settings(const Settings& converted, int order);

/// The main view, from 0. Throws AlignError when settings.main is outside 0..count − 1.
std::size_t main_view(const AlignSettings& settings, std::size_t count);

/// The region to align on: settings.region, or the whole width × height view. Throws
/// AlignError when the region lies partly outside the view or is smaller than 32 × 32.
imaging::Box align_region(const AlignSettings& settings, int width, int height);

/// One view's result.
struct ViewAlignment {
  imaging::Matrix3 matrix = imaging::identity_matrix();  // view pixels → main-view pixels
  std::vector<double> parameters;                        // imaging::motion_parameters
  double residual = 0;                                   // grey levels, RMS
  bool converged = true;
  std::string failure;  // why it failed, when it did
};

/// Reads view i, on any thread (a shared image, or a file read when it is needed).
using ViewSource = std::function<imaging::Image(std::size_t i)>;

/// The estimate of every one of `count` views of width × height pixels: stage
/// "Estimating...", one step per view, views estimated two or more at a time. The main
/// view's is the identity. Failed views are returned as such (see check_alignments).
/// Throws AlignError when the region cannot be aligned on (too small, too little texture),
/// and imaging::Cancelled between views.
std::vector<ViewAlignment> estimate_alignments(std::size_t count, const ViewSource& view, int width, int height,
                                               const AlignSettings& settings, const PixelAspect& PAR,
                                               imaging::Progress& progress = imaging::no_progress());

/// Throws AlignError naming every view (from 1) that failed and why.
void check_alignments(const std::vector<ViewAlignment>& alignments);

/// The rectangle of main-view pixels that every aligned width × height view covers
/// (pixels near a view's edge where a spline of order 2 or more would blend in the black
/// outside are left out). Throws AlignError when the views share no rectangle.
imaging::Box common_box(const std::vector<ViewAlignment>& alignments, int width, int height, int order);

/// What the warp of every view needs.
struct AlignJob {
  std::vector<ViewAlignment> alignments;
  imaging::Box box;  // main-view pixels
  int order = 1;
};

/// View i put onto the main view and cut to the job's box (the main view is only cut).
imaging::Image aligned_view(const AlignJob& job, const imaging::Image& view, std::size_t i);

struct AlignResult {
  imaging::Sequence views;
  std::vector<ViewAlignment> alignments;
  imaging::Box box;
};

/// The whole alignment of a sequence in memory: the estimates (stage "Estimating..."),
/// the check, the warps (stage "Aligning...", one step per view). The input stays as it
/// was, also on failure or cancel.
AlignResult align_sequence(const imaging::Sequence& views, const AlignSettings& settings, const PixelAspect& PAR,
                           imaging::Progress& progress = imaging::no_progress());

/// The report: a JSON list with one object per view, in order: "view" (from 1), "matrix"
/// (3 × 3, row-major lists), "parameters", "residual", "converged"; a failed view has null
/// matrix and parameters and a "failure" text.
std::string alignment_report(const std::vector<ViewAlignment>& alignments);

/// Views to check an alignment by, at thumbnail size for a room_width × room_height room:
/// each aligned view's difference from the main view glowing over the main view dimmed
/// (where the two agree it stays dark), one per view, the main view's plain.
Thumbnails difference_thumbnails(const imaging::Sequence& aligned, std::size_t main, double room_width,
                                 double room_height, double PAR = 1,
                                 imaging::Progress& progress = imaging::no_progress());

}  // namespace lenticular
