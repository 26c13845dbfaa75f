// SPDX-License-Identifier: GPL-3.0-or-later
// The common end of the image-edit tools: the computation over the views runs off the GUI
// thread while a frame shows its stage and progress; its result becomes the active
// sequence, or its failure is said in one message and the sequence is shown unchanged.
#pragma once

#include <QString>
#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

#include "app/long_work.h"
#include "app/progress_frame.h"
#include "imaging/image.h"
#include "imaging/progress.h"

namespace app {
struct Data;
}

namespace tools {

/// Ends a tool that failed: an "Error" message with the cause, then the active sequence,
/// unchanged, on show again.
void report_failure(app::Data& data, const std::exception& failure);

/// Runs `work(progress)` off the GUI thread while a frame in the work area shows `stage`
/// and a progress bar. Returns its result, or nothing after report_failure.
template <class Work>
auto compute_views(app::Data& data, const QString& stage, Work&& work)
    -> std::optional<std::invoke_result_t<Work&, imaging::Progress&>> {
  try {
    const app::ProgressFrame progress(data, stage);
    return app::run_long_work(data, progress.view(), std::forward<Work>(work));
  } catch (const std::exception& failure) {
    report_failure(data, failure);
    return std::nullopt;
  }
}

/// The views become the views on show, recorded in the history under `step`
/// (processed_actions), and are shown.
void apply_views(app::Data& data, imaging::Sequence views, const QString& step);

}  // namespace tools
