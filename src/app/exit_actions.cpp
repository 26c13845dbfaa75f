// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/exit_actions.h"

#include <QCoreApplication>

#include "app/data.h"
#include "app/lifecycle.h"
#include "app/main_window.h"

namespace app {

// Leaves the program in a fixed order: the question comes first because a refusal must change
// nothing, then the log line, the window and the event loop.
void exit_actions(Data& data) {
  if (!offer_to_save(data, "Exit warning", "The active sequence is not saved. Save it before you exit?")) return;
  data.logging.info(data.softname.toStdString() + " exit");
  if (data.root) data.root->close_now();
  QCoreApplication::exit(0);
}

}  // namespace app
