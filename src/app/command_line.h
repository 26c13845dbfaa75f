// SPDX-License-Identifier: GPL-3.0-or-later
// The program's command line: `korvane [FILE]`, `korvane --help`, `korvane --version`.
// A desktop that opens a file with Korvane 10 starts `korvane FILE`. --help and --version
// are answered before the window system is touched, so they work without a display.
#pragma once

#include <QStringList>
#include <filesystem>
#include <optional>
#include <ostream>
#include <stdexcept>

namespace app {

/// A command line the program does not take; the message names what is wrong.
class CommandLineError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// What `korvane --help` prints; its first line is the usage line.
extern const char* const program_help;

/// Prints the help or the version when the arguments ask for one and returns the exit
/// code (0); nothing otherwise.
std::optional<int> answer_help_or_version(int argc, char** argv, std::ostream& out);

/// The file to open at start from the arguments Qt leaves (QApplication::arguments(), the
/// program first): none, or one that is not an option. Throws CommandLineError otherwise.
std::optional<std::filesystem::path> given_file(const QStringList& arguments);

}  // namespace app
