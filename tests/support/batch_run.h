// SPDX-License-Identifier: GPL-3.0-or-later
// Runs korvane-batch as a user would, for end-to-end tests of its commands.
#pragma once

#include <filesystem>
#include <string>

namespace test_support {

struct BatchRun {
  int status = -1;     // exit status; -1 when it did not exit normally
  std::string out;     // standard output
  std::string err;     // standard error
  std::string output;  // standard output followed by standard error
};

/// korvane-batch with `args` (a shell command line), from the build's bin folder.
BatchRun run_batch(const std::string& args);

struct InterruptedRun : BatchRun {
  bool interrupted = false;  // the signal was sent while a temporary file existed
};

/// korvane-batch with `args`, sent `signal` as soon as a temporary file (*.tmp) appears
/// anywhere under `folder`, that is while it writes there; `status` is -1 when the signal
/// ended it without its own exit.
InterruptedRun interrupt_batch(const std::string& args, const std::filesystem::path& folder, int signal);

}  // namespace test_support
