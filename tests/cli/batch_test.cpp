// SPDX-License-Identifier: GPL-3.0-or-later
// End-to-end runs of korvane-batch.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

int run(const std::string& args) {
  const std::string command = std::string(KORVANE_BIN_DIR) + "/korvane-batch " + args + " >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST(Batch, UnknownCommandFailsWithUsage) {
  EXPECT_EQ(run("no-such-command"), 2);
  EXPECT_EQ(run(""), 2);
  EXPECT_EQ(run("--help"), 0);
}
