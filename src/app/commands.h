// SPDX-License-Identifier: GPL-3.0-or-later
// Command handlers (menu items, buttons). An error that escapes a handler is written to
// standard error and the event loop goes on; it never unwinds through Qt.
#pragma once

#include <QString>
#include <functional>

namespace app {

/// `command` wrapped so that any exception it throws is reported on standard error as
/// "Korvane 10: error in <what>: <message>" instead of escaping.
std::function<void()> guarded(const QString& what, std::function<void()> command);

/// The name of the exception being handled and its message ("std::runtime_error: ...");
/// call only inside a catch block.
std::string describe_current_exception();

}  // namespace app
