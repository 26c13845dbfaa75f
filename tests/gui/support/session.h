// SPDX-License-Identifier: GPL-3.0-or-later
// A started application session for GUI tests: main window, Data and scripted dialogs,
// with the per-user data folder inside a temporary folder (never the real one).
#pragma once

#include <QTemporaryDir>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/data.h"
#include "app/main_window.h"
#include "gui/support/qt_print.h"
#include "gui/support/scripted_dialogs.h"

namespace testing_support {

struct Session {
  /// Runs get_data (with `data_root` as the platform's data folder), the log and the
  /// start-up of the window and menus, on a screen of the given size.
  explicit Session(const std::filesystem::path& data_root, int screen_width = 1920, int screen_height = 1080);
  ~Session();

  std::unique_ptr<app::MainWindow> root;
  std::unique_ptr<app::Data> data;
  std::shared_ptr<ScriptedDialogs> dialogs;
};

/// A session in a fresh temporary data folder, removed with it.
struct TempSession {
  TempSession() : session(std::filesystem::path(dir.path().toStdString())) {}
  app::Data& data() { return *session.data; }
  ScriptedDialogs& dialogs() { return *session.dialogs; }
  QTemporaryDir dir;
  Session session;
};

/// Delivers posted events until the widgets have settled: a widget added to a shown
/// frame is shown and laid out a few event passes later.
void settle();

/// The visible top-level windows the main window owns (the text and help windows), in
/// the order they were opened.
std::vector<QWidget*> text_windows(const app::Data& data);

/// The whole content of a text file ("" when it does not exist).
std::string read_file(const std::filesystem::path& file);
void write_file(const std::filesystem::path& file, const std::string& text);

}  // namespace testing_support
