// SPDX-License-Identifier: GPL-3.0-or-later
// The application log: one line per event, "14-Dec-26 15:57:57 - Korvane 10 launched".
// Level info and above is written; the level itself is not. The file is emptied when the
// log is opened, so it holds the lines of the current run only.
#pragma once

#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

namespace app {

class Log {
 public:
  /// Opens `file` as a new empty file. Throws std::runtime_error naming the file when it
  /// cannot be written.
  void open(const std::filesystem::path& file);
  bool is_open() const { return m_out.is_open(); }

  /// Writes one line (a message of several lines is written as it is). Before open() and
  /// for debug messages nothing is written. Each line is flushed, so it survives a crash.
  void debug(const std::string& message);
  void info(const std::string& message);
  void error(const std::string& message);

  /// "%d-%b-%y %H:%M:%S" with English month abbreviations, whatever the user's locale.
  static std::string time_stamp(const std::tm& local_time);

 private:
  void write(const std::string& message);
  std::ofstream m_out;
};

}  // namespace app
