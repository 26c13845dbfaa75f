// SPDX-License-Identifier: GPL-3.0-or-later
// korvane-batch stopped while it writes: Ctrl-C and SIGTERM end every kind of command the
// same way, and what a killed run could not clear away the next run in that folder does.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/batch_run.h"
#include "support/sequence_folders.h"
#include "support/test_images.h"

namespace fs = std::filesystem;
using test_support::interrupt_batch;
using test_support::run_batch;

namespace {

// Eight views large enough that writing them takes a while.
struct Views : test_support::SequenceFolders {
  Views() {
    write_views(8, [](int k) { return test_support::sequence_view(1200, 800, k); });
  }
};

std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

// A `sequence` command stopped by SIGTERM left its temporary files (44 MB of them) beside
// the outputs; only `interlace` cleaned up. Every command now ends with 128 + the signal,
// its temporary files and the folders it made removed: nothing is left.
TEST(Interrupt, EveryKindOfCommandLeavesNothingBehind) {
  struct Case {
    const char* kind;
    std::string args;  // OUT stands for the output folder, which does not exist yet
    int signal;
  };
  const Case cases[] = {
      {"a print made band by band", "interlace --hppi 1200 --lpi 40 --pictw 400 --picth 100 -o OUT/print.png FIRST",
       SIGINT},
      {"views made a few at a time", "sequence adjust --brightness 1.2 FIRST OUT/adjusted_0.png", SIGTERM},
      {"views made all at once", "sequence deghost --gamma 0.06 --black 10 --white 240 FIRST OUT/clean_0.png", SIGTERM},
      {"one image", "resize --size 4000x3000 --filter 0 FIRST OUT/big.png", SIGTERM},
  };
  const Views views;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    std::string args = c.args;
    args.replace(args.find("FIRST"), 5, views.first());
    const fs::path out = views.dir / "made" / "out";
    args.replace(args.find("OUT"), 3, out.string());
    const auto run = interrupt_batch(args, views.dir.path(), c.signal);
    EXPECT_TRUE(run.interrupted);
    EXPECT_EQ(run.status, 128 + c.signal) << run.err;
    EXPECT_NE(run.err.find(c.signal == SIGINT ? "stopped by Ctrl-C" : "stopped by SIGTERM"), std::string::npos)
        << run.err;
    EXPECT_EQ(names_in(views.dir.path()), (std::vector<std::string>{"in"}));
  }
}

// A run killed outright (SIGKILL) cannot clean up; the next run that writes in that folder
// removes its temporary files, and leaves those of a run still going and files of other
// names alone.
TEST(Interrupt, TheNextRunRemovesWhatAKilledRunLeft) {
  const Views views;
  const fs::path out = views.dir / "out";
  fs::create_directories(out);
  const auto killed = interrupt_batch("sequence adjust --brightness 1.2 " + views.first() + " " +
                                          (out / "adjusted_0.png").string(),
                                      out, SIGKILL);
  ASSERT_TRUE(killed.interrupted);
  EXPECT_EQ(killed.status, -1);
  ASSERT_FALSE(names_in(out).empty());
  const std::string still_going = ".other.png.abcdefghij-" + std::to_string(::getpid()) + ".tmp";
  std::ofstream(out / still_going) << "a run still writing";
  std::ofstream(out / ".notes.2024backup.tmp") << "not ours";

  const auto next = run_batch("sequence main --view 2 " + views.first() + " " + (out / "main_0.png").string());
  ASSERT_EQ(next.status, 0) << next.err;
  std::vector<std::string> expected{".notes.2024backup.tmp", still_going};
  for (int i = 0; i < 8; ++i) expected.push_back("main_" + std::to_string(i) + ".png");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(names_in(out), expected);
}
