// SPDX-License-Identifier: GPL-3.0-or-later
#include "lenticular/settings/text_file.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "imaging/errors.h"
#include "imaging/io/file_write.h"
#include "lenticular/settings/settings_error.h"

namespace lenticular {

namespace {

// Reads small text files into lines, writes them whole and trims text. Both file functions report
// through fail, which builds the message from the verb, the file's role, its path and the cause,
// and never returns.
[[noreturn]] void fail(const char* verb, const std::string& what, const std::filesystem::path& file,
                       const std::string& cause) {
  throw SettingsFileError(std::string("Cannot ") + verb + " the " + what + " " + file.string() + ": " +
                          cause);
}

}  // namespace

std::vector<std::string> read_lines(const std::filesystem::path& file, const std::string& what) {
  std::error_code ec;
  // A folder opens without error on some systems and then reads as empty; refuse it here.
  if (std::filesystem::is_directory(file, ec)) fail("read", what, file, "it is a folder");
  // Cleared first so that a nonzero errno after the open comes from the open and not from an
  // earlier call.
  errno = 0;
  std::ifstream in(file, std::ios::binary);
  if (!in) fail("read", what, file, errno ? std::strerror(errno) : "cannot open it");
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  // The loop also stops at the normal end of the file, so only bad() means an error. A last line
  // without a line feed is still kept.
  if (in.bad()) fail("read", what, file, "read error");
  return lines;
}

void write_text(const std::filesystem::path& file, const std::string& text, const std::string& what) {
  try {
    imaging::write_file(file, text);
  } catch (const imaging::ImageIoError& e) {
    fail("write", what, file, e.cause());
  }
}

std::string trimmed(std::string_view text) {
  constexpr const char* space = " \t\n\r\f\v";
  const auto first = text.find_first_not_of(space);
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(space);
  // For " 0.5\r", first is 1 and last is 3, so three characters remain: "0.5".
  return std::string(text.substr(first, last - first + 1));
}

}  // namespace lenticular
