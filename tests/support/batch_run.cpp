// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/batch_run.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "support/temp_dir.h"

namespace test_support {

namespace {

// A file that cannot be opened yields an empty string rather than an error.
std::string slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The error_code overloads keep the scan from throwing while another process changes the folder. A
// missing folder or a failed step ends the loop, and the answer is then false.
bool writing_under(const std::filesystem::path& folder) {
  std::error_code error;
  for (std::filesystem::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    if (it->path().extension() == ".tmp") return true;
  return false;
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

InterruptedRun interrupt_batch(const std::string& args, const std::filesystem::path& folder, int signal) {
  const TempDir dir;
  // With exec the shell replaces itself by the program, so the pid from fork is the program's own
  // and the signal reaches it, not a shell around it.
  const std::string command = "exec " + std::string(KORVANE_BIN_DIR) + "/korvane-batch " + args + " >" +
                              (dir / "stdout.txt").string() + " 2>" + (dir / "stderr.txt").string();
  const pid_t child = ::fork();
  if (child == 0) {
    ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  InterruptedRun run;
  int status = 0;
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  // WNOHANG returns 0 while the child still runs. If it finishes first, the loop ends with
  // `status` already filled and `interrupted` still false.
  while (::waitpid(child, &status, WNOHANG) == 0) {
    if (writing_under(folder) || std::chrono::steady_clock::now() > give_up) {
      // Looking again tells a found file from the two-minute limit: on a timeout with no .tmp file
      // the signal is still sent, but this stays false.
      run.interrupted = writing_under(folder);
      ::kill(child, signal);
      ::waitpid(child, &status, 0);
      break;
    }
    ::usleep(500);
  }
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  // Read only after waitpid has reaped the child, when its output is complete.
  run.out = slurp(dir / "stdout.txt");
  run.err = slurp(dir / "stderr.txt");
  run.output = run.out + run.err;
  return run;
}

}  // namespace test_support
