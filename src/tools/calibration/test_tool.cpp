// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/calibration/test_tool.h"

#include "app/data.h"
#include "lenticular/settings/paths_file.h"

namespace tools {

// Holds the steps the test tools share: starting one, and turning messages and failures into
// dialogs. The title a message carries selects its kind of box, while a failure is shown as an
// error whatever its title.
void start_test_tool(app::Data& data, const QString& name) {
  data.softname = name;
  data.logging.info(name.toStdString() + " launched");
  data.paths = lenticular::openpaths(data.paths, data.paths_file);
  lenticular::savepaths(data.paths, data.paths_file);
}

void show_tool_messages(app::Data& data, const std::vector<lenticular::ToolMessage>& messages) {
  for (const lenticular::ToolMessage& message : messages) {
    const QString title = QString::fromStdString(message.title), text = QString::fromStdString(message.text);
    // The match is exact, so a title spelled in any other way gives an error box.
    if (message.title == "Note" || message.title == "Warning")
      data.dialogs->info(title, text);
    else
      data.dialogs->error(title, text);
  }
}

void show_tool_failure(app::Data& data, const std::exception& failure, const char* title) {
  // The pointer form of dynamic_cast gives null for other exception types, which then fall back to
  // the caller's title.
  if (const auto* error = dynamic_cast<const lenticular::CalibrationError*>(&failure))
    data.dialogs->error(QString::fromStdString(error->title()), QString::fromUtf8(error->what()));
  else
    data.dialogs->error(title, QString::fromUtf8(failure.what()));
}

}  // namespace tools
