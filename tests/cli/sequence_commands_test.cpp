// SPDX-License-Identifier: GPL-3.0-or-later
// End-to-end runs of the korvane-batch sequence commands on tiny sequences.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "imaging/io/codec.h"
#include "lenticular/imageedit/keystone.h"
#include "lenticular/imageedit/reference_data.h"
#include "lenticular/seqedit/choose_main.h"
#include "lenticular/seqedit/parallax_shift.h"
#include "lenticular/seqedit/truncate.h"
#include "support/batch_run.h"
#include "support/temp_path.h"

namespace fs = std::filesystem;
using imaging::Image;
using imaging::Mode;

namespace {

using test_support::BatchRun;
const auto batch = test_support::run_batch;

// A pattern that can be rebuilt from its seed, so a test computes the expected view instead of
// keeping a copy. Bytes wrap at 256: byte 7 of seed 0 is 259, stored as 3. As 37 is odd, any 256
// bytes in a row are all different, so a shifted view shows.
Image patterned(int width, int height, Mode mode, int seed) {
  Image view(width, height, mode);
  for (std::size_t i = 0; i < view.byte_size(); ++i) view.data()[i] = static_cast<std::uint8_t>(i * 37 + seed * 11);
  return view;
}

class SequenceCommand : public ::testing::Test {
 protected:
  // Only the input folder is made. The commands make the output folder themselves, so its absence
  // shows that a refused run wrote nothing.
  void SetUp() override { fs::create_directories(in); }
  void TearDown() override { fs::remove_all(root); }

  /// view001.png, view002.png, … in the input folder.
  void write_views(int count, int width, int height, Mode mode = Mode::RGB) {
    // Files count from 1 and seeds from 0: view001.png holds seed 0. The fixed prefix keeps the
    // names at three digits up to nine views.
    for (int k = 0; k < count; ++k)
      imaging::write_image(in / ("view00" + std::to_string(k + 1) + ".png"), patterned(width, height, mode, k));
  }
  std::string first() const { return (in / "view001.png").string(); }
  std::string out_first() const { return (out / "shot_0.png").string(); }
  imaging::ImageFile output(int k) const { return imaging::read_image(out / ("shot_" + std::to_string(k) + ".png")); }

  // Members are initialised in the order declared, so root has to stay above in and out.
  fs::path root = test_support::unique_temp_path("batch_sequence");
  fs::path in = root / "in";
  fs::path out = root / "out";
};

}  // namespace

TEST_F(SequenceCommand, GroupListsItsSubCommands) {
  const BatchRun run = batch("sequence --help");
  EXPECT_EQ(run.status, 0);
  for (const char* name : {"resize", "adjust", "crop", "keystone", "deghost", "register"})
    EXPECT_NE(run.output.find(std::string("korvane-batch sequence ") + name), std::string::npos) << name;
  // Exit status 2 marks a wrong command line; a job that is refused or fails gives 1.
  EXPECT_EQ(batch("sequence no-such-tool a b").status, 2);
}

// A folder given as the first view was reported as missing.
TEST_F(SequenceCommand, FolderAsFirstViewIsNamedAsAFolder) {
  const BatchRun run = batch("sequence adjust " + in.string() + " " + out_first());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "korvane-batch sequence adjust: Cannot read " + in.string() + ": it is a folder, not a file\n");
  const BatchRun print = test_support::run_batch("interlace --hppi 720 --lpi 40 --pictw 20 --picth 10 -o " +
                                                 (root / "print.png").string() + " " + in.string());
  EXPECT_EQ(print.err, "korvane-batch interlace: Cannot read " + in.string() + ": it is a folder, not a file\n");
}

// A code past the range of int (2^32 + 1) was once narrowed to 1 and taken as Lanczos.
TEST_F(SequenceCommand, FilterCodeOutOfRangeIsRefused) {
  write_views(2, 8, 6);
  for (const char* code : {"6", "-1", "4294967297"}) {
    const BatchRun run = batch(std::string("sequence adjust --filter ") + code + " " + first() + " " + out_first());
    EXPECT_EQ(run.status, 2) << code;
    EXPECT_NE(run.err.find(std::string("Option --filter must be 0 to 5 (0 nearest, 1 Lanczos, 2 bilinear, 3 bicubic, "
                                       "4 box, 5 Hamming), not ") + code + "\n"),
              std::string::npos)
        << run.err;
    EXPECT_FALSE(fs::exists(out)) << code;
  }
}

TEST_F(SequenceCommand, AdjustWritesNumberedViewsAtThePixelAspect) {
  write_views(3, 6, 4, Mode::RGBA);
  // The pixel aspect is taken from PAR.txt beside the views; the command line does not mention it.
  std::ofstream(in / "PAR.txt") << "0.5\n";
  const BatchRun run = batch("sequence adjust --brightness 0.5 " + first() + " " + out_first());
  ASSERT_EQ(run.status, 0) << run.output;
  for (int k = 0; k < 3; ++k) {
    const imaging::ImageFile file = output(k);
    const Image view = patterned(6, 4, Mode::RGBA, k);
    // Integer division rounds down, so an odd level such as 23 has to come out as 11.
    EXPECT_EQ(file.image.at(1, 1, 0), view.at(1, 1, 0) / 2);
    EXPECT_EQ(file.image.at(1, 1, 3), view.at(1, 1, 3));  // alpha untouched
    // An ASSERT, because the next lines dereference the optional. PNG keeps whole pixels per
    // metre: 2000 dpi is 78740.16, stored as 78740, hence the tolerance of 1.
    ASSERT_TRUE(file.resolution);
    EXPECT_NEAR(file.resolution->x_dpi, 2000, 1);  // 1000 / PAR
    EXPECT_NEAR(file.resolution->y_dpi, 1000, 1);
  }
}

TEST_F(SequenceCommand, CropFromCanvasCoordinatesAndRefusals) {
  write_views(2, 300, 250);
  // The canvas box is multiplied by the scale and rounded to whole pixels: 10.2 × 2.5 = 25.5 gives
  // 26 and 110.2 × 2.5 = 275.5 gives 276, a width of 250; 20 and 80 give 50 and 200, a height of
  // 150.
  BatchRun run = batch("sequence crop --box 10.2,20,110.2,80 --scale 2.5 " + first() + " " + out_first());
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("(26, 50, 276, 200)"), std::string::npos) << run.output;
  EXPECT_EQ(output(1).image.width(), 250);
  EXPECT_EQ(output(1).image.height(), 150);
  // Without this the check at the end would find the folder of the good run.
  fs::remove_all(out);

  // Left and right are both 30, so the box has no width. The box after it starts at 400, past the
  // 300 columns of the views.
  run = batch("sequence crop --box 30,40,30,90 " + first() + " " + out_first());
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find("no width or no height"), std::string::npos) << run.output;
  run = batch("sequence crop --box 400,0,500,90 " + first() + " " + out_first());
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find("lies outside the 300 × 250 views"), std::string::npos) << run.output;
  EXPECT_FALSE(fs::exists(out));  // nothing written
}

TEST_F(SequenceCommand, ResizeForThePicture) {
  // A tenth of the worked example: 300 × 200 views, 200 × 133.3 mm at 6 lpi (47.244 lenses).
  write_views(2, 300, 200);
  BatchRun run = batch("sequence resize --pictw 200 --picth 133.3 --lpi 6 " + first() + " " + out_first());
  ASSERT_EQ(run.status, 0) << run.output;
  // 300 columns over 47.244 lenses are 6.35 columns a lens. The new width, 94, is two a lens
  // rounded down from 94.49, and 94 × 200 / 300 = 62.67 gives 62 rows.
  EXPECT_NE(run.output.find("Existing value: 6.35"), std::string::npos) << run.output;
  EXPECT_EQ(output(0).image.width(), 94);
  EXPECT_EQ(output(0).image.height(), 62);
  // Free change at 30 dpi over the fitted 133.33 mm: 157 rows, PAR 1.5 × 157 / 94 = 2.505.
  run = batch("sequence resize --pictw 200 --picth 100 --lpi 6 --aspect free --vertical_dpi 30 " + first() + " " + out_first());
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("PAR 2.505"), std::string::npos) << run.output;
  EXPECT_EQ(output(1).image.height(), 157);
  EXPECT_NEAR(output(1).resolution->x_dpi, 1000 / 2.505, 0.5);
}

TEST_F(SequenceCommand, IdentityCases) {
  write_views(3, 24, 18, Mode::RGBA);
  const struct { const char* what; std::string args; } cases[] = {
      {"keystone at 0 degrees", "sequence keystone --cfl 36 --angamp 0 --film_width 36 --film_height 24"},
      {"de-ghost at g = 0", "sequence deghost --gamma 0 --white 255"},
      {"adjust 1 and 1", "sequence adjust"},
  };
  for (const auto& c : cases) {
    // Views left by the case before are equal to the expected ones and would hide a command that
    // wrote nothing.
    fs::remove_all(out);
    const BatchRun run = batch(c.args + " " + first() + " " + out_first());
    ASSERT_EQ(run.status, 0) << c.what << ": " << run.output;
    for (int k = 0; k < 3; ++k) EXPECT_EQ(output(k).image, patterned(24, 18, Mode::RGBA, k)) << c.what;
  }
}

TEST_F(SequenceCommand, KeystoneRefusesSettingsTheModelCannotTake) {
  write_views(2, 24, 18);
  // An angle of 95 is within the option's 0 to 180 and is refused for a different reason, while
  // 200 already fails that range. Both count as refused jobs with status 1, not as wrong command
  // lines with status 2.
  const struct { std::string args; const char* message; } cases[] = {
      {"--cfl 36 --angamp 95 --film_width 36 --film_height 24", "below 90 degrees"},
      {"--cfl 36 --angamp 10 --fitting horizontal --film_width 0 --film_height 24", "Film width must be above 0 mm"},
      {"--cfl 10 --angamp 30 --fitting horizontal --film_width 100 --film_height 24", "behind the camera"},
      {"--cfl 36 --angamp 200 --film_width 36 --film_height 24",
       "Rendering angle amplitude (degrees) must be between 0 and 180; 200 was entered (--angamp)"},
  };
  for (const auto& c : cases) {
    const BatchRun run = batch("sequence keystone " + c.args + " " + first() + " " + out_first());
    EXPECT_EQ(run.status, 1) << c.args;
    EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
  }
  EXPECT_FALSE(fs::exists(out));
}

TEST_F(SequenceCommand, RegisterReplaysMeasuredPoints) {
  write_views(3, 20, 16, Mode::L);
  const fs::path points = root / "points", results = root / "registered";
  fs::create_directories(points);
  // The points go top left, top right, bottom left, bottom right, like the tl, tr, bl and br of
  // the points files.
  const lenticular::Measurement ref{lenticular::PixelPoint{2, 2}, lenticular::PixelPoint{17, 2},
                                    lenticular::PixelPoint{2, 13}, lenticular::PixelPoint{17, 13}};
  lenticular::Measurement shifted = ref;
  // The marks sit one pixel further right and down, so registering view001 has to move it one
  // pixel left and up.
  for (auto& p : shifted) p = {p.x + 1, p.y + 1};
  lenticular::write_reference_data(root / "ref.txt", {ref, in / "view002.png"});
  // A points file carries its view's name. view002 has none, because it is the reference and its
  // points are in ref.txt.
  std::ofstream(points / "view001.txt") << lenticular::format_points(shifted);
  std::ofstream(points / "view003.txt") << lenticular::format_points(ref);

  // The sequence's own folder would have its originals replaced: refused.
  BatchRun run = batch("sequence register --points " + points.string() + " --reference " + (root / "ref.txt").string() +
                  " " + first() + " " + in.string());
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find("is the sequence's own folder"), std::string::npos) << run.output;

  run = batch("sequence register --points " + points.string() + " --reference " + (root / "ref.txt").string() + " " +
              first() + " " + results.string());
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_TRUE(fs::exists(results / lenticular::reference_file_name));
  EXPECT_EQ(imaging::read_image(results / "view002.png").image, patterned(20, 16, Mode::L, 1));  // the reference
  EXPECT_EQ(imaging::read_image(results / "view003.png").image, patterned(20, 16, Mode::L, 2));  // equal points
  const Image moved = imaging::read_image(results / "view001.png").image;
  const Image view = patterned(20, 16, Mode::L, 0);
  // Output (4, 5) takes the view's (5, 6); output column 19 would need column 20 of a view whose
  // last column is 19.
  EXPECT_EQ(moved.at(4, 5), view.at(5, 6));
  EXPECT_EQ(moved.at(19, 5), 0);  // beyond the view: black

  // Collinear points: a clear message naming the view; earlier results stay.
  std::ofstream(points / "view001.txt") << "Korvane register points 1\ntl 1 1\ntr 5 1\nbl 9 1\nbr 9 9\n";
  // The points tl, tr and bl now all lie on row 1, so no mapping fits the four corners. No
  // reference is given here; the successful run left one in the results folder.
  run = batch("sequence register --points " + points.string() + " " + first() + " " + results.string());
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find("Cannot register view001.png"), std::string::npos) << run.output;
  EXPECT_TRUE(fs::exists(results / "view003.png"));
}

// The commands that work view by view read, make and write a few views at a time: the views
// they write are those the cores make from the whole sequence in memory, and a damaged view
// in the middle stops them with the message naming it, leaving no output file.
TEST_F(SequenceCommand, StreamedCommandsMatchTheCoresAndStopAtADamagedView) {
  write_views(6, 40, 30);
  imaging::Sequence views;
  for (int k = 0; k < 6; ++k) views.push_back(patterned(40, 30, Mode::RGB, k));
  // These four values repeat the command's options below and must change with them.
  lenticular::KeystoneSettings keystone;
  keystone.cfl = 36;
  keystone.angamp = 10;
  keystone.film_width = 36;
  keystone.film_height = 24;
  // The 2 beside the 3 for the shift has no option on the command line, so it has to equal what
  // the command uses by default.
  const struct {
    std::string args;
    imaging::Sequence expected;
  } cases[] = {
      {"sequence main --view 2", lenticular::choose_main(views, {2})},
      {"sequence truncate --first 2 --last 5", lenticular::truncate_sequence(views, {2, 5})},
      {"sequence shift --shift 3", lenticular::parallax_shifted(views, {3, 2})},
      {"sequence keystone --cfl 36 --angamp 10 --film_width 36 --film_height 24",
       lenticular::correct_keystone(views, keystone, lenticular::PixelAspect{}).views},
  };
  for (const auto& c : cases) {
    fs::remove_all(out);
    const BatchRun run = batch(c.args + " " + first() + " " + out_first());
    ASSERT_EQ(run.status, 0) << c.args << ": " << run.output;
    for (std::size_t k = 0; k < c.expected.size(); ++k)
      EXPECT_EQ(output(static_cast<int>(k)).image, c.expected[k]) << c.args << ", view " << k;
    // The file after the last expected view must not exist: truncating to views 2 to 5 leaves
    // shot_0 to shot_3 and no shot_4.
    EXPECT_FALSE(fs::exists(out / ("shot_" + std::to_string(c.expected.size()) + ".png"))) << c.args;
  }

  fs::remove_all(out);
  // Views 3 and 5 are both damaged, and the message has to name the earlier one. Both lie inside
  // the 2 to 5 that truncate keeps.
  std::ofstream(in / "view003.png") << "not an image";
  fs::resize_file(in / "view005.png", 300);  // cut short
  for (const std::string args :
       {"sequence main --view 2", "sequence truncate --first 2 --last 5", "sequence adjust --brightness 0.5",
        "sequence crop --box 0,0,10,10", "sequence resize --pictw 40 --picth 30 --lpi 20", "sequence shift --shift 3",
        "sequence keystone --cfl 36 --angamp 10 --film_width 36 --film_height 24"}) {
    const BatchRun run = batch(args + " " + first() + " " + out_first());
    EXPECT_EQ(run.status, 1) << args;
    EXPECT_NE(run.err.find("Cannot read view003.png: not a PNG file\n"), std::string::npos) << args << ": " << run.err;
    // is_empty throws on a missing path, so existence is tested first. An empty folder is
    // accepted, a temporary file left behind is not.
    EXPECT_TRUE(!fs::exists(out) || fs::is_empty(out)) << args;
  }
}
