// SPDX-License-Identifier: GPL-3.0-or-later
// korvane-batch preview and gif end to end on tiny sequences, checked against the cores.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "imaging/io/codec.h"
#include "lenticular/display/gif_frames.h"
#include "lenticular/display/preview.h"
#include "support/batch_run.h"
#include "support/icc_profiles.h"
#include "support/sequence_folders.h"
#include "support/test_images.h"

namespace fs = std::filesystem;
using imaging::Image;
using imaging::Mode;
using test_support::run_batch;

namespace {

// GoogleTest builds a new fixture object for each test, so no test shares its `SequenceFolders`
// with another. The base is protected rather than private because every `TEST_F` body is a member
// of a derived class and uses `dir` and `first()` directly.
class DisplayCommand : public ::testing::Test, protected test_support::SequenceFolders {
 protected:
  /// view1.png … viewN.png of width × height with many colours, different for every k.
  void write_views(int n, int width, int height) {
    // The qualification is required: this three-argument `write_views` hides the one in the base
    // class.
    SequenceFolders::write_views(n, [=](int k) { return test_support::sequence_view(width, height, k); });
  }
  // Reads the view back from its file, so that expected results start from the same pixels the
  // command gets.
  Image view(int k) const { return imaging::read_image(dir / "in" / ("view" + std::to_string(k) + ".png")).image; }
};

}  // namespace

// Rebuilds the extract step by step with the core functions and compares pixels, then checks the
// default window size and the refused options.
TEST_F(DisplayCommand, PreviewWritesTheExtractOfOneView) {
  write_views(3, 600, 400);
  const std::string out = (dir / "extract.png").string();
  // 300 × 200 thumbnails in a 300 × 300 window; a 300 mm picture at 40 lpi (472 lens
  // columns) on a 4 px/mm monitor: the panel is 75 mm and shows 75 thumbnail pixels of it.
  auto run = run_batch("preview --pictw 300 --picth 200 --lpi 40 --monitor-ppmm 4 --window 300x300 --at 150,100 "
                       "--view 2 " + first() + " -o " + out);
  ASSERT_EQ(run.status, 0) << run.output;
  // 300 mm / 25.4 × 40 lpi = 472.4, so 472 whole lens columns; the expected lens view below is
  // made with that number.
  EXPECT_NE(run.output.find("472 lens columns"), std::string::npos) << run.output;
  const lenticular::ThumbnailGeometry thumbnails = lenticular::thumbnail_geometry(600, 400, 300, 300);
  const lenticular::PreviewGeometry geometry = lenticular::preview_geometry(300, 200, 300, 4);
  const Image lens = lenticular::preview_lens_view(view(2), 472, imaging::Filter::Bicubic);
  // The click at 150,100 is the centre of the 300 × 200 thumbnail.
  const lenticular::PreviewClick click = lenticular::preview_click(
      geometry, lenticular::preview_mapping(thumbnails, 1, 600, 400, 472, 400), 150, 100);
  EXPECT_EQ(imaging::read_image(out).image, lenticular::preview_extract(lens, click, geometry));

  // Without --window, the thumbnails fit the room the preview gets on a 1920 × 1080 screen.
  run = run_batch("preview --pictw 300 --picth 200 --lpi 40 --monitor-ppmm 4 --at 10,10 " + first() + " -o " + out);
  ASSERT_EQ(run.status, 0) << run.output;
  // The expected size is computed from the reference area, not the screen of the machine, so the
  // result does not depend on where the test runs.
  const lenticular::ViewerRoom room =
      lenticular::preview_room(lenticular::reference_area_width, lenticular::reference_area_height);
  const lenticular::ThumbnailGeometry fitted = lenticular::thumbnail_geometry(600, 400, room.width, room.height);
  const Image extract = imaging::read_image(out).image;
  EXPECT_EQ(extract.width(), fitted.width);
  EXPECT_EQ(extract.height(), fitted.height);
  EXPECT_EQ(extract.at(0, 0), 0);  // a click near the corner: black outside the picture

  struct Bad {
    std::string options;
    int status;
    std::string message;
  };
  // A click at x = 400 is well formed but misses the 300-pixel-wide thumbnail, hence status 1; the
  // other cases are refused as wrong options with status 2.
  for (const Bad& bad : {Bad{"--monitor-ppmm 4 --at 400,10", 1, "is not on the"},
                         Bad{"--monitor-ppmm 4 --at 10,10 --view 4", 2, "--view must be 1 to 3"},
                         Bad{"--monitor-ppmm 0 --at 10,10", 2, "--monitor-ppmm must be above 0"},
                         Bad{"--monitor-ppmm 4", 2, "--at X,Y is required"},
                         Bad{"--monitor-ppmm 4 --at 1,1 --window 300", 2, "--window must be WxH"}}) {
    // The successful runs above left this file behind; without removing it the check that nothing
    // was written would fail.
    fs::remove(out);
    // `--window 300x300` comes before the options of the case, so the last case gives `--window`
    // twice, and it is the second, bad value that has to be reported.
    run = run_batch("preview --pictw 300 --picth 200 --lpi 40 --window 300x300 " + bad.options + " " + first() +
                    " -o " + out);
    EXPECT_EQ(run.status, bad.status) << bad.options << ": " << run.output;
    EXPECT_NE(run.err.find(bad.message), std::string::npos) << bad.options << ": " << run.err;
    EXPECT_FALSE(fs::exists(out)) << bad.options;
  }
}

TEST_F(DisplayCommand, PreviewReadsOnlyTheViewItShows) {
  // The other views are not read: a damaged one does not stop the preview of view 2, and
  // the preview of the damaged one names it.
  write_views(3, 600, 400);
  // The temporary stream closes at the end of this statement, so the damaged file is complete on
  // disk before the command runs.
  std::ofstream(dir / "in" / "view3.png", std::ios::trunc) << "not a picture";
  const std::string out = (dir / "extract.png").string();
  const std::string options = "preview --pictw 300 --picth 200 --lpi 40 --monitor-ppmm 4 --at 150,100 ";
  auto run = run_batch(options + "--view 2 " + first() + " -o " + out);
  ASSERT_EQ(run.status, 0) << run.output << run.err;
  EXPECT_TRUE(fs::exists(out));
  // Clears the result of view 2, so that the last check speaks only for the failed run on view 3.
  fs::remove(out);
  run = run_batch(options + "--view 3 " + first() + " -o " + out);
  EXPECT_NE(run.status, 0);
  EXPECT_NE(run.err.find("view3.png"), std::string::npos) << run.err;
  EXPECT_FALSE(fs::exists(out));
}

// Compares the saved file with the core's animation frame by frame, then covers endless looping,
// the width limit and two refused options.
TEST_F(DisplayCommand, GifWritesTheForwardAndBackAnimation) {
  write_views(4, 90, 60);
  // A settings file saved by the form: width 45, period 3 s, played once; --loops wins.
  const fs::path settings = dir / "gif.txt";
  {
    // The inner block closes the file, and so flushes it, before the command reads it.
    std::ofstream file(settings);
    file << "GIF width (pixels):45\nAnimation period (seconds):3.0\nNumber of loops:1\n";
  }
  const std::string out = (dir / "anim.gif").string();
  auto run = run_batch("gif --settings " + settings.string() + " " + first() + " -o " + out);
  ASSERT_EQ(run.status, 0) << run.output;
  // One cycle of six frames lasts the 3 s period.
  EXPECT_NE(run.output.find("6 frames of 45 × 30 from 4 views, 500.0 ms a frame (50 hundredths in the file)"),
            std::string::npos)
      << run.output;
  imaging::Sequence views;
  for (int k = 1; k <= 4; ++k) views.push_back(view(k));
  // Width 45, period 3 and one loop repeat the settings file. The views are 90 × 60, so halving
  // the width gives frames 30 high.
  const lenticular::GifAnimation core = lenticular::make_gif_animation(views, {45, 3, 1}, 1);
  imaging::Animation saved = imaging::read_animation(out);
  // An assertion, because the loop below indexes six frames and six durations.
  ASSERT_EQ(saved.frames.size(), 6u);
  // Forward, then back without repeating either end: 4 views give 2 × 4 − 2 = 6 frames, and 3000
  // ms / 6 = 500 ms each. When the cycle restarts, frame 0 follows view 1, so the motion has no
  // pause.
  const std::size_t order[] = {0, 1, 2, 3, 2, 1};
  for (std::size_t f = 0; f < 6; ++f) {
    EXPECT_EQ(saved.frames[f], core.views[order[f]]) << "frame " << f;
    EXPECT_EQ(saved.durations_ms[f], 500);
  }
  EXPECT_EQ(saved.loop, 1);

  run = run_batch("gif --width 1000 --period 1 --loops infinite " + first() + " -o " + out);
  ASSERT_EQ(run.status, 0) << run.output;
  saved = imaging::read_animation(out);
  EXPECT_EQ(saved.frames[0].width(), 90);  // no wider than the views
  // A loop count of 0 is how a GIF says to repeat forever.
  EXPECT_EQ(saved.loop, 0);

  // Uses a name that no earlier run wrote, so the single existence check at the end covers both
  // refused runs. A number out of range ends in status 1, a word that `--loops` does not know in
  // status 2.
  run = run_batch("gif --width 0 --period 1 " + first() + " -o " + (dir / "none.gif").string());
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("GIF width (pixels) must be at least 1; 0 was entered (--width)"), std::string::npos)
      << run.err;
  run = run_batch("gif --width 40 --period 1 --loops twice " + first() + " -o " + (dir / "none.gif").string());
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("--loops must be one or infinite"), std::string::npos) << run.err;
  EXPECT_FALSE(fs::exists(dir / "none.gif"));
}

TEST_F(DisplayCommand, GifCarriesTheViewsColourProfile) {
  const imaging::IccProfile profile = test_support::icc_profile("Adobe RGB (1998)");
  for (int k = 1; k <= 3; ++k) {
    // The views are written here directly because they need a profile, so the folder must be made
    // first; on later passes it already exists, which is not an error.
    fs::create_directories(dir / "in");
    imaging::write_image(dir / "in" / ("view" + std::to_string(k) + ".png"),
                         Image(40, 30, Mode::RGB, {60, 90, 120, 255}), std::nullopt, {.profile = profile});
  }
  const std::string out = (dir / "anim.gif").string();
  const auto run = run_batch("gif --width 20 --period 1 " + first() + " -o " + out);
  ASSERT_EQ(run.status, 0) << run.output;
  // The whole profile must come back unchanged from the GIF, not just its name.
  EXPECT_EQ(imaging::read_animation(out).profile, profile);
}
