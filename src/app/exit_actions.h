// SPDX-License-Identifier: GPL-3.0-or-later
// Leaving the program: File > "Exit" and the main window's close box.
#pragma once

namespace app {

struct Data;

/// Offers to save an unsaved active sequence ("Exit warning"), logs softname + " exit",
/// closes the main window and ends the event loop. Exit goes ahead whether the save
/// succeeds, fails or is cancelled.
void exit_actions(Data& data);

}  // namespace app
