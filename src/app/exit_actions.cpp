// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/exit_actions.h"

#include <QCoreApplication>

#include "app/commands.h"
#include "app/data.h"
#include "app/main_window.h"
#include "app/tool_registry.h"

namespace app {

void exit_actions(Data& data) {
  if (!data.active_seq_saved &&
      data.dialogs->ask_yes_no("Exit warning", "Active graphics unsaved. Do you want to save the graphics?"))
    guarded("Save active sequence", [&data] { run_tool(data, "Save active sequence"); })();
  data.logging.info(data.softname.toStdString() + " exit");
  if (data.root) data.root->close_now();
  QCoreApplication::exit(0);
}

}  // namespace app
