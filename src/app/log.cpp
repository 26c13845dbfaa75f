// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/log.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace app {

// Writes the application log through one stream: open() empties the file, then info() and error()
// pass through write(), which stamps and flushes each line, while debug() discards its message.
// open() closes the stream first, because opening an ofstream that is still open fails.
void Log::open(const std::filesystem::path& file) {
  m_out.close();
  // Cleared so that an old error is not reported as the cause; if it stays 0, the general text is
  // used.
  errno = 0;
  m_out.open(file, std::ios::binary | std::ios::trunc);
  if (!m_out)
    throw std::runtime_error("Cannot write the log file " + file.string() + ": " +
                             (errno ? std::strerror(errno) : "cannot create it"));
}

void Log::debug(const std::string&) {}
void Log::info(const std::string& message) { write(message); }
void Log::error(const std::string& message) { write(message); }

std::string Log::time_stamp(const std::tm& t) {
  // The month names are spelled out here: the C library would follow the user's locale.
  static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  char text[32];
  // tm_year counts from 1900, so 126 gives 2026 and prints as 26.
  std::snprintf(text, sizeof text, "%02d-%s-%02d %02d:%02d:%02d", t.tm_mday, months[t.tm_mon % 12],
                (t.tm_year + 1900) % 100, t.tm_hour, t.tm_min, t.tm_sec);
  return text;
}

void Log::write(const std::string& message) {
  if (!m_out.is_open()) return;
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm local{};
  localtime_r(&now, &local);
  m_out << time_stamp(local) << " - " << message << '\n';
  m_out.flush();
}

}  // namespace app
