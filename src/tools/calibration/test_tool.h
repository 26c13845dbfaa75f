// SPDX-License-Identifier: GPL-3.0-or-later
// What the lens and printer test tools share in the window: the messages of their cores as
// dialogs, and their computation off the GUI thread with its stage shown in the work area.
// The cores never show anything themselves; a failure that stops a tool arrives as an
// exception (a CalibrationError carries the title of its box), a message that lets the
// tool go on as a ToolMessage.
#pragma once

#include <QLabel>
#include <QPointer>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "app/long_work.h"
#include "app/show_graphics.h"
#include "forms/job.h"
#include "imaging/progress.h"
#include "lenticular/calibration/calibration_error.h"
#include "lenticular/settings/form_table.h"
#include "lenticular/settings/setting_value.h"

namespace app {
struct Data;
}

namespace tools {

/// Shows the messages, in order: "Note" and "Warning" as information boxes, the others
/// ("Processing error") as error boxes.
void show_tool_messages(app::Data& data, const std::vector<lenticular::ToolMessage>& messages);

/// The start of a test tool: data.softname set to `name`, "<name> launched" logged, the
/// remembered folders reloaded from the paths file and written back.
void start_test_tool(app::Data& data, const QString& name);

/// Shows why a tool stopped: a CalibrationError under its own title, anything else under
/// `title`.
void show_tool_failure(app::Data& data, const std::exception& failure, const char* title = "Error");

/// The start of a test tool with a form: data.softname set to `name` (which titles the
/// form), the line "<name> launched" logged, the paths file reloaded and written back, then
/// the form shown until it is closed. `read` makes the tool's typed settings from the
/// converted values when the user submits (it may check them and show their notes); what
/// it refuses keeps the form open with the message and the field to correct. Nothing when
/// the form was cancelled or abandoned.
template <class Read>
auto test_form(app::Data& data, const QString& name, lenticular::FormTable table, Read&& read)
    -> std::optional<std::invoke_result_t<Read&, const lenticular::Settings&>> {
  start_test_tool(data, name);
  auto read_job = forms::read_form(data, std::move(table),
                                   [&read](const forms::Job& job) { return read(job.settings_converted()); });
  if (!read_job) return std::nullopt;
  return std::move(read_job->first);
}

/// Runs `work(progress)` off the GUI thread while a status label shows its stage. With
/// `clear` the label replaces what the work area showed, and a failure brings the active
/// sequence back; otherwise the label is laid over the work area and a failure leaves the
/// work area as it was. Returns the result, or nothing after a failure, which has been
/// shown (`failure_title` for errors that carry no title of their own). The label is
/// removed either way.
template <class Work>
auto run_test_work(app::Data& data, Work&& work, bool clear = true, const char* failure_title = "Error")
    -> std::optional<std::invoke_result_t<Work&, imaging::Progress&>> {
  QPointer<QLabel> label = app::status_label(data, clear);
  std::optional<std::invoke_result_t<Work&, imaging::Progress&>> result;
  try {
    result.emplace(app::run_long_work(data, {label, nullptr, nullptr}, std::forward<Work>(work)));
  } catch (const std::exception& failure) {
    if (label) delete label->parentWidget();
    show_tool_failure(data, failure, failure_title);
    if (clear) app::cancel_actions(data);
    return std::nullopt;
  }
  if (label) delete label->parentWidget();
  return result;
}

}  // namespace tools
