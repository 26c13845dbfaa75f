// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/command_line.h"

#include <string_view>

#include "lenticular/version.h"

namespace app {

// Interprets the command line in two stages. The help and version options are answered from the
// raw arguments, which run_application() does before it creates the QApplication; the optional
// file is then taken from the list Qt leaves.
const char* const program_help =
    "Usage: korvane [FILE]\n"
    "Starts Korvane 10. A FILE given is opened as the File menu opens it: a view such as\n"
    "view001.png as the first view of the sequence to import (File > \"Import sequence\"), a\n"
    ".kvr file as the interpolation to resume (File > \"Resume interpolation\").\n"
    "  --help     this text\n"
    "  --version  the version\n"
    "korvane-batch runs the same computations without a window.\n";

std::optional<int> answer_help_or_version(int argc, char** argv, std::ostream& out) {
  // Starts past the program name; the first match wins, so "--version --help" prints only the
  // version.
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      out << program_help;
      return 0;
    }
    if (arg == "--version") {
      out << "korvane (Korvane 10) " << lenticular::program_version << "\n";
      return 0;
    }
  }
  return std::nullopt;
}

std::optional<std::filesystem::path> given_file(const QStringList& arguments) {
  const QStringList given = arguments.mid(1);
  // Checked before the count, so a bad option is reported even with two files. A name beginning
  // with a dash must be given as "./-a.png".
  for (const QString& arg : given)
    if (arg.startsWith('-')) throw CommandLineError("unknown option " + arg.toStdString());
  if (given.size() > 1) throw CommandLineError("one file at a time, not " + std::to_string(given.size()));
  if (given.isEmpty()) return std::nullopt;
  return std::filesystem::path(given.front().toStdString());
}

}  // namespace app
