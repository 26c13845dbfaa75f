// SPDX-License-Identifier: GPL-3.0-or-later
// korvane-batch: runs the lenticular domain code without a window, for scripts, print
// shops and benchmarks. Any failure prints one line on standard error and exits non-zero.
// Ctrl-C and SIGTERM stop every command the same way (stop_cleanly_on_signals).
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "cli/command.h"
#include "cli/form_options.h"
#include "cli/output_files.h"
#include "imaging/io/temp_file.h"
#include "lenticular/numbers.h"
#include "lenticular/setting_error.h"
#include "lenticular/version.h"

namespace cli {

std::map<std::string, Command>& commands() {
  static std::map<std::string, Command> registry;
  return registry;
}

const char* const exit_status_help =
    "Exit status: 0 done, 1 the job failed (the message says why), 2 the command line is wrong.\n";

Registrar::Registrar(Command command) {
  // A registration mistake is the program's own fault: fail at start-up, in every test.
  if (!command.help || !command.run || command.usage.empty()) {
    std::cerr << "korvane-batch: command \"" << command.name << "\" is registered without usage, help or run\n";
    std::abort();
  }
  commands()[command.name] = std::move(command);
}

std::string command_help(const Command& command) {
  return "Usage: korvane-batch " + command.usage + "\nOptions:\n" + command.help() +
         "  --quiet  no progress on standard error (progress shows only on a terminal)\n" + exit_status_help;
}

Args::Args(const std::vector<std::string>& argv, const std::vector<std::string>& switches) {
  for (std::size_t i = 0; i < argv.size(); ++i) {
    const std::string& arg = argv[i];
    if (arg == "--quiet") {
      m_quiet = true;
    } else if (arg.size() > 2 && arg.compare(0, 2, "--") == 0) {
      std::string name = arg.substr(2), value;
      if (const auto eq = name.find('='); eq != std::string::npos) {
        value = name.substr(eq + 1);
        name = name.substr(0, eq);
      } else if (std::find(switches.begin(), switches.end(), name) != switches.end()) {
        value = "1";
      } else {
        if (i + 1 >= argv.size()) throw UsageError("Option --" + name + " needs a value");
        value = argv[++i];
      }
      m_options[name] = value;
    } else if (arg.size() == 2 && arg[0] == '-' && arg[1] != '-' && !std::isdigit(static_cast<unsigned char>(arg[1]))) {
      // Short options: -o OUT.
      if (i + 1 >= argv.size()) throw UsageError("Option " + arg + " needs a value");
      m_options[arg.substr(1)] = argv[++i];
    } else {
      m_positional.push_back(arg);
    }
  }
}

bool Args::has(const std::string& name) const { return m_options.count(name) > 0; }

std::string Args::text(const std::string& name, const std::string& fallback) const {
  const auto it = m_options.find(name);
  return it == m_options.end() ? fallback : it->second;
}

std::optional<double> Args::number(const std::string& name) const {
  if (!has(name)) return std::nullopt;
  const auto value = lenticular::parse_decimal(text(name));
  if (!value) throw UsageError("Option --" + name + " must be a number, not \"" + text(name) + "\"");
  return value;
}

std::optional<long long> Args::whole(const std::string& name) const {
  if (!has(name)) return std::nullopt;
  const auto value = lenticular::parse_whole(text(name));
  if (!value) throw UsageError("Option --" + name + " must be a whole number, not \"" + text(name) + "\"");
  return value;
}

double Args::required_number(const std::string& name) const {
  const auto value = number(name);
  if (!value) throw UsageError("Option --" + name + " is required");
  return *value;
}

void Args::allow_only(const std::vector<std::string>& known) const {
  for (const auto& [name, value] : m_options)
    if (std::find(known.begin(), known.end(), name) == known.end())
      throw UsageError("Unknown option " + std::string(name.size() == 1 ? "-" : "--") + name);
}

}  // namespace cli

namespace {

void print_usage(std::ostream& out) {
  out << "Usage: korvane-batch COMMAND [OPTIONS]\nCommands:\n";
  for (const auto& [name, command] : cli::commands()) out << "  korvane-batch " << command.usage << "\n";
  out << "korvane-batch COMMAND --help describes one command; korvane-batch --version prints the version.\n"
      << cli::exit_status_help;
}

/// SIGINT (Ctrl-C) and SIGTERM, for every command: they are blocked in every thread but one
/// of their own, which waits for them, removes the temporary files being written and the
/// folders made for this run that are still empty, says so and ends the process with 128 +
/// the signal (130, 143). Outputs are renamed into place only once complete, so no file is
/// left half-written and no set of files half renamed. Called before any other thread
/// starts, so that every later thread inherits the blocked signals.
void stop_cleanly_on_signals(const std::string& command) {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  std::thread([signals, command] {
    int signal = 0;
    if (sigwait(&signals, &signal) != 0) return;
    imaging::remove_temp_files_for_exit();
    cli::remove_made_folders_for_exit();
    // On a terminal the progress line is left as it is, and the message starts below it.
    const std::string line = std::string(::isatty(2) ? "\n" : "") + "korvane-batch " + command + ": stopped by " +
                             (signal == SIGINT ? "Ctrl-C" : "SIGTERM") + "; no file was left half-written\n";
    [[maybe_unused]] const auto written = ::write(2, line.data(), line.size());
    ::_exit(128 + signal);
  }).detach();
}

/// Runs `command` with its arguments; a failure is one line on standard error. Returns the
/// exit status.
int run_command(const std::string& name, const cli::Command& command, const std::vector<std::string>& args) {
  try {
    return command.run(cli::Args(args, command.switches));
  } catch (const cli::SettingsSaved& saved) {
    std::cout << "Settings saved to " << saved.file << "\n";
    return 0;
  } catch (const lenticular::SettingError& e) {
    // The engine's settings, named as the options that set them.
    std::cerr << "korvane-batch " << name << ": " << e.named([](const std::string& key) {
      return key == "vppi" ? lenticular::engine_setting_name(key) + " (view height / --picth)" : "--" + key;
    }) << "\n";
    return 1;
  } catch (const cli::UsageError& e) {
    std::cerr << "korvane-batch " << name << ": " << e.what() << "\nUsage: korvane-batch " << command.usage << "\n";
    return 2;
  } catch (const std::exception& e) {
    std::cerr << "korvane-batch " << name << ": " << e.what() << "\n";
    return 1;
  }
}

bool asks_help(const std::vector<std::string>& args) {
  return std::any_of(args.begin(), args.end(), [](const std::string& a) { return a == "--help" || a == "-h"; });
}

/// The sub-commands of a group ("sequence" → "sequence resize", "sequence crop", ...).
std::vector<const cli::Command*> group_members(const std::string& group) {
  std::vector<const cli::Command*> members;
  for (const auto& [name, command] : cli::commands())
    if (name.size() > group.size() && name.compare(0, group.size() + 1, group + " ") == 0)
      members.push_back(&command);
  return members;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty() || args[0] == "--help" || args[0] == "-h") {
    print_usage(args.empty() ? std::cerr : std::cout);
    return args.empty() ? 2 : 0;
  }
  if (args.size() == 1 && args[0] == "--version") {
    std::cout << "korvane-batch (Korvane 10) " << lenticular::program_version << "\n";
    return 0;
  }
  // Sub-commands ("sequence resize") take precedence over a one-word command of the same group.
  std::size_t words = 1;
  auto it = cli::commands().end();
  if (args.size() >= 2) it = cli::commands().find(args[0] + " " + args[1]);
  if (it != cli::commands().end()) {
    words = 2;
  } else {
    it = cli::commands().find(args[0]);
  }
  if (it == cli::commands().end()) {
    const auto members = group_members(args[0]);
    if (!members.empty()) {
      const bool asked = args.size() == 2 && (args[1] == "--help" || args[1] == "-h");
      std::ostream& out = asked ? std::cout : std::cerr;
      if (!asked && args.size() >= 2)
        out << "korvane-batch " << args[0] << ": unknown sub-command \"" << args[1] << "\"\n";
      out << "Usage:\n";
      for (const cli::Command* member : members) out << "  korvane-batch " << member->usage << "\n";
      return asked ? 0 : 2;
    }
    std::cerr << "korvane-batch: unknown command \"" << args[0] << "\" (korvane-batch --help lists them)\n";
    return 2;
  }
  const cli::Command& command = it->second;
  if (asks_help({args.begin() + static_cast<std::ptrdiff_t>(words), args.end()})) {
    std::cout << cli::command_help(command);
    return 0;
  }
  stop_cleanly_on_signals(it->first);
  const int status = run_command(it->first, command, {args.begin() + static_cast<std::ptrdiff_t>(words), args.end()});
  // A run that fails leaves no folder it made for its outputs.
  if (status != 0) cli::remove_empty_made_folders();
  return status;
}
