// SPDX-License-Identifier: GPL-3.0-or-later
// Runs korvane-batch as a user would, for end-to-end tests of its commands.
#pragma once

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

}  // namespace test_support
