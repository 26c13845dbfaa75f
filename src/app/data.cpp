// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/data.h"

#include <sys/utsname.h>

#include <QGuiApplication>
#include <QScreen>
#include <QStandardPaths>
#include <stdexcept>
#include <system_error>

#include "app/main_window.h"
#include "app/product.h"
#include "app/qt_dialogs.h"
#include "imaging/io/output_file.h"
#include "lenticular/sequence/sequence_files.h"
#include "lenticular/version.h"

namespace app {

// Sets up the session context at start-up and answers questions about the system for it. get_data
// works in an order that matters: the name comes first, the data folder is composed from it, and
// the log, paths and preferences files lie in that folder. load_preferences comes last because it
// reads the preferences file whose path was set just before. A folder that cannot be made stops
// the start with an exception, while refused preference values are only collected as text for
// later.
Data::Data(MainWindow* root_window) : root(root_window) {
  // Without a primary screen both sizes keep their default of 0.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    screen_width = screen->geometry().width();
    screen_height = screen->geometry().height();
  }
  version = QString::fromUtf8(lenticular::program_version);
  about = softname + " Version: " + version;
}

Data::~Data() = default;

std::optional<std::uint64_t> memory_available(const Data& data) {
  return data.available_memory ? data.available_memory() : lenticular::available_memory_bytes();
}

std::optional<std::uint64_t> disk_space_free(const Data& data, const std::filesystem::path& path) {
  return data.free_disk_space ? data.free_disk_space(path) : imaging::free_disk_bytes(path);
}

std::filesystem::path default_data_root() {
  const QString location = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  if (location.isEmpty()) throw std::runtime_error("Cannot find the per-user data folder of this system");
  return std::filesystem::path(location.toStdString());
}

QString platform_os() {
#if defined(Q_OS_MACOS)
  const QString name = "macOS";
#elif defined(Q_OS_WIN)
  const QString name = "Windows";
#else
  utsname system{};
  // uname returns 0 on success; after a failure the name is "Unknown", which the cut below
  // shortens to "Unkno".
  const QString name = uname(&system) == 0 ? QString::fromUtf8(system.sysname) : QString("Unknown");
#endif
  return name.left(5);
}

std::unique_ptr<Data> get_data(MainWindow* root, const std::filesystem::path& data_root) {
  auto data = std::make_unique<Data>(root);
  data->softname = product_name;
  data->OS = platform_os();

  data->user_data = data_root / vendor_folder / data->softname.toStdString();
  std::error_code error;
  // The error_code form does not throw for a file system error, so the failure reaches the message
  // below, which names the folder.
  std::filesystem::create_directories(data->user_data, error);
  // The second test catches a path that exists but is not a folder, even if the call above
  // reported no error; the message then has no system text to quote and gives its own reason.
  if (error || !std::filesystem::is_directory(data->user_data))
    throw std::runtime_error("Cannot create the data folder " + data->user_data.string() + ": " +
                             (error ? error.message() : "a file of that name is in the way"));

  data->logfile = data->user_data / (data->softname.toStdString() + ".log");
  std::filesystem::remove(data->logfile, error);  // a log that cannot go is emptied on open

  data->paths_file = data->user_data / (data->softname.toStdString() + "_paths.txt");
  data->paths = lenticular::openpaths({{"in", ""}, {"out", ""}}, data->paths_file);

  data->preferences_file = data->user_data / "preferences.txt";
  data->dialogs = std::make_shared<QtDialogs>(root);
  load_preferences(*data);
  return data;
}

void load_preferences(Data& data) {
  // The settings form reads the preferences file without a window while these are on.
  data.general.run_as_function = data.general.edit_preferences = true;
  std::vector<std::string> refused;
  data.preferences = lenticular::load_preferences(data.preferences_file, &refused);
  data.general.run_as_function = data.general.edit_preferences = false;
  // A value the preferences form would refuse is not used; the user is told which once
  // the main window is up (build_session).
  QString text;
  // Two refused sentences "a" and "b" become "a.", a line break, "b." and a line break; the last
  // break is trimmed below, and the file's path is put on a line above them.
  for (const std::string& sentence : refused) text += QString::fromStdString(sentence) + ".\n";
  data.refused_preferences =
      text.isEmpty() ? QString() : QString::fromStdString(data.preferences_file.string()) + ":\n" + text.trimmed();
}

}  // namespace app
