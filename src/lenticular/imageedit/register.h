// SPDX-License-Identifier: GPL-3.0-or-later
// Registering views to a reference by four points. For each view the projective
// transform H that carries the reference positions of tl, tr, bl, br onto the view's
// measured positions is computed; the registered view has the view's size, and its pixel
// (x, y) takes the view's value at H(x, y) with bilinear interpolation, black (zero in
// every band, alpha included) outside the view, values truncated to 8 bits.
//
// Results live in a folder chosen by the user: the reference data file and one registered
// file per view under the view's own file name, so an interrupted run resumes there. The
// sequence's own folder is refused as results folder, since the registered files would
// replace the originals.
#pragma once

#include <filesystem>
#include <optional>
#include <vector>

#include "imaging/icc_profile.h"
#include "imaging/image.h"
#include "lenticular/imageedit/register_points.h"

namespace lenticular {

/// The registered view. Throws RegisterError when three points of either measurement lie
/// on one line (no transform exists).
imaging::Image register_view(const imaging::Image& view, const Measurement& reference, const Measurement& measured);

/// Throws RegisterError naming the points when three of them lie on one line (two that
/// coincide included): such a measurement gives no transform, with any other.
void check_measurement(const Measurement& points);

/// Throws RegisterError when `results` is the folder `sequence_folder` (the same folder by
/// any path, symbolic links and ".." included).
void check_results_folder(const std::filesystem::path& results, const std::filesystem::path& sequence_folder);

/// Throws RegisterError with the system's cause when no file can be created in `folder`
/// (missing, not a folder, read-only, no permission). Leaves nothing behind.
void check_writable_folder(const std::filesystem::path& folder);

/// Writes a registered view (or the reference view, unchanged) to `file` with the
/// sequence's resolution (1000 / PAR, 1000) dpi and its colour profile, when it has one;
/// an RGBA view saved as JPEG becomes RGB. Throws SequenceError on a failed write.
void write_registered_view(const std::filesystem::path& file, const imaging::Image& view, double PAR,
                           const std::optional<imaging::IccProfile>& profile = std::nullopt);

/// The registered file of a view: results folder + the source file's name.
std::filesystem::path registered_path(const std::filesystem::path& results, const std::filesystem::path& source);

/// True when `a` and `b` name the same file (by identity when both exist, by their
/// normalised absolute paths otherwise).
bool same_file(const std::filesystem::path& a, const std::filesystem::path& b);

/// The registered file of a view kept from an earlier run, read for the view `view`: in
/// the view's colour mode. Throws RegisterError when it cannot be read or has another size
/// than the view (it was made from other views), naming the file.
imaging::Image read_registered_view(const std::filesystem::path& file, const imaging::Image& view);

/// What the tool does with one view of the original sequence.
enum class RegisterStep {
  keep_reference,  // the reference image itself: stored and taken unchanged
  reuse,           // its registered file exists and is not to be remeasured: read it
  measure          // measure it and register it
};

/// True when any source already has a registered file in `results` (the tool then asks
/// "Remeasure existing images?").
bool any_registered(const std::vector<std::filesystem::path>& sources, const std::filesystem::path& results);

/// The step of every source, in order.
std::vector<RegisterStep> register_steps(const std::vector<std::filesystem::path>& sources,
                                         const std::filesystem::path& results,
                                         const std::filesystem::path& reference_image, bool remeasure_existing);

}  // namespace lenticular
