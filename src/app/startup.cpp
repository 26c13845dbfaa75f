// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/startup.h"

#include <utility>

#include "app/data.h"
#include "app/menus.h"
#include "app/setup_root.h"
#include "lenticular/settings/paths_file.h"

namespace app {

void start_log(Data& data) { data.logging.open(data.logfile); }

void build_session(Data& data, ToolTable tools) {
  data.logging.info(data.softname.toStdString() + " launched");
  data.tools = std::move(tools);
  setup_root(data);
  create_menubar(data);
  // Every start leaves a paths file with exactly "in" and "out", files reduced to folders.
  data.paths = lenticular::openpaths(data.paths, data.paths_file);
  lenticular::savepaths(data.paths, data.paths_file);
  build_menus(data);
  if (!data.refused_preferences.isEmpty()) data.dialogs->info("Preferences", data.refused_preferences);
}

}  // namespace app
