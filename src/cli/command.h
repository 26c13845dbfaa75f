// SPDX-License-Identifier: GPL-3.0-or-later
// korvane-batch commands. Each cmd_*.cpp registers itself with KORVANE_BATCH_COMMAND, so a
// new command needs no edit elsewhere. A command returns the process exit code; it throws
// UsageError for bad options and any std::exception for other failures, which main prints
// as one line on standard error. Exit status: 0 done, 1 the job failed, 2 the command line
// is wrong.
//
// Every command registers its help with it: `korvane-batch COMMAND --help` prints the
// usage line and the command's option lines (with units and defaults) and exits 0 before
// the command runs, so no command can be without it. --quiet is known to every command and
// silences the progress shown on a terminal.
// A name of two words ("sequence resize") makes a sub-command, run as
// `korvane-batch sequence resize ...`; a group such as `sequence` grows by adding files that
// register their own two-word names, and `korvane-batch sequence` alone lists its members.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace cli {

class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// Options and positional arguments of one command line.
/// "--name value" and "--name=value" both work; flags listed in `switches` take no value.
class Args {
 public:
  Args(const std::vector<std::string>& argv, const std::vector<std::string>& switches = {});
  bool has(const std::string& name) const;
  /// --quiet: no progress on standard error even when it is a terminal.
  bool quiet() const { return m_quiet; }
  /// The option's text, or `fallback` when absent.
  std::string text(const std::string& name, const std::string& fallback = "") const;
  /// The option as a number; throws UsageError when it is present but not a number.
  std::optional<double> number(const std::string& name) const;
  /// The option as a whole number; throws UsageError when present but not whole.
  std::optional<long long> whole(const std::string& name) const;
  /// Like number() but required.
  double required_number(const std::string& name) const;
  const std::vector<std::string>& positional() const { return m_positional; }
  /// Throws UsageError naming the first option that is not in `known`.
  void allow_only(const std::vector<std::string>& known) const;

 private:
  std::map<std::string, std::string> m_options;
  std::vector<std::string> m_positional;
  bool m_quiet = false;
};

struct Command {
  std::string name;
  std::string usage;  // one line: "resize (--size WxH | --width W) --filter 0..5 IN OUT"
  std::function<int(const Args&)> run;
  /// The option lines of `COMMAND --help`, two spaces in: "  --filter  ... [3]\n", each
  /// with its unit and, in brackets, its default. Required: registration refuses a
  /// command without it.
  std::function<std::string()> help;
  std::vector<std::string> switches = {};  // options without a value
};

/// What `korvane-batch COMMAND --help` prints.
std::string command_help(const Command& command);

/// The exit status lines that close every help text.
extern const char* const exit_status_help;

/// All registered commands, by name.
std::map<std::string, Command>& commands();

struct Registrar {
  explicit Registrar(Command command);
};

}  // namespace cli

#define KORVANE_BATCH_CONCAT2(a, b) a##b
#define KORVANE_BATCH_CONCAT(a, b) KORVANE_BATCH_CONCAT2(a, b)
/// Registers a command: KORVANE_BATCH_COMMAND({"resize", "resize ...", run_resize, {}});
#define KORVANE_BATCH_COMMAND(...) \
  static const ::cli::Registrar KORVANE_BATCH_CONCAT(korvane_batch_registrar_, __LINE__){::cli::Command __VA_ARGS__}
