// SPDX-License-Identifier: GPL-3.0-or-later
// Small parts the sequence-editing panels share: buttons sized in characters, labels that
// answer a left click, the prepared image a panel swaps on a slider move, the status of the
// work after a panel closed, and the report of a failed computation.
#pragma once

#include <QLabel>
#include <QPoint>
#include <QPushButton>
#include <exception>
#include <functional>

#include "app/long_work.h"
#include "imaging/image.h"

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

/// Shows `image` in `label` (a copy: the label keeps its own pixmap).
void show_image(QLabel* label, const imaging::Image& image);

/// Clears the work area and shows a frame with `text` and a progress bar for the long work
/// that follows a closed panel; the next tool step (processed_actions, cancel_actions)
/// removes it.
app::ProgressView work_status(app::Data& data, const QString& text);

/// The message of a failed computation: a SequenceError under its own title, anything
/// else under "Error".
void report_error(app::Data& data, const std::exception& error);

}  // namespace tools
