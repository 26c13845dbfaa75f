// SPDX-License-Identifier: GPL-3.0-or-later
// korvane-batch sequence align end to end: the views and the report it writes are those
// of the alignment in memory; bad options and views that cannot be aligned.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "imaging/io/codec.h"
#include "lenticular/imageedit/align.h"
#include "support/batch_run.h"
#include "support/drifted_views.h"
#include "support/sequence_folders.h"

namespace {

namespace fs = std::filesystem;
using test_support::run_batch;
using test_support::similarity_about;

// Other numbers here depend on this size: (100, 75), passed to `similarity_about`, is the centre
// of the frame, and the refused region 180,10,40,40 is outside because 180 + 40 = 220 exceeds W.
constexpr int W = 200, H = 150;

// Builds each view with `photo_view` from its own matrix. The third matrix is the identity, so the
// other three views are displaced relative to that one.
imaging::Sequence drifted_views() {
  imaging::Sequence views;
  const imaging::Matrix3 truth[] = {similarity_about(100, 75, 1.01, 1, 6.5, -3), similarity_about(100, 75, 1, -0.5, -2, 1.5),
                                    imaging::identity_matrix(), similarity_about(100, 75, 0.99, 0.8, 3, 4.25)};
  // The 4 must match the number of matrices in `truth`, and the tests repeat it when they write
  // and check the views.
  for (std::size_t k = 0; k < 4; ++k) views.push_back(test_support::photo_view(W, H, truth[k], 2, k + 1));
  return views;
}

// A missing or malformed report makes `parse` throw, which GoogleTest records as a failure of the
// running test.
nlohmann::json read_json(const fs::path& file) {
  std::ifstream in(file);
  return nlohmann::json::parse(in);
}

// Runs the command on files and `align_sequence` on the same views in memory, then requires equal
// pixels and equal numbers, so the command must turn its options into exactly the settings listed
// here.
TEST(AlignCommand, WritesTheAlignedViewsAndTheReportOfTheCore) {
  const test_support::SequenceFolders folders;
  const imaging::Sequence views = drifted_views();
  // `write_views` counts views from 1 and the sequence from 0. Copies are handed out so that
  // `views` stays whole for the in-memory alignment below.
  folders.write_views(4, [&](int k) { return views[static_cast<std::size_t>(k - 1)].copy(); });
  const fs::path report = folders.dir / "out" / "report.json";
  struct Case {
    std::string options;
    lenticular::AlignSettings settings;
  };
  lenticular::AlignSettings with_region;
  with_region.model = imaging::Motion::rigid;
  // `--region` takes left, top, width and height, while the box holds corners: 40,30,110,90 gives
  // right 40 + 110 = 150 and bottom 30 + 90 = 120.
  with_region.region = imaging::Box{40, 30, 150, 120};
  // `--main` counts from 1, the setting from 0, so `--main 1` is index 0.
  with_region.main = 0;
  with_region.order = 3;
  // The first case pairs `--model similarity` with default settings, so it also ties the defaults
  // of `AlignSettings` to what the command uses for options left out.
  const Case cases[] = {{"--model similarity", {}},
                        {"--model rigid --region 40,30,110,90 --main 1 --order 3", with_region}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    // Only the first input and the first output are named; the command has to find the other three
    // views and number their outputs itself. Both cases write to the same names, so each run is
    // checked before the next one starts.
    const auto run = run_batch("sequence align " + c.options + " --report " + report.string() + " " +
                               folders.first() + " " + folders.out("aligned_1.png"));
    ASSERT_EQ(run.status, 0) << run.output;
    const lenticular::AlignResult expected = lenticular::align_sequence(views, c.settings, {});
    for (int k = 0; k < 4; ++k)
      EXPECT_EQ(folders.output("aligned_" + std::to_string(k + 1) + ".png"), expected.views[static_cast<std::size_t>(k)])
          << k;
    // The message gives the box as left, top, right, bottom, unlike the width and height that
    // `--region` takes.
    const imaging::Box& b = expected.box;
    EXPECT_NE(run.out.find("cut to the rectangle all cover: (" + std::to_string(b.left) + ", " + std::to_string(b.top) +
                           ", " + std::to_string(b.right) + ", " + std::to_string(b.bottom) + ")"),
              std::string::npos)
        << run.out;
    const nlohmann::json json = read_json(report);
    ASSERT_EQ(json.size(), 4u);
    for (std::size_t k = 0; k < 4; ++k) {
      EXPECT_EQ(json[k]["view"], k + 1);
      // Compared without a tolerance, so the report must write its numbers with enough digits to
      // read back as the same values.
      EXPECT_EQ(json[k]["matrix"], nlohmann::json(expected.alignments[k].matrix));
      EXPECT_EQ(json[k]["parameters"], nlohmann::json(expected.alignments[k].parameters));
      EXPECT_EQ(json[k]["converged"], true);
    }
  }
}

// Status 2 is for options that are wrong in themselves, status 1 for those that fail only against
// the actual views, such as main view 5 of 4. The last part makes one view impossible to align.
TEST(AlignCommand, RefusesBadOptionsAndViewsThatCannotBeAligned) {
  const test_support::SequenceFolders folders;
  const imaging::Sequence views = drifted_views();
  folders.write_views(4, [&](int k) { return views[static_cast<std::size_t>(k - 1)].copy(); });
  const std::string io = " " + folders.first() + " " + folders.out("aligned_1.png");
  const struct {
    std::string options;
    int status;
    std::string message;
  } cases[] = {
      {"", 2, "Option --model is required"},
      {"--model affine", 2, "Option --model must be translation, rigid, similarity or projective"},
      {"--model rigid --region 1,2,3", 2, "--region"},
      {"--model rigid --region 1.5,2,40,40", 2, "whole numbers"},
      {"--model rigid --order 6", 2, "--order"},
      {"--model rigid --main 5", 1, "The main view must be one of views 1 to 4, not 5"},
      {"--model rigid --region 180,10,40,40", 1, "must lie inside the views"},
  };
  // Expectations rather than assertions, so one failing case does not hide the ones after it.
  for (const auto& c : cases) {
    const auto run = run_batch("sequence align " + c.options + io);
    EXPECT_EQ(run.status, c.status) << c.options << ": " << run.output;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.options << ": " << run.err;
  }

  // A flat view: the report says which and why, and no view is written.
  imaging::write_image(folders.dir / "in" / "view2.png", imaging::Image(W, H, imaging::Mode::RGB, {90, 90, 90, 255}));
  const fs::path report = folders.dir / "report.json";
  const auto run = run_batch("sequence align --model translation --report " + report.string() + io);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("view 2: too little texture in the view"), std::string::npos) << run.err;
  // View 1 did align, yet it must not be written: the output is all views or none. The refused
  // runs above used the same output name, so a file left by one of them would show up here too.
  EXPECT_FALSE(fs::exists(folders.dir / "out" / "aligned_1.png"));
  // The report must exist although the command failed. Its entries count from 0, so `json[1]` is
  // view 2, which has a null matrix instead of numbers.
  const nlohmann::json json = read_json(report);
  EXPECT_EQ(json[1]["converged"], false);
  EXPECT_TRUE(json[1]["matrix"].is_null());
  EXPECT_EQ(json[0]["converged"], true);
}

}  // namespace
