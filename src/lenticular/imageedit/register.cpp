// SPDX-License-Identifier: GPL-3.0-or-later
#include "lenticular/imageedit/register.h"

#include <system_error>

#include "imaging/errors.h"
#include "imaging/io/codec.h"
#include "imaging/io/temp_file.h"
#include "imaging/ops/ops.h"
#include "imaging/warp/warp.h"
#include "lenticular/imageedit/reference_data.h"
#include "lenticular/sequence/sequence_files.h"

namespace lenticular {

// Aligns views with a reference by four point pairs and manages the results folder that holds the
// outcome. register_view computes the warped image, and check_measurement explains which points
// make a measurement unusable. The folder checks guard the place of output, while registered_path
// fixes where each view's file lies; any_registered and register_steps look there to decide what
// can be reused, and read_registered_view loads such a file after checking it against its view.
// Imaging errors caught here are rethrown as RegisterError.
imaging::Image register_view(const imaging::Image& view, const Measurement& reference, const Measurement& measured) {
  imaging::Projective transform;
  try {
    // The argument order matters: the transform runs from reference to measured positions because
    // each output pixel looks up its source in the view. With tl at (100, 80) in the reference and
    // (110, 85) in the view, output pixel (100, 80) takes the view's value at (110, 85). Swapping
    // them would shift the view the wrong way.
    transform = imaging::Projective::from_points(measurement_points(reference), measurement_points(measured));
  } catch (const imaging::ImageError& e) {
    throw RegisterError(std::string("The four points give no transform: ") + e.what());
  }
  return imaging::warp_projective(view, transform, view.width(), view.height(), 1, 0.0);
}

// Mapping the points onto themselves tests this measurement alone, so a failure cannot be blamed
// on the one it is later paired with.
void check_measurement(const Measurement& points) {
  const auto real = measurement_points(points);
  try {
    (void)imaging::Projective::from_points(real, real);
    return;
  } catch (const imaging::ImageError& e) {
    // Whole-pixel points: a zero cross product names the three exactly.
    for (std::size_t i = 0; i < 4; ++i)
      for (std::size_t j = i + 1; j < 4; ++j)
        for (std::size_t k = j + 1; k < 4; ++k) {
          // The subtraction is done in int and widened afterwards. Coordinates within
          // ±1,000,000,000, the limit of the point file reader, give differences of at most
          // 2,000,000,000, which fit; the products need the long long.
          const long long ux = points[j].x - points[i].x, uy = points[j].y - points[i].y;
          const long long vx = points[k].x - points[i].x, vy = points[k].y - points[i].y;
          // For (0, 0), (10, 10), (20, 20) this is 10 * 20 - 10 * 20 = 0. Coinciding points also
          // give 0, since one of the vectors is then zero.
          if (ux * vy - uy * vx != 0) continue;
          throw RegisterError(std::string("The points ") + point_name_text(point_names[i]) + ", " +
                              point_name_text(point_names[j]) + " and " + point_name_text(point_names[k]) +
                              " lie on one line: mark each point near its own corner of the image");
        }
    // Reached when no three points are exactly in line but the transform still failed; its own
    // message is passed on.
    throw RegisterError(e.what());
  }
}

bool same_file(const std::filesystem::path& a, const std::filesystem::path& b) {
  std::error_code error;
  const bool equivalent = std::filesystem::equivalent(a, b, error);
  if (!error) return equivalent;
  // Identity cannot be determined for paths that do not exist, such as a results folder yet to be
  // created, so the resolved paths are compared instead.
  return std::filesystem::weakly_canonical(a, error).lexically_normal() ==
         std::filesystem::weakly_canonical(b, error).lexically_normal();
}

void check_results_folder(const std::filesystem::path& results, const std::filesystem::path& sequence_folder) {
  if (same_file(results, sequence_folder))
    throw RegisterError("The results folder " + results.string() +
                        " is the sequence's own folder: the registered views would replace the original files. "
                        "Choose another folder.");
}

// Creates a file rather than inspecting permissions, under the name write_reference_data normally
// uses. The probe is never committed, so an existing reference file stays as it is.
void check_writable_folder(const std::filesystem::path& folder) {
  try {
    // A temporary file removes itself unless committed.
    imaging::detail::TempFile probe(folder / reference_file_name);
  } catch (const imaging::ImageIoError& e) {
    throw RegisterError("The results folder " + folder.string() + " cannot be written (" + e.what() +
                        "). Choose another folder.");
  }
}

void write_registered_view(const std::filesystem::path& file, const imaging::Image& view, double PAR,
                           const std::optional<imaging::IccProfile>& profile) {
  imaging::Sequence one;
  one.push_back(view.copy());
  write_sequence({file}, one, PAR, 1000, imaging::no_progress(), profile);
}

// Only the file name is kept, so the sources of one run need distinct names even if their folders
// differ.
std::filesystem::path registered_path(const std::filesystem::path& results, const std::filesystem::path& source) {
  return results / source.filename();
}

imaging::Image read_registered_view(const std::filesystem::path& file, const imaging::Image& view) {
  imaging::Image image;
  try {
    image = imaging::read_image(file).image;
  } catch (const imaging::ImageError& e) {
    throw RegisterError(e.what());
  }
  if (image.width() != view.width() || image.height() != view.height())
    throw RegisterError("The registered file " + file.string() + " is " + std::to_string(image.width()) +
                        " × " + std::to_string(image.height()) + " pixels, the view " +
                        std::to_string(view.width()) + " × " + std::to_string(view.height()) +
                        ": it was made from other views");
  // The file format may have changed the mode, as when an RGBA view was saved as JPEG and comes
  // back as RGB.
  if (image.mode() != view.mode()) image = imaging::convert(image, view.mode());
  return image;
}

bool any_registered(const std::vector<std::filesystem::path>& sources, const std::filesystem::path& results) {
  std::error_code error;
  for (const auto& source : sources)
    if (std::filesystem::exists(registered_path(results, source), error)) return true;
  return false;
}

std::vector<RegisterStep> register_steps(const std::vector<std::filesystem::path>& sources,
                                         const std::filesystem::path& results,
                                         const std::filesystem::path& reference_image, bool remeasure_existing) {
  std::vector<RegisterStep> steps;
  steps.reserve(sources.size());
  std::error_code error;
  for (const auto& source : sources) {
    // The reference test comes first, so an existing registered file never turns the reference
    // into a reuse step. With sources a, b, c, reference b and results for a and b, the steps are
    // reuse, keep_reference, measure; with remeasure_existing, a becomes measure.
    if (same_file(source, reference_image)) {
      steps.push_back(RegisterStep::keep_reference);
    } else if (!remeasure_existing && std::filesystem::exists(registered_path(results, source), error)) {
      steps.push_back(RegisterStep::reuse);
    } else {
      steps.push_back(RegisterStep::measure);
    }
  }
  return steps;
}

}  // namespace lenticular
