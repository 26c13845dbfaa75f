// SPDX-License-Identifier: GPL-3.0-or-later
// End-to-end runs of korvane-batch.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "imaging/io/codec.h"
#include "support/batch_run.h"
#include "support/temp_dir.h"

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

// A wrong command line exits 2 with the command's usage line, whatever the command: resize
// once exited 1 for a missing --filter value or no arguments at all.
// A command whose usage line holds nothing required ("profiles list [TEXT]") is run rightly
// without arguments; every other one refuses that too.
TEST(Batch, EveryCommandRefusesAWrongCommandLineWithStatus2) {
  for (const std::string& name : listed_commands()) {
    const std::string usage = run_batch(name + " --help").out;
    const std::string arguments = usage.substr(0, usage.find('\n')).substr(("Usage: korvane-batch " + name).size());
    const bool needs_arguments = std::regex_replace(arguments, std::regex("\\[[^\\]]*\\]| "), "") != "";
    std::vector<std::string> wrongs{" --no-such-option 1", " x.png --filter"};
    if (needs_arguments) wrongs.push_back("");
    for (const std::string& wrong : wrongs) {
      const auto run = run_batch(name + wrong);
      EXPECT_EQ(run.status, 2) << name << wrong << "\n" << run.err;
      EXPECT_NE(run.err.find("\nUsage: korvane-batch " + name + " "), std::string::npos) << name << wrong << "\n" << run.err;
    }
  }
}

// A settings file with "Theme:bogus" (or an empty value, or binary bytes) was accepted while
// --theme bogus was refused; interlace ignored a "PAR.txt" the sequence commands refuse; a
// count of 2147483647 frames ran to 17 GB before the first frame.
TEST(Batch, ValuesFromFilesAreCheckedLikeTypedValues) {
  const test_support::TempDir dir;
  const auto file = [&](const std::string& name, const std::string& text) {
    std::ofstream(dir / name, std::ios::binary) << text;
    return (dir / name).string();
  };
  for (int k = 1; k <= 2; ++k)
    imaging::write_image(dir / ("view" + std::to_string(k) + ".png"), imaging::Image(8, 6, imaging::Mode::RGB));
  file("PAR.txt", "wide\n");
  const std::string pattern = "pitch-pattern --ppi 600 --patternw 20 --patternh 10 --center_lpi 40 -o " +
                              (dir / "p.png").string() + " --settings ";
  struct Case {
    std::string args;
    int status;
    std::string message;
  };
  const Case cases[] = {
      {"pitch-pattern --ppi 600 --patternw 20 --patternh 10 --center_lpi 40 --theme bogus -o x.png", 2,
       "Option --theme: Theme must be one of bright (Bright), dark (Dark); \"bogus\" was entered"},
      {pattern + file("bogus.txt", "Theme:bogus\n"), 1,
       "Theme must be one of bright (Bright), dark (Dark); \"bogus\" was entered (in "},
      {pattern + file("empty.txt", "Theme:\n"), 1, "Theme must be one of bright (Bright), dark (Dark); nothing was entered"},
      {pattern + file("binary.txt", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)), 1,
       "holds none of the settings of this form"},
      {"interlace --hppi 720 --lpi 40 --pictw 20 --picth 10 -o " + (dir / "print.png").string() + " " +
           (dir / "view1.png").string(),
       1, "PAR.txt"},
      {"sequence interpolate --n_int 2147483647 --frames 3 " + (dir / "view1.png").string() + " " +
           (dir / "out" / "f_0.png").string(),
       1, "Number of frames required must be between 2 and 100000; 2147483647 was entered (--n_int)"},
  };
  for (const Case& c : cases) {
    const auto run = run_batch(c.args);
    EXPECT_EQ(run.status, c.status) << c.args << "\n" << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.args << "\n" << run.err;
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "p.png"));
  EXPECT_FALSE(std::filesystem::exists(dir / "out"));
}
