// SPDX-License-Identifier: GPL-3.0-or-later
// The loop every image-edit tool runs over a sequence: one stage text, one progress step
// per view, a cancel check between views.
#pragma once

#include <string>

#include "imaging/image.h"
#include "imaging/progress.h"

namespace lenticular {

/// [f(view) for every view], reporting `stage` and the fraction done; throws
/// imaging::Cancelled between views when the sink asks to stop.
template <class F>
imaging::Sequence each_view(const imaging::Sequence& views, const std::string& stage, imaging::Progress& progress,
                            F&& f) {
  progress.stage(stage);
  imaging::Sequence result;
  result.reserve(views.size());
  for (std::size_t i = 0; i < views.size(); ++i) {
    progress.check();
    result.push_back(f(views[i]));
    progress.fraction(static_cast<double>(i + 1) / static_cast<double>(views.size()));
  }
  return result;
}

}  // namespace lenticular
