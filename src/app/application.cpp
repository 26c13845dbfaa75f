// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/application.h"

#include <QApplication>
#include <QTimer>
#include <exception>
#include <iostream>
#include <utility>

#include "app/command_line.h"
#include "app/commands.h"
#include "app/data.h"
#include "app/given_file.h"
#include "app/main_window.h"
#include "app/product.h"
#include "app/startup.h"

namespace app {

int run_application(int argc, char** argv, ToolTable tools) {
  if (const auto code = answer_help_or_version(argc, argv, std::cout)) return *code;
  QApplication application(argc, argv);
  QGuiApplication::setDesktopFileName(desktop_file_name);
  // Qt has taken its own options (-platform, -style, ...) out of the arguments by now.
  std::optional<std::filesystem::path> file;
  try {
    file = given_file(QApplication::arguments());
  } catch (const CommandLineError& e) {
    std::cerr << "korvane: " << e.what() << "\nUsage: korvane [FILE] (korvane --help says more)\n";
    return 2;
  }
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
    // Opened once the window is up, so the import shows its progress in it.
    if (file)
      QTimer::singleShot(0, &root,
                         guarded("opening " + QString::fromStdString(file->string()),
                                 [&data, &file] { open_given_file(*data, *file); }));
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
