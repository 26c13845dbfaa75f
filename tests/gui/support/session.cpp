// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/support/session.h"

#include <QCoreApplication>
#include <QWidget>
#include <fstream>
#include <sstream>

#include "app/startup.h"
#include "tools/tool_table.h"

namespace testing_support {

// Starts the application for a test and ends it again, with helpers for events, windows and files.
// get_data comes first because the later steps work on its Data; the screen size and the scripted
// dialogs are set before start_log and build_session, so dialogs raised there are recorded.
Session::Session(const std::filesystem::path& data_root, int screen_width, int screen_height)
    : root(std::make_unique<app::MainWindow>()) {
  data = app::get_data(root.get(), data_root);
  data->screen_width = screen_width;
  data->screen_height = screen_height;
  dialogs = std::make_shared<ScriptedDialogs>();
  data->dialogs = dialogs;
  app::start_log(*data);
  app::build_session(*data, tools::tool_table());
}

Session::~Session() {
  // Data refers to the main window, so it goes first.
  data.reset();
  root.reset();
}

void settle() {
  // Handling one event can post others, hence several passes.
  for (int pass = 0; pass < 5; ++pass) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
  }
}

std::vector<QWidget*> text_windows(const app::Data& data) {
  std::vector<QWidget*> windows;
  for (QWidget* child : data.root->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (child->isWindow() && child->isVisible()) windows.push_back(child);
  return windows;
}

std::string read_file(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Replaces existing content; the parent folder must already exist.
void write_file(const std::filesystem::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary) << text;
}

}  // namespace testing_support
