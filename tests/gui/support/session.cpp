// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/support/session.h"

#include <QCoreApplication>
#include <fstream>
#include <sstream>

#include "app/startup.h"

namespace testing_support {

Session::Session(const std::filesystem::path& data_root, int screen_width, int screen_height)
    : root(std::make_unique<app::MainWindow>()) {
  data = app::get_data(root.get(), data_root);
  data->screen_width = screen_width;
  data->screen_height = screen_height;
  dialogs = std::make_shared<ScriptedDialogs>();
  data->dialogs = dialogs;
  app::start_log(*data);
  app::build_session(*data);
}

Session::~Session() {
  data.reset();
  root.reset();
}

void settle() {
  for (int pass = 0; pass < 5; ++pass) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
  }
}

std::string read_file(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void write_file(const std::filesystem::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary) << text;
}

}  // namespace testing_support
