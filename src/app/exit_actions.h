// SPDX-License-Identifier: GPL-3.0-or-later
// Leaving the program: File > "Exit" and the main window's close box.
#pragma once

namespace app {

struct Data;

/// With unsaved views on show, asks "Exit warning" with "Save", "Don't save" and "Cancel";
/// "Cancel", Escape, closing the question, or a save that is cancelled or fails return to
/// the program with nothing changed. Otherwise logs softname + " exit", closes the main
/// window and ends the event loop.
void exit_actions(Data& data);

}  // namespace app
