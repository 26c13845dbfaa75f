// SPDX-License-Identifier: GPL-3.0-or-later
// Runs korvane-batch as a user would, for end-to-end tests of its commands.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace test_support {

struct BatchRun {
  int status = -1;
  std::string output;  // standard output and standard error, in order
};

/// korvane-batch with `args` (a shell command line), from the build's bin folder.
inline BatchRun run_batch(const std::string& args) {
  const std::string command = std::string(KORVANE_BIN_DIR) + "/korvane-batch " + args + " 2>&1";
  BatchRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe)) run.output += buffer;
  const int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

}  // namespace test_support
