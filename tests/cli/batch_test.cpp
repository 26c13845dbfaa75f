// SPDX-License-Identifier: GPL-3.0-or-later
// End-to-end runs of korvane-batch.
#include <gtest/gtest.h>

#include <cctype>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/batch_run.h"

using test_support::run_batch;

namespace {

/// The command names of `korvane-batch --help`: the words of each usage line before its
/// first option or argument ("sequence resize --pictw …" → "sequence resize").
std::vector<std::string> listed_commands() {
  std::vector<std::string> names;
  std::istringstream lines(run_batch("--help").out);
  for (std::string line; std::getline(lines, line);) {
    const std::string lead = "  korvane-batch ";
    if (line.rfind(lead, 0) != 0) continue;
    std::istringstream words(line.substr(lead.size()));
    std::string name;
    for (std::string word; words >> word && std::islower(static_cast<unsigned char>(word[0]));)
      name += (name.empty() ? "" : " ") + word;
    names.push_back(name);
  }
  return names;
}

}  // namespace

TEST(Batch, UnknownCommandFailsWithUsage) {
  EXPECT_EQ(run_batch("no-such-command").status, 2);
  EXPECT_EQ(run_batch("").status, 2);
  EXPECT_EQ(run_batch("--help").status, 0);
}

// Ten commands once answered --help with "Unknown option --help", and one with "Option
// --help needs a value". Every option of a usage line must be explained in the help.
TEST(Batch, EveryCommandExplainsItself) {
  const std::vector<std::string> names = listed_commands();
  ASSERT_GE(names.size(), 17u);
  for (const std::string& name : names) {
    const auto run = run_batch(name + " --help");
    EXPECT_EQ(run.status, 0) << name;
    EXPECT_EQ(run.err, "") << name;
    EXPECT_EQ(run.out.rfind("Usage: korvane-batch " + name + " ", 0), 0u) << run.out;
    EXPECT_NE(run.out.find("Exit status: 0 done, 1 the job failed"), std::string::npos) << name;
    const std::string usage = run.out.substr(0, run.out.find('\n'));
    const std::string options = run.out.substr(usage.size());
    const std::regex option("(^|[^-\\w])(--?[a-z_-]+)");
    for (auto it = std::sregex_iterator(usage.begin(), usage.end(), option); it != std::sregex_iterator(); ++it)
      EXPECT_NE(options.find("  " + (*it)[2].str() + " "), std::string::npos) << name << ": " << (*it)[2];
  }
}
