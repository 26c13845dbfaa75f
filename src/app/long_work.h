// SPDX-License-Identifier: GPL-3.0-or-later
// Long work: a computation that can take more than a moment runs on a worker thread while
// the window keeps repainting and shows its progress. Input to the main window (menus,
// workflow buttons, the work area) is dropped until the work ends, except for the widgets
// the caller allows (a "Stop" button, a panel that shows results as they come); other
// windows stay usable.
//
// The computation reports through imaging::Progress (stage text, fraction, cancel flag).
// It must not touch widgets or Data: hand it copies or const references of what it reads,
// and apply its result on the GUI thread after run_long_work returns.
#pragma once

#include <QPointer>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "imaging/progress.h"

class QAbstractButton;
class QLabel;
class QProgressBar;
class QWidget;

namespace app {

struct Data;

/// Where progress shows; any of the fields may be null.
struct ProgressView {
  /// Shows the current stage text.
  QLabel* label = nullptr;
  /// Shows the fraction of the current stage (0..100).
  QProgressBar* bar = nullptr;
  /// Pressing it asks the computation to stop (imaging::Cancelled is then rethrown).
  QAbstractButton* cancel = nullptr;
  /// A panel that keeps answering the user (with everything in it) while the work runs.
  QWidget* live = nullptr;
};

/// A label in a new work-area frame (emptying the work area first when `clear`) in which a
/// long computation shows its stage. Remove it with `delete label->parentWidget()`; it
/// also goes with the work area.
QLabel* status_label(Data& data, bool clear = true);

/// Runs `work(progress)` on a worker thread and waits in a local event loop. Rethrows on
/// the GUI thread whatever the work threw.
void run_long_work_void(Data& data, const ProgressView& view,
                        const std::function<void(imaging::Progress&)>& work);

/// The same for a computation with a result, which is returned.
template <class Work>
auto run_long_work(Data& data, const ProgressView& view, Work&& work) {
  using Result = std::invoke_result_t<Work&, imaging::Progress&>;
  if constexpr (std::is_void_v<Result>) {
    run_long_work_void(data, view, std::forward<Work>(work));
  } else {
    std::optional<Result> result;
    run_long_work_void(data, view, [&](imaging::Progress& progress) { result.emplace(work(progress)); });
    return std::move(*result);
  }
}

}  // namespace app
