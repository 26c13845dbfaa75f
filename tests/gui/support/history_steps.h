// SPDX-License-Identifier: GPL-3.0-or-later
// What the session's history and outputs hold, as the workflow panel names them.
#pragma once

#include <QStringList>
#include <filesystem>
#include <string>
#include <utility>

#include "app/data.h"

namespace testing_support {

/// A state of `views` under `step`, for tests that make a history by hand.
inline lenticular::SessionState session_state(imaging::Sequence views, const std::string& step,
                                              const std::filesystem::path& folder = "/shoot") {
  lenticular::SessionState state;
  state.views = std::move(views);
  state.folder = folder;
  state.step = step;
  return state;
}

/// The steps up to the state on show, oldest first ("Imported", "Cropped").
inline QStringList steps(const app::Data& data) {
  QStringList names;
  for (const lenticular::HistoryEntry& entry : data.history.entries())
    if (entry.place != lenticular::StepPlace::undone) names << QString::fromStdString(entry.step);
  return names;
}

/// The undone steps that Redo can reach, nearest first.
inline QStringList undone_steps(const app::Data& data) {
  QStringList names;
  for (const lenticular::HistoryEntry& entry : data.history.entries())
    if (entry.place == lenticular::StepPlace::undone) names << QString::fromStdString(entry.step);
  return names;
}

/// The outputs' names, oldest first.
inline QStringList output_names(const app::Data& data) {
  QStringList names;
  for (const lenticular::Output& output : data.outputs) names << QString::fromStdString(output.name);
  return names;
}

}  // namespace testing_support
