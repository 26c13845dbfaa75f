// SPDX-License-Identifier: GPL-3.0-or-later
// Small parts the sequence-editing tools share: buttons sized in characters, labels that
// answer a left click, the panel's place in the work area, the prepared image a panel swaps
// on a slider move, the status of the work after a panel closed, the report of a failed
// computation, and the form of a tool that defines the picture.
#pragma once

#include <QLabel>
#include <QPoint>
#include <QPushButton>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

#include "app/long_work.h"
#include "app/show_graphics.h"
#include "imaging/image.h"
#include "forms/job.h"
#include "lenticular/settings/form_table.h"
#include "tools/sequence/define_picture.h"

namespace app {
struct Data;
}

namespace tools {

/// A push button `chars` characters (digit widths of its font) wide.
QPushButton* char_button(const QString& text, int chars);

/// The width of `chars` digits in `widget`'s font, with room for a frame.
int char_width(const QWidget* widget, int chars);

/// Calls `on_click` with the position (widget pixels) whenever the left mouse button is
/// pressed on `widget`.
void on_left_click(QWidget* widget, std::function<void(QPoint)> on_click);

/// Puts `panel` in a new work-area frame, filling it, and returns that frame.
QFrame* place_in_work_area(app::Data& data, QWidget* panel);

/// Shows `image` in `label` (a copy: the label keeps its own pixmap).
void show_image(QLabel* label, const imaging::Image& image);

/// Clears the work area and shows a frame with `text` and a progress bar for the long work
/// that follows a closed panel; the next tool step (processed_actions, cancel_actions)
/// removes it.
app::ProgressView work_status(app::Data& data, const QString& text);

/// The message of a failed computation: a SequenceError under its own title, anything
/// else under "Error".
void report_error(app::Data& data, const std::exception& error);

/// The form of a tool that defines the picture: shows `table`; on a submit, `read(job,
/// picture)` makes the tool's settings from the accepted values and the picture the form
/// would define (fitted to the active sequence), and may throw to refuse them, which keeps
/// the form open with the message. Once accepted, the picture is defined and fitted and
/// read's result returned. Nothing when the form was cancelled or abandoned.
template <class Read>
auto read_picture_form(app::Data& data, lenticular::FormTable table, Read&& read)
    -> std::optional<std::invoke_result_t<Read&, const forms::Job&, const lenticular::Picture&>> {
  auto accepted = forms::read_form(data, std::move(table),
                                   [&](const forms::Job& job) { return read(job, form_picture(data, job)); });
  if (!accepted) return std::nullopt;
  define_picture_no_ui(data, *accepted->second);
  return std::move(accepted->first);
}

}  // namespace tools
