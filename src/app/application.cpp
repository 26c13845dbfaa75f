// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/application.h"

#include <QApplication>
#include <exception>
#include <iostream>
#include <utility>

#include "app/commands.h"
#include "app/data.h"
#include "app/main_window.h"
#include "app/startup.h"

namespace app {

int run_application(int argc, char** argv, ToolTable tools) {
  QApplication application(argc, argv);
  MainWindow root;
  std::unique_ptr<Data> data;
  // Before the log exists a failure can only be told on standard error.
  try {
    data = get_data(&root, default_data_root());
    start_log(*data);
  } catch (const std::exception& e) {
    std::cerr << "Korvane 10 cannot start: " << e.what() << std::endl;
    return 1;
  }
  try {
    build_session(*data, std::move(tools));
    return application.exec();
  } catch (...) {
    // Handlers report their own errors; this is a failure of the start-up itself.
    const std::string trace = describe_current_exception();
    data->logging.error("Exception occurred\n" + trace);
    std::cerr << "Exception occurred\n" << trace << std::endl;
    return 1;
  }
}

}  // namespace app
