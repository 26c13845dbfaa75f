// SPDX-License-Identifier: GPL-3.0-or-later
#include "lenticular/imageedit/register.h"

#include <system_error>

#include "imaging/errors.h"
#include "imaging/warp/warp.h"

namespace lenticular {

imaging::Image register_view(const imaging::Image& view, const Measurement& reference, const Measurement& measured) {
  imaging::Projective transform;
  try {
    transform = imaging::Projective::from_points(measurement_points(reference), measurement_points(measured));
  } catch (const imaging::ImageError& e) {
    throw RegisterError(std::string("The four points give no transform: ") + e.what());
  }
  return imaging::warp_projective(view, transform, view.width(), view.height(), 1, 0.0);
}

bool same_file(const std::filesystem::path& a, const std::filesystem::path& b) {
  std::error_code error;
  const bool equivalent = std::filesystem::equivalent(a, b, error);
  if (!error) return equivalent;
  return std::filesystem::weakly_canonical(a, error).lexically_normal() ==
         std::filesystem::weakly_canonical(b, error).lexically_normal();
}

void check_results_folder(const std::filesystem::path& results, const std::filesystem::path& sequence_folder) {
  if (same_file(results, sequence_folder))
    throw RegisterError("The results folder " + results.string() +
                        " is the sequence's own folder: the registered views would replace the original files. "
                        "Choose another folder.");
}

std::filesystem::path registered_path(const std::filesystem::path& results, const std::filesystem::path& source) {
  return results / source.filename();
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
