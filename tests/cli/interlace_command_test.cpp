// SPDX-License-Identifier: GPL-3.0-or-later
// End-to-end runs of korvane-batch interlace: the print read back from its file, and every
// bad job ending in one line on standard error, a non-zero status and no output file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "imaging/io/codec.h"
#include "imaging/io/image_text.h"
#include "lenticular/interlace/print_layout.h"
#include "support/batch_run.h"
#include "support/icc_profiles.h"
#include "support/temp_dir.h"
#include "support/test_images.h"

namespace {

namespace fs = std::filesystem;

// Runs the interlace command of korvane-batch on small generated views and checks its status, its
// two output streams and the files it leaves. A test first calls write_views, which fills the
// fixture's folder and returns arguments ready to append, then passes an option string to run, and
// finally reads the print back through the imaging library or looks for its absence. Successful
// jobs are checked against layout figures worked out by hand, or against a second run that should
// give the same result. Refused jobs are checked for the status, the message and no output file.
// GoogleTest builds a new fixture for each test, so file names such as print.png can recur between
// tests.
class InterlaceCommand : public ::testing::Test {
 protected:
  /// Writes nim views of width × height into the folder; returns their names in order.
  std::string write_views(int nim, int width, int height, imaging::Mode mode = imaging::Mode::RGB,
                          const std::optional<imaging::IccProfile>& profile = std::nullopt) {
    // Each name is added with a leading space, so callers can append the result straight after the
    // output path without a separator of their own.
    std::string names;
    for (int j = 1; j <= nim; ++j) {
      // Adding 100 and dropping the first digit pads the number to two digits: j = 1 gives "101",
      // then "01", so view01.png. This holds up to 99 views; j = 100 would give "00". Tests refer
      // to view01.png, view03.png and view04.png by name, so the pattern has to stay.
      const std::string name = "view" + std::to_string(100 + j).substr(1) + ".png";
      imaging::write_image(dir / name, test_support::smooth_image(width, height, mode), std::nullopt,
                           {.profile = profile});
      names += " " + (dir / name).string();
    }
    return names;
  }

  test_support::BatchRun run(const std::string& args) { return test_support::run_batch("interlace " + args); }

  test_support::TempDir dir;
};

// The expected figures follow from the options. 720 / 40 gives 18 print pixels per lens, and 12
// views at 2 canvas columns each give 24 canvas columns per lens. The canvas of 816 columns is
// therefore 34 lenses, and 34 x 18 = 612 print pixels, which is 21.59 mm at 720 pixels/inch. The
// height is 720 view rows plus 45 rows of margin above and below, 810 in all.
TEST_F(InterlaceCommand, WritesThePrintWithItsTwoDensities) {
  // 12 views 720 rows high for a picture 80 mm high: vppi = 720 / (80 / 25.4) = 228.6.
  const std::string views = write_views(12, 90, 720);
  const fs::path out = dir / "print.png";
  const test_support::BatchRun r = run("--hppi 720 --lpi 40 --pictw 10 --picth 80 -o " + out.string() + views);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // Targets outside: the views start 9 cells in (162 print pixels) below 45 rows of margin and
  // cover 16 lenses (288 pixels); the trim box is the picture, 10 mm (283.5 pixels), centred.
  EXPECT_EQ(r.out,
            "cpw 2, cs 24 -> 18.0, frame cells 16, nsteps 9, canvas 816 x 810, print 612 x 810 pixels "
            "(21.59 x 90.0 mm) at 720.0 x 228.6 pixels/inch, lpi 40.0, trim box (left, top, right, bottom): "
            "164, 45, 448, 765 pixels\n");
  const imaging::ImageFile print = imaging::read_image(out);
  EXPECT_EQ(print.image.width(), 612);
  EXPECT_EQ(print.image.height(), 810);
  EXPECT_EQ(print.image.mode(), imaging::Mode::RGB);
  // Stops the test when the file carries no density, since the next checks dereference it.
  ASSERT_TRUE(print.resolution.has_value());
  // PNG stores whole pixels per metre: within half of one (0.0127 dpi).
  EXPECT_NEAR(print.resolution->x_dpi, 720, 0.0127);
  EXPECT_NEAR(print.resolution->y_dpi, 228.6, 0.0127);
}

// Uses values that show up in the result: grey views must give a grey print, and a zero margin
// must leave the 20 view rows as the whole height. 50 mm at 40 lenses per inch is 78.7 lenses,
// rounded to 79, and 79 x 8 gives the canvas of 632 columns. The 7.4937 agrees with 592 whole
// print pixels shared by 79 lenses, instead of the nominal 7.5.
TEST_F(InterlaceCommand, OptionsReachTheEngine) {
  const std::string views = write_views(4, 30, 20, imaging::Mode::L);
  const fs::path out = dir / "print.png";
  const test_support::BatchRun r =
      run("--hppi 300 --lpi 40 --pictw 50 --picth 30 --marginh 0 --direction RL --tpos int --filter 0 -o " +
          out.string() + views);
  ASSERT_EQ(r.status, 0) << r.err;
  // 300 / 40 / 4 = 1.875 → cpw 2, cs 8; 79 frame cells and no target cells; no margins.
  EXPECT_EQ(r.out.substr(0, 71), "cpw 2, cs 8 -> 7.4937, frame cells 79, nsteps 7, canvas 632 x 20, print");
  const imaging::ImageFile print = imaging::read_image(out);
  EXPECT_EQ(print.image.mode(), imaging::Mode::L);
  EXPECT_EQ(print.image.height(), 20);
}

TEST_F(InterlaceCommand, LayoutReachesThePrintAndEveryFileRecordsItsLensGrid) {
  // Horizontal lenses, a bleed, marks and two copies one above the other: the dry run
  // states the job, the run makes it, and each format keeps the lens grid the dry run
  // stated; the marks border makes the file 10 mm larger on every side.
  const std::string views = write_views(4, 40, 30);
  const std::string job =
      "--hppi 300 --lpi 40 --pictw 20 --picth 15 --orientation horizontal --bleed 1 --marks --copies 1x2 "
      "--gutter 3 --sheet 100x150 ";
  // The same job without --marks and --sheet. It gives the size that the marks border is measured
  // against further down.
  const test_support::BatchRun plain = run("--hppi 300 --lpi 40 --pictw 20 --picth 15 --orientation horizontal "
                                           "--bleed 1 --copies 1x2 --gutter 3 --dry-run -o " +
                                           (dir / "plain.tif").string() + views);
  ASSERT_EQ(plain.status, 0) << plain.err;
  const test_support::BatchRun dry = run(job + "--dry-run -o " + (dir / "dry.tif").string() + views);
  ASSERT_EQ(dry.status, 0) << dry.err;
  // Returns the rest of the report line after the given heading, or an empty string when the
  // heading is absent. A missing line therefore fails the checks below instead of throwing from
  // substr.
  const auto line = [&](const std::string& out, const std::string& head) {
    const auto at = out.find(head);
    return at == std::string::npos ? std::string() : out.substr(at + head.size(), out.find('\n', at) - at - head.size());
  };
  const std::string grid = line(dry.out, "Lens grid: ");
  const auto parsed = lenticular::parse_lens_grid(grid);
  // An assertion, not an expectation, because the following lines dereference the parsed grid.
  ASSERT_TRUE(parsed) << dry.out;
  EXPECT_EQ(parsed->orientation, lenticular::LensOrientation::Horizontal);
  EXPECT_EQ(parsed->views, 4);
  // Two copies mean two trim boxes, so finding the separator "; " proves that more than one box
  // was listed.
  EXPECT_NE(line(dry.out, "Trim boxes (left, top, right, bottom): ").find("; "), std::string::npos) << dry.out;
  EXPECT_NE(line(dry.out, "Sheet: ").find("the sheet of 100.0 x 150.0 mm holds the print ("), std::string::npos)
      << dry.out;
  // 10 mm at 300 pixels/inch across the lenses (the file's vertical density): 118 rows.
  const auto size = [&](const std::string& out) {
    int w = 0, h = 0;
    std::sscanf(line(out, "Print: ").c_str(), "%d x %d", &w, &h);
    return std::pair{w, h};
  };
  // 10 mm / 25.4 x 300 is 118.1, so 118 rows are added at the top and again at the bottom. Only
  // the height is compared, because with horizontal lenses --hppi is the vertical density.
  EXPECT_EQ(size(dry.out).second, size(plain.out).second + 2 * 118) << dry.out << plain.out;
  for (const char* name : {"print.tif", "print.png", "print.jpg"}) {
    SCOPED_TRACE(name);
    const fs::path out = dir / name;
    const test_support::BatchRun r = run(job + "-o " + out.string() + views);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("trim boxes (left, top, right, bottom): "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(", the sheet of 100.0 x 150.0 mm holds the print"), std::string::npos) << r.out;
    // The text stored in the file must equal the dry run's line character for character, in all
    // three formats, so a change to how the grid is written has to reach both places.
    EXPECT_EQ(imaging::find_image_text(imaging::read_image_text(out), lenticular::lens_grid_key), grid);
    const imaging::ImageFile print = imaging::read_image(out);
    EXPECT_EQ(std::pair(print.image.width(), print.image.height()), size(dry.out));
  }
}

// Each case appends its options to a job that is otherwise complete, so the refusal comes from
// those options. Text of the wrong form, such as "4" for --copies, ends with status 2; well-formed
// values that are out of range or do not fit end with status 1.
TEST_F(InterlaceCommand, LayoutsThatCannotBeMadeAreRefused) {
  const std::string two = write_views(2, 30, 20);
  const fs::path out = dir / "print.tif";
  const std::string job = "--hppi 720 --lpi 40 --pictw 20 --picth 10 -o " + out.string() + two;
  struct Case {
    std::string options;
    int status;
    std::string message;
  };
  // In the last case three copies side by side are 93.34 mm wide, so one takes about 31.1 mm. Two
  // would need about 62 mm of the 50 mm sheet, and two rows of 20 mm would need 40 of its 30 mm,
  // which is why the message offers 1 x 1.
  const Case cases[] = {
      {" --orientation sideways", 2,
       "Option --orientation: Lens orientation must be one of vertical (Vertical (3D)), horizontal (Horizontal "
       "(flip, animation)); \"sideways\" was entered"},
      {" --copies 4", 2, "Option --copies must be CxR, such as 4x3, not \"4\""},
      {" --copies 2x1.5", 2, "Option --copies must be CxR"},
      {" --sheet 300", 2, "Option --sheet must be WxH in mm, such as 330x480"},
      {" --copies 0x3", 1, "interlace: --copies must be 1 to 1000 each way, not 0"},
      {" --bleed -2", 1, "Bleed (mm) must be at least 0; -2 was entered (--bleed)"},
      {" --gutter 1e9 --copies 2x1", 1, "interlace: --gutter 1000000000.0 mm is wider than the largest canvas"},
      {" --copies 3x1 --sheet 50x30", 1,
       "The print (93.34 x 20.0 mm) does not fit the sheet of 50.0 x 30.0 mm; 1 x 1 copies would fit"},
  };
  for (const Case& c : cases) {
    const test_support::BatchRun r = run(job + c.options);
    EXPECT_EQ(r.status, c.status) << c.options << "\n" << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.options << "\n" << r.err;
    // All cases share this output path, so a file left by one case would also fail those after it.
    EXPECT_FALSE(fs::exists(out)) << c.options;
  }
}

// Covers the list of views, the option values and the output name. Status 2 marks a command line
// that is incomplete or cannot be understood, status 1 a job refused for its values or files.
TEST_F(InterlaceCommand, BadJobsFailWithOneLineAndNoOutput) {
  const std::string two = write_views(2, 30, 20);
  // These files each break one rule against the 30 x 20 RGB views: wide.png is one column wider,
  // grey.png has another mode, and solo1.png has a number but no second view in its sequence.
  imaging::write_image(dir / "wide.png", test_support::smooth_image(31, 20, imaging::Mode::RGB));
  imaging::write_image(dir / "grey.png", test_support::smooth_image(30, 20, imaging::Mode::L));
  imaging::write_image(dir / "solo1.png", test_support::smooth_image(30, 20, imaging::Mode::RGB));
  const std::string lone = (dir / "solo1.png").string();
  const fs::path out = dir / "print.png";
  const std::string o = " -o " + out.string();
  const std::string job = "--hppi 720 --lpi 40 --pictw 20 --picth 10";
  struct Case {
    std::string args;
    int status;
    std::string message;
  };
  // A single file is taken as the start of a numbered sequence: solo1.png leads to one view, while
  // wide.png has no number to start from. view03.png is not written by this test, so that case
  // names a missing file. At 1e7 pixels/inch a 20 mm picture is about 7.9 million pixels wide,
  // beyond the stated million.
  const Case cases[] = {
      {job + o, 2, "No views given"},
      {job + o + " " + lone, 1, "A print needs at least two views, not 1"},
      {job + o + " " + (dir / "wide.png").string(), 1, "No serial number in first image"},
      {job + o + two + " " + (dir / "wide.png").string(), 1,
       "wide.png is 31 x 20 RGB but view01.png is 30 x 20 RGB"},
      {job + o + two + " " + (dir / "grey.png").string(), 1,
       "grey.png is 30 x 20 L but view01.png is 30 x 20 RGB"},
      {job + o + two + " " + (dir / "view03.png").string(), 1, "view03.png"},
      // Options are checked by the form's own rule.
      {"--hppi 0 --lpi 40 --pictw 20 --picth 10" + o + two, 1,
       "interlace: Horizontal printing density (pixels/inch) must be at least 100; 0 was entered (--hppi)"},
      {"--hppi 720 --lpi -4 --pictw 20 --picth 10" + o + two, 1,
       "interlace: Measured pitch (1/inch) must be at least 1; -4 was entered (--lpi)"},
      {"--hppi 720 --lpi 40 --pictw 20 --picth 5" + o + two, 1,
       "interlace: Picture height (mm) must be at least 10; 5 was entered (--picth)"},
      {"--hppi 96000000 --lpi 10 --pictw 20 --picth 10" + o + two, 1,
       "interlace: --hppi / --lpi = 9600000.0 needs alignment targets"},
      {"--hppi 1e7 --lpi 40 --pictw 20 --picth 10" + o + two, 1,
       "the largest accepted is 1000000 pixels a side"},
      {"--hppi 720 --lpi 40 --pictw 20" + o + two, 2, "Option --picth is required"},
      {job + " --direction up" + o + two, 2,
       "Option --direction: Sequence direction must be one of LR (Left to right), RL (Right to left); \"up\" was "
       "entered"},
      {job + " --tpos middle" + o + two, 2,
       "Option --tpos: Alignment pattern position must be one of ext (External), int (Internal), ec "
       "(Edge-centered); \"middle\" was entered"},
      {job + " --filter 6" + o + two, 2, "Option --filter must be 0 to 5"},
      {job + " --dpi 3" + o + two, 2, "Unknown option --dpi"},
      {job + two, 2, "Option -o (the output file) is required"},
      {job + " -o " + (dir / "print.bmp").string() + two, 2, "use a .png, .jpg, .tif or .gif file name"},
      {job + " -o " + (dir / "view01.png" / "print.png").string() + two, 1,
       "view01.png is a file, not a folder"},
  };
  for (const Case& c : cases) {
    const test_support::BatchRun r = run(c.args);
    EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << "\n" << r.err;
    // One line of error; a usage error adds the usage line.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), c.status == 2 ? 2 : 1) << r.err;
    // Errors belong on standard error alone; a refused job must not print part of its report
    // first.
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(fs::exists(out)) << c.args;
  }
}

// The file gives a width of 10 mm in inches and a height of 2 inches (50.8 mm). Fitting must
// replace that height with 10 x 720 / 90 = 80 mm, the --picth of the second run, so a command that
// ignored the fitting line would give another print.
TEST_F(InterlaceCommand, RepeatsAWindowJobFromItsSettingsFileAndFirstView) {
  // The form saved in inches, with "Fit to horizontal": the window fits the picture to the
  // views (90 x 720 → height = width × 720 / 90) before interlacing, and so does the command.
  write_views(12, 90, 720);
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before the command reads it.
  std::ofstream(dir / "interlace.txt") << "Horizontal printing density (pixels/inch):720\n"
                                          "Measured pitch (1/inch):40\n"
                                          "Picture width (inch):0.3937007874015748\n"
                                          "Picture height (inch):2\n"
                                          "Margin height (inch):0.19685039370078738\n"
                                          "Sequence direction:LR\n"
                                          "Alignment pattern position:ext\n"
                                          "Fitting:fith\n";
  // Only the first view is named; the other eleven have to be found from its number.
  const test_support::BatchRun from_file =
      run("--settings " + (dir / "interlace.txt").string() + " -o " + (dir / "a.png").string() + " " +
          (dir / "view01.png").string());
  ASSERT_EQ(from_file.status, 0) << from_file.err;
  const test_support::BatchRun from_options =
      run("--hppi 720 --lpi 40 --pictw 10 --picth 80 -o " + (dir / "b.png").string() + " " +
          (dir / "view01.png").string());
  ASSERT_EQ(from_options.status, 0) << from_options.err;
  // The second run gives no margin, so equal reports also show that the file's 0.19685 inch, which
  // is 5 mm, matches the margin used by default.
  EXPECT_EQ(from_file.out, from_options.out);
  EXPECT_EQ(imaging::read_image(dir / "a.png").image, imaging::read_image(dir / "b.png").image);

  // A file with a value the form would refuse fails with the form's sentence.
  std::ofstream(dir / "bad.txt") << "Horizontal printing density (pixels/inch):50\n";
  // The same rule as for --hppi applies, but the message ends by pointing to the file ("in ...")
  // instead of to the option.
  const test_support::BatchRun bad = run("--settings " + (dir / "bad.txt").string() + " -o " +
                                         (dir / "c.png").string() + " " + (dir / "view01.png").string());
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.err.find("Horizontal printing density (pixels/inch) must be at least 100; 50 was entered (in "),
            std::string::npos)
      << bad.err;
  EXPECT_FALSE(fs::exists(dir / "c.png"));
}

}  // namespace

// Reads the whole file in binary mode, so no byte is translated on the way. A file that cannot be
// opened gives an empty string, which is why callers assert the run's status before comparing.
std::string bytes_of(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Pins that adding --stream changes neither the report nor a single byte of the file, and that the
// profile shared by the views is found again in the print for each format.
TEST_F(InterlaceCommand, StreamedPrintIsTheInMemoryPrintWithTheViewsProfile) {
  const imaging::IccProfile adobe = test_support::icc_profile("Adobe RGB (1998)");
  const std::string views = write_views(6, 90, 720, imaging::Mode::RGB, adobe);
  const std::string job = "--hppi 720 --lpi 40 --pictw 10 --picth 80 ";
  for (const char* ext : {".tif", ".png", ".jpg"}) {
    SCOPED_TRACE(ext);
    const fs::path whole = dir / (std::string("whole") + ext);
    const test_support::BatchRun in_memory = run(job + "-o " + whole.string() + views);
    ASSERT_EQ(in_memory.status, 0) << in_memory.err;
    EXPECT_EQ(imaging::read_image(whole).profile, adobe);
    if (std::string(ext) == ".jpg") continue;  // JPEG is written whole only
    const fs::path banded = dir / (std::string("banded") + ext);
    const test_support::BatchRun streamed = run(job + "--stream -o " + banded.string() + views);
    ASSERT_EQ(streamed.status, 0) << streamed.err;
    EXPECT_EQ(streamed.out, in_memory.out);
    // Compared inside EXPECT_TRUE so that a mismatch does not print two binary files into the test
    // log.
    EXPECT_TRUE(bytes_of(banded) == bytes_of(whole));
  }
  // Views read as a sequence from the first one stream too.
  const test_support::BatchRun sequence =
      run(job + "--stream -o " + (dir / "seq.tif").string() + " " + (dir / "view01.png").string());
  ASSERT_EQ(sequence.status, 0) << sequence.err;
  // Relies on whole.tif from the loop above, which was made from the same six views listed by
  // name.
  EXPECT_TRUE(bytes_of(dir / "seq.tif") == bytes_of(dir / "whole.tif"));
}

// Checks the stated size, file, memory and path of a job while no file appears. The first job has
// the figures of the 12-view print above, so its size is again 612 x 810 pixels.
TEST_F(InterlaceCommand, DryRunTellsTheJobWithoutMakingIt) {
  const std::string views = write_views(12, 90, 720);
  const fs::path out = dir / "print.tif";
  const test_support::BatchRun r =
      run("--hppi 720 --lpi 40 --pictw 10 --picth 80 --dry-run -o " + out.string() + views);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(fs::exists(out));
  EXPECT_NE(r.out.find("Print: 612 x 810 pixels, 21.59 x 90.0 mm, 720.0 x 228.6 pixels/inch\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("File: " + out.string() + ", about 1.57 MB ("), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Memory: about "), std::string::npos) << r.out;
  // A TIFF or PNG print, small or not, is made band by band (--stream is still taken); a
  // JPEG is made whole in memory.
  EXPECT_NE(r.out.find("Path: band by band into the file, 810 rows a band\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Figures: cpw 2, cs 24 -> 18.0"), std::string::npos) << r.out;
  const test_support::BatchRun streamed =
      run("--hppi 720 --lpi 40 --pictw 10 --picth 80 --dry-run --stream -o " + out.string() + views);
  // The whole report must be the same, path line included: for a TIFF, --stream makes no
  // difference to what is planned.
  EXPECT_EQ(streamed.out, r.out);
  const test_support::BatchRun jpeg_job =
      run("--hppi 720 --lpi 40 --pictw 10 --picth 80 --dry-run -o " + (dir / "print.jpg").string() + views);
  EXPECT_NE(jpeg_job.out.find("Path: in memory\n"), std::string::npos) << jpeg_job.out;

  // A wall print: 1.5 m at 2400 ppi and 60 lpi from views 7,500 rows high is beyond what
  // memory holds, so it goes band by band; as JPEG it is refused before any work.
  const std::string tall = write_views(2, 10, 7500, imaging::Mode::L);
  const std::string wall = "--hppi 2400 --lpi 60 --pictw 1500 --picth 1875 --dry-run -o ";
  const test_support::BatchRun big = run(wall + (dir / "wall.tif").string() + tall);
  ASSERT_EQ(big.status, 0) << big.err;
  EXPECT_NE(big.out.find("Print: 143400 x 7540 pixels, 1517.65 x 1885.0 mm, 2400.0 x 101.6 pixels/inch"),
            std::string::npos)
      << big.out;
  EXPECT_NE(big.out.find("Path: band by band"), std::string::npos) << big.out;
  // The same job fails as JPEG because its width of 143400 pixels exceeds the 65500 of that
  // format, and the dry run already reports it.
  const test_support::BatchRun jpeg = run(wall + (dir / "wall.jpg").string() + tall);
  EXPECT_EQ(jpeg.status, 1);
  EXPECT_NE(jpeg.err.find("a JPEG file holds at most 65500 pixels in each direction; save it as TIFF or PNG"),
            std::string::npos)
      << jpeg.err;
}

TEST_F(InterlaceCommand, ViewsWithDifferentProfilesAreRefused) {
  std::string views =
      write_views(3, 30, 20, imaging::Mode::RGB, test_support::icc_profile("Adobe RGB (1998)"));
  // Takes the next number after the three written views, so it also belongs to the sequence that
  // starts at view01.png.
  imaging::write_image(dir / "view04.png", test_support::smooth_image(30, 20, imaging::Mode::RGB),
                       std::nullopt, {.profile = test_support::icc_profile("sRGB IEC61966-2.1")});
  const fs::path out = dir / "print.tif";
  // The views are given once as a full list and once by the first file alone. Both ways must reach
  // the same profile check and produce the same sentence, compared in full here.
  for (const std::string& given :
       {views + " " + (dir / "view04.png").string(), " " + (dir / "view01.png").string()}) {
    const test_support::BatchRun r =
        run("--hppi 720 --lpi 40 --pictw 10 --picth 80 -o " + out.string() + given);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(
        r.err,
        "korvane-batch interlace: The views have different colour profiles: view01.png has Adobe RGB (1998) "
        "and view04.png has sRGB IEC61966-2.1. Convert them to one profile before interlacing.\n");
    EXPECT_FALSE(fs::exists(out));
  }
  // Uses the three views that share a profile, without view04.png, so the refusal can only concern
  // --stream with a .jpg name. It is a usage error, hence status 2.
  const test_support::BatchRun jpeg_stream =
      run("--hppi 720 --lpi 40 --pictw 10 --picth 80 --stream -o " + (dir / "print.jpg").string() + views);
  EXPECT_EQ(jpeg_stream.status, 2);
  EXPECT_NE(jpeg_stream.err.find("--stream writes .tif or .png files"), std::string::npos);
}
