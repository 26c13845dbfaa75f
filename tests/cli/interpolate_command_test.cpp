// SPDX-License-Identifier: GPL-3.0-or-later
// korvane-batch sequence interpolate end to end: a job in stages, resumed from its file,
// against one run; bad input.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "imaging/io/codec.h"
#include "support/batch_run.h"
#include "support/file_size_limit.h"
#include "support/rendered_scene.h"
#include "support/sequence_folders.h"

namespace fs = std::filesystem;
using imaging::Image;
using test_support::run_batch;

namespace {

class InterpolateCommand : public ::testing::Test, protected test_support::SequenceFolders {
 protected:
  /// view1.png … viewN.png of a rendered scene.
  void write_views(int n) {
    SequenceFolders::write_views(n, [](int k) { return test_support::render_view(40, 28, k - 1, 0.05); });
  }
};

}  // namespace

// Stopping after some frames and resuming from the file twice gives the frames of one run.
TEST_F(InterpolateCommand, InterpolateInStagesEqualsOneRun) {
  write_views(3);
  auto run = run_batch("sequence interpolate --n_int 7 " + first() + " " + out("whole_0.png"));
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("The time needed for full interpolation is"), std::string::npos) << run.output;
  // Frame by frame progress is for a terminal; a script's log gets none.
  EXPECT_EQ(run.output.find("Frame "), std::string::npos) << run.output;

  run = run_batch("sequence interpolate --n_int 7 --interpolation-algorithm bi_directional --frames 2 " + first() +
                  " " + out("part_0.png"));
  ASSERT_EQ(run.status, 0) << run.output;
  const fs::path resume = dir / "out" / "partial_interpolation_data.kvr";
  ASSERT_TRUE(fs::exists(resume)) << run.output;
  EXPECT_FALSE(fs::exists(dir / "out" / "part_2.png"));
  fs::remove_all(dir / "in");  // a resumed job needs nothing but its file
  run = run_batch("sequence interpolate --resume " + resume.string() + " --frames 3");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("5 frames remain to be computed"), std::string::npos) << run.output;
  run = run_batch("sequence interpolate --resume " + resume.string());
  ASSERT_EQ(run.status, 0) << run.output;
  for (int k = 0; k < 7; ++k)
    EXPECT_EQ(output("part_" + std::to_string(k) + ".png"), output("whole_" + std::to_string(k) + ".png")) << k;
}

TEST_F(InterpolateCommand, BadInputLeavesEverythingAsItWas) {
  write_views(1);
  auto run = run_batch("sequence interpolate --n_int 5 " + first() + " " + out("x_0.png"));
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find("We need at least two images in the sequence"), std::string::npos) << run.output;
  fs::create_directories(dir / "out");
  std::ofstream(dir / "out" / "broken.kvr") << "KVRESUME and not much more";
  // A refused resume run makes no output folder.
  run = run_batch("sequence interpolate --resume " + (dir / "out" / "broken.kvr").string() + " " +
                  out("new/deep/x_0.png"));
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find("Cannot resume from"), std::string::npos) << run.output;
  EXPECT_FALSE(fs::exists(dir / "out" / "new"));
  run = run_batch("sequence interpolate --n_int 5 --frames 1 " + first() + " " + out("x_0.png"));
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.output.find("whole number greater than 1"), std::string::npos) << run.output;
}

// On a disk that filled up, a partial run renamed its frames into place and then failed to
// write the resume file: the frames could not be resumed. The frames and the resume file
// are one set now, written all or nothing.
TEST_F(InterpolateCommand, APartialRunSavesFramesAndResumeFileTogetherOrNeither) {
  write_views(3);
  test_support::BatchRun run;
  {
    // Room for a frame file (a few kilobytes), not for the resume file, which holds the
    // views, the frames and the flows.
    const test_support::FileSizeLimit full_disk(20000);
    run = run_batch("sequence interpolate --n_int 7 --frames 3 " + first() + " " + out("part_0.png"));
  }
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_NE(run.output.find("Cannot write partial_interpolation_data.kvr: File too large"), std::string::npos)
      << run.output;
  EXPECT_FALSE(fs::exists(dir / "out")) << "frames or a resume file were left";
}

// A pixel aspect ratio a saved frame cannot carry (here 1e300 from "PAR.txt") and an output
// of no image format passed the checks and failed at the save, after the work.
TEST_F(InterpolateCommand, NumbersAndNamesTheFilesCannotHoldAreRefusedBeforeTheWork) {
  write_views(3);
  std::ofstream(dir / "in" / "PAR.txt") << "1e300\n";
  auto run = run_batch("sequence interpolate --n_int 7 " + first() + " " + out("x_0.png"));
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("PAR.txt must hold the pixel aspect ratio, a number from 0.016 to 1000"), std::string::npos)
      << run.err;
  fs::remove(dir / "in" / "PAR.txt");
  run = run_batch("sequence interpolate --n_int 7 " + first() + " " + out("deep/x_0.bmp"));
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("Cannot write x_0.bmp: not a supported image type"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("The time needed"), std::string::npos) << "the work was started: " << run.err;
  EXPECT_FALSE(fs::exists(dir / "out"));
}
