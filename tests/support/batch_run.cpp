// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/batch_run.h"

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "support/temp_dir.h"

namespace test_support {

namespace {

std::string slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

BatchRun run_batch(const std::string& args) {
  // Each run captures into its own folder, as CTest runs tests in parallel.
  const TempDir dir;
  const std::string command = std::string(KORVANE_BIN_DIR) + "/korvane-batch " + args + " >" +
                              (dir / "stdout.txt").string() + " 2>" + (dir / "stderr.txt").string();
  const int status = std::system(command.c_str());
  BatchRun run{WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(dir / "stdout.txt"), slurp(dir / "stderr.txt"), {}};
  run.output = run.out + run.err;
  return run;
}

}  // namespace test_support
