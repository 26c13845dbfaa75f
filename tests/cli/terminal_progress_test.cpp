// SPDX-License-Identifier: GPL-3.0-or-later
// Progress of a long batch job shows on standard error only when it is a terminal: the job
// runs here on a pseudo-terminal, as in a shell window, and again with --quiet and with
// standard error sent to a file, as in a script.
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "support/batch_run.h"
#include "support/temp_dir.h"

namespace {

struct TerminalRun {
  int status = -1;
  std::string screen;  // what the job wrote on the terminal (its standard output goes elsewhere)
};

/// korvane-batch with `args` (a shell command line), its standard error on a new
/// pseudo-terminal and its standard output discarded.
TerminalRun run_on_terminal(const std::string& args) {
  int master = -1;
  const pid_t child = ::forkpty(&master, nullptr, nullptr, nullptr);
  if (child < 0) return {};
  if (child == 0) {
    const std::string command = std::string(KORVANE_BIN_DIR) + "/korvane-batch " + args + " >/dev/null";
    ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  TerminalRun run;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(master, buffer, sizeof buffer);
    if (n > 0) {
      run.screen.append(buffer, static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      break;  // EIO once the job has closed the terminal
    }
  }
  ::close(master);
  int status = 0;
  ::waitpid(child, &status, 0);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

}  // namespace

TEST(TerminalProgress, ShowsOnATerminalOnlyAndNotWithQuiet) {
  const test_support::TempDir dir;
  const std::string job = "pitch-pattern --ppi 100 --patternw 200 --patternh 50 --center_lpi 10 --scale 0.5 -o " +
                          (dir / "pattern.png").string();

  const TerminalRun shown = run_on_terminal(job);
  ASSERT_EQ(shown.status, 0) << shown.screen;
  // One line rewritten in place with each stage, and cleared at the end.
  EXPECT_EQ(shown.screen.rfind("\rInterlacing...\033[K\r", 0), 0u) << shown.screen;
  EXPECT_NE(shown.screen.find("\rCalibrating...\033[K"), std::string::npos) << shown.screen;
  EXPECT_EQ(shown.screen.substr(shown.screen.size() - 4), "\r\033[K") << shown.screen;
  EXPECT_TRUE(std::filesystem::exists(dir / "pattern.png"));

  const TerminalRun quiet = run_on_terminal(job + " --quiet");
  EXPECT_EQ(quiet.status, 0);
  EXPECT_EQ(quiet.screen, "");

  const test_support::BatchRun script = test_support::run_batch(job);
  EXPECT_EQ(script.status, 0);
  EXPECT_EQ(script.err, "");
}
