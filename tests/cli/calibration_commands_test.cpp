// SPDX-License-Identifier: GPL-3.0-or-later
// End-to-end runs of the test-pattern commands: patterns written with the densities the
// window saves them with, the analysis table on standard output, settings files saved by
// the forms, and bad input ending in the tool's own message.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "imaging/io/codec.h"
#include "imaging/ops/ops.h"
#include "lenticular/calibration/pitch_pattern.h"
#include "lenticular/calibration/printer_pattern.h"
#include "support/batch_run.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// A 16-bit grey TIFF holding v × 257 for every 8-bit value v, as a scanner's 16-bit mode.
void write_tiff16(const fs::path& path, const imaging::Image& grey) {
  TIFF* tiff = TIFFOpen(path.c_str(), "w");
  ASSERT_NE(tiff, nullptr);
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, grey.width());
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, grey.height());
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 16);
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
  TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 64);
  std::vector<std::uint16_t> row(static_cast<std::size_t>(grey.width()));
  for (int y = 0; y < grey.height(); ++y) {
    for (int x = 0; x < grey.width(); ++x) row[x] = static_cast<std::uint16_t>(grey.at(x, y) * 257);
    ASSERT_EQ(TIFFWriteScanline(tiff, row.data(), static_cast<std::uint32_t>(y), 0), 1);
  }
  TIFFClose(tiff);
}

class CalibrationCommands : public ::testing::Test {
 protected:
  test_support::BatchRun run(const std::string& args) { return test_support::run_batch(args); }
  fs::path write_text(const std::string& name, const std::string& text) {
    std::ofstream(dir / name) << text;
    return dir / name;
  }

  test_support::TempDir dir;
};

}  // namespace

TEST_F(CalibrationCommands, PrinterPatternFromASettingsFileAndOptions) {
  // The form's file, with one value overridden on the command line.
  const fs::path settings = write_text("printer.txt",
                                       "Printing density (pixels/inch):300\nMeasured pitch (1/inch):20\n"
                                       "Maximal number of images:12\nNumber of images increment:2\n");
  const fs::path out = dir / "pattern.png";
  const test_support::BatchRun r =
      run("printer-pattern --settings " + settings.string() + " --max_nim 10 -o " + out.string());
  ASSERT_EQ(r.status, 0) << r.err;
  const imaging::ImageFile file = imaging::read_image(out);
  const imaging::Image expected = lenticular::make_printer_pattern({300, 20, 10, 2});
  EXPECT_TRUE(file.image == expected);
  ASSERT_TRUE(file.resolution);
  EXPECT_NEAR(file.resolution->x_dpi, 300, 0.013);  // whole pixels per metre in PNG
  EXPECT_NEAR(file.resolution->y_dpi, 300, 0.013);
}

TEST_F(CalibrationCommands, AnalysePrinterPrintsTheResultTable) {
  // A perfect "scan" at the printing density, cut one pixel outside the band area.
  const lenticular::PrinterPatternLayout layout = lenticular::printer_pattern_layout({300, 20, 10, 2});
  const imaging::Image print = lenticular::make_printer_pattern({300, 20, 10, 2});
  const int x0 = layout.area_offset - 1;
  const fs::path scan = dir / "scan_01.tif";
  const imaging::Image cut =
      imaging::crop(print, {x0, x0, x0 + layout.bands.widthp + 2, x0 + layout.bands.heightp + 2});
  imaging::write_image(scan, cut);
  const test_support::BatchRun r = run("analyse-printer --sden 300 --pden 300 " + scan.string());
  ASSERT_EQ(r.status, 0) << r.err;
  std::istringstream lines(r.out);
  std::string line;
  std::vector<std::string> first_words;
  while (std::getline(lines, line)) first_words.push_back(line.substr(0, line.find("  ")));
  EXPECT_EQ(first_words, (std::vector<std::string>{"scan_01", "No. of images", "10", "8", "6", "4", "2"}));
  EXPECT_NE(r.out.find("Resolved"), std::string::npos);
  EXPECT_NE(r.out.find("Not graded"), std::string::npos);

  // A colour scan is read as grey, a 16-bit scan reduced to 8 bits: the same table.
  fs::create_directory(dir / "rgb");
  const fs::path colour = dir / "rgb" / "scan_01.png";
  imaging::write_image(colour, imaging::convert(cut, imaging::Mode::RGB));
  EXPECT_EQ(run("analyse-printer --sden 300 --pden 300 " + colour.string()).out, r.out);
  fs::create_directory(dir / "wide");
  const fs::path wide = dir / "wide" / "scan_01.tif";
  write_tiff16(wide, cut);
  EXPECT_EQ(run("analyse-printer --sden 300 --pden 300 " + wide.string()).out, r.out);

  // A scan file that states another density than the one entered is refused.
  const fs::path at600 = dir / "at600.tif";
  imaging::write_image(at600, cut, imaging::Resolution{600, 600});
  const test_support::BatchRun other = run("analyse-printer --sden 300 --pden 300 " + at600.string());
  EXPECT_EQ(other.status, 1);
  EXPECT_EQ(other.err,
            "korvane-batch analyse-printer: Scan error: The scan was made at 600.0 pixels per inch, not at the "
            "scanning density of 300.0 entered\n");

  // The whole pattern, black frame included, fails the margin test.
  const fs::path framed = dir / "framed.png";
  imaging::write_image(framed, print);
  const test_support::BatchRun black = run("analyse-printer --sden 300 --pden 300 " + framed.string());
  EXPECT_EQ(black.status, 1);
  EXPECT_EQ(black.err,
            "korvane-batch analyse-printer: Scan error: Black spots in margin detected. Please scan again\n");
}

TEST_F(CalibrationCommands, GhostPatternIsInterlacedWithItsDensities) {
  const fs::path out = dir / "ghost.png";
  const test_support::BatchRun r =
      run("ghost-pattern --hppi 720 --vppi 80 --lpic 40 --nsp 9 -o " + out.string());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(
      r.err,
      "korvane-batch ghost-pattern: Warning: Number of g values reduced to 7 in order not to exceed the "
      "maximum g value of 0.2\n");
  // 63.5 mm at 40 lpi: 100 lenses of 18 pixels, 9-step targets on each side; 718 rows for
  // 222.25 mm (82.06 ppi) and margins of 16 rows.
  const imaging::ImageFile file = imaging::read_image(out);
  EXPECT_EQ(file.image.width(), 2124);
  EXPECT_EQ(file.image.height(), 750);
  ASSERT_TRUE(file.resolution);
  // PNG keeps whole pixels per metre: within 0.0127 per inch.
  EXPECT_NEAR(file.resolution->x_dpi, 720, 0.013);
  EXPECT_NEAR(file.resolution->y_dpi, 718 / (222.25 / 25.4), 0.013);
}

TEST_F(CalibrationCommands, PitchPatternFromAnInchSettingsFile) {
  // Saved by the Calibrate form asking inches: 7.87 × 1.97 inches with margins of 0.12.
  const fs::path settings = write_text("calibrate.txt",
                                       "Printing density (pixels/inch):100\nPattern width (inch):7.87\n"
                                       "Pattern height (inch):1.97\nMargin height (inch):0.12\n"
                                       "Center pitch value (1/inch):10\nPitch scale (1/inch/division):0.5\n"
                                       "Comment:\nTheme:dark\nMode:edge\nContrast:high\n");
  const fs::path out = dir / "pitch.png";
  const test_support::BatchRun r =
      run("pitch-pattern --settings " + settings.string() + " --date 01/01/2026 -o " + out.string());
  ASSERT_EQ(r.status, 0) << r.err;
  lenticular::PitchPatternSettings s;
  s.ppi = 100;
  s.patternw = 7.87 * 25.4;
  s.patternh = 1.97 * 25.4;
  s.marginh = 0.12 * 25.4;
  s.center_lpi = 10;
  s.scale = 0.5;
  s.theme = lenticular::PitchTheme::dark;
  s.mode = lenticular::PitchMode::edge;
  s.date = "01/01/2026";
  const imaging::ImageFile file = imaging::read_image(out);
  EXPECT_TRUE(file.image == lenticular::make_pitch_pattern(s).image);
  ASSERT_TRUE(file.resolution);
  EXPECT_NEAR(file.resolution->x_dpi, 100, 0.013);

  // Too low for its margins: the pattern is enlarged and the note goes to standard error.
  const test_support::BatchRun low = run(
      "pitch-pattern --ppi 100 --patternw 200 --patternh 10 --center_lpi 10 --scale 0.5 -o " + out.string());
  EXPECT_EQ(low.status, 0) << low.err;
  EXPECT_EQ(low.err, "korvane-batch pitch-pattern: Note: Pattern height too small. Increasing to 45.0 mm.\n");
}

TEST_F(CalibrationCommands, BadInputEndsInOneClearLine) {
  struct Case {
    std::string args;
    int status;
    std::string err;
  };
  const std::string out = " -o " + (dir / "x.png").string();
  const Case cases[] = {
      {"printer-pattern --pden 720 --lpic 40 --max_nim 1 --nim_increment 1" + out, 1,
       "korvane-batch printer-pattern: Input error: Maximal number of images must be at least 2\n"},
      {"printer-pattern --pden 50 --lpic 40 --max_nim 10 --nim_increment 1" + out, 1,
       "korvane-batch printer-pattern: Printing density (pixels/inch) must be at least 100; 50 was entered "
       "(--pden)\n"},
      {"ghost-pattern --hppi 720 --vppi 80 --lpic 40 --gmin 0.5" + out, 1,
       "korvane-batch ghost-pattern: Input error: Minimum g value must not exceed the maximum g value of "
       "0.2\n"},
      {"ghost-pattern --hppi 720 --vppi 80 --lpic 40 --pattern-type grey" + out, 2,
       "korvane-batch ghost-pattern: Option --pattern-type: Pattern type must be one of BOW (Black on white), "
       "WOB (White on black); \"grey\" was entered\n"},
      {"ghost-pattern --hppi 720 --vppi 80 --lpic 40 --filter 4294967297" + out, 2,
       "korvane-batch ghost-pattern: Option --filter must be 0 to 5 (0 nearest, 1 Lanczos, 2 bilinear, 3 bicubic, "
       "4 box, 5 Hamming), not 4294967297\n"},
      {"printer-pattern --pden 720 --lpic 40 --max_nim 10 --nim_increment 1 extra" + out, 2,
       "korvane-batch printer-pattern: Give the output file with -o\n"},
      {"analyse-printer --pden 720 " + (dir / "missing.tif").string(), 1,
       "korvane-batch analyse-printer: Cannot read"},
  };
  for (const Case& c : cases) {
    const test_support::BatchRun r = run(c.args);
    EXPECT_EQ(r.status, c.status) << c.args;
    EXPECT_EQ(r.err.substr(0, c.err.size()), c.err) << c.args;
    EXPECT_FALSE(fs::exists(dir / "x.png")) << c.args;
  }
}
