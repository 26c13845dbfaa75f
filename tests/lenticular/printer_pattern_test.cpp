// SPDX-License-Identifier: GPL-3.0-or-later
#include "lenticular/calibration/printer_pattern.h"

#include <gtest/gtest.h>

#include <cmath>

#include "imaging/ops/ops.h"
#include "lenticular/calibration/calibration_error.h"
#include "lenticular/calibration/printer_analysis.h"

using namespace lenticular;
using imaging::Image;

TEST(PrinterPattern, LayoutOfTheWorkedExamples) {
  struct Case {
    PrinterPatternSettings settings;
    int margin1p, widthp, heightp, ref_cell, ncells, col_width, interval, m_offset;
    std::vector<TestBandLayout> bands;
  };
  const Case cases[] = {
      {{720, 40, 18, 3},
       57,
       5329,
       1451,
       18,
       282,
       7,
       8,
       0,
       {{18, 1, 18, 6}, {15, 1, 15, 36}, {12, 2, 24, 51}, {9, 2, 18, 81}, {6, 3, 18, 96}}},
      {{600, 60, 10, 2},
       47,
       4441,
       1293,
       10,
       424,
       21,
       21,
       0,
       {{10, 1, 10, 2}, {8, 1, 8, 44}, {6, 2, 12, 86}, {4, 2, 8, 128}, {2, 5, 10, 170}}},
      // Counts 10, 7, 4, 1: four test bands, the last of a single image.
      {{720, 40, 10, 3},
       57,
       5329,
       1451,
       18,
       282,
       14,
       14,
       0,
       {{10, 2, 20, 1}, {7, 3, 21, 57}, {4, 4, 16, 85}, {1, 18, 18, 141}}},
  };
  for (const Case& c : cases) {
    const PrinterPatternLayout l = printer_pattern_layout(c.settings);
    SCOPED_TRACE(std::to_string(c.settings.pden) + "/" + std::to_string(c.settings.max_nim));
    EXPECT_EQ(l.margin1p, c.margin1p);
    EXPECT_EQ(l.widthp, c.widthp);
    EXPECT_EQ(l.heightp, c.heightp);
    EXPECT_EQ(l.ref_cell_size, c.ref_cell);
    EXPECT_EQ(l.ncells, c.ncells);
    EXPECT_EQ(l.col_width, c.col_width);
    EXPECT_EQ(l.interval, c.interval);
    EXPECT_EQ(l.m_offset, c.m_offset);
    EXPECT_EQ(l.test_bands, c.bands);
  }
  const PrinterPatternLayout l = printer_pattern_layout({720, 40, 18, 3});
  EXPECT_EQ(l.area_offset, 114);
  EXPECT_EQ(l.bands.band_heightp, 204);
  EXPECT_EQ(l.bands.widthp, 5102);
  EXPECT_EQ(l.bands.heightp, 1224);
}

TEST(PrinterPattern, ImageOf720PpiAt40Lpi) {
  const Image p = make_printer_pattern({720, 40, 18, 3});
  ASSERT_EQ(p.width(), 5329);
  ASSERT_EQ(p.height(), 1451);
  // Black frame of 57 pixels, white margin of 57 left and top, 56 right and bottom.
  EXPECT_EQ(p.at(56, 700), 0);
  EXPECT_EQ(p.at(57, 700), 255);
  EXPECT_EQ(p.at(5271, 700), 255);
  EXPECT_EQ(p.at(5272, 700), 0);
  EXPECT_EQ(p.at(2000, 1394), 0);
  EXPECT_EQ(p.at(2000, 1393), 255);
  // Reference band: 18 pixels per cell need no calibration; 9 white then 9 black, black
  // again past the 282 cells (pixel 5076 of the band on).
  const int x0 = 114, y0 = 114;
  EXPECT_EQ(p.at(x0 + 0, y0), 255);
  EXPECT_EQ(p.at(x0 + 8, y0 + 203), 255);
  EXPECT_EQ(p.at(x0 + 9, y0), 0);
  EXPECT_EQ(p.at(x0 + 18 * 100 + 3, y0 + 50), 255);
  EXPECT_EQ(p.at(x0 + 5075, y0), 0);
  EXPECT_EQ(p.at(x0 + 5076, y0 + 100), 0);
  EXPECT_EQ(p.at(x0 + 5101, y0 + 100), 0);
  // First test band, 18 images of one pixel: image 0's column covers cells 6..12 with its
  // strip leftmost; image 1's column starts at cell 21 with the second strip.
  const int y1 = y0 + 204 + 100;
  EXPECT_EQ(p.at(x0 + 18 * 6, y1), 0);
  EXPECT_EQ(p.at(x0 + 18 * 6 + 1, y1), 255);
  EXPECT_EQ(p.at(x0 + 18 * 12, y1), 0);
  EXPECT_EQ(p.at(x0 + 18 * 13, y1), 255);
  EXPECT_EQ(p.at(x0 + 18 * 21 + 1, y1), 0);
  EXPECT_EQ(p.at(x0 + 18 * 21, y1), 255);
  // The 15-image band (4230 pixels at 600 per inch) is calibrated to 5076 pixels; white
  // beyond.
  const int y2 = y0 + 2 * 204 + 10;
  int last_dark = 0;
  for (int x = 0; x < 5102; ++x)
    if (p.at(x0 + x, y2) < 128) last_dark = x;
  EXPECT_GT(last_dark, 4000);
  EXPECT_LT(last_dark, 5076);
  EXPECT_EQ(p.at(x0 + 5076, y2), 255);
}

TEST(PrinterPattern, RefusesSettingsThatMakeNoPattern) {
  struct Case {
    PrinterPatternSettings settings;
    std::string text;
  };
  const Case cases[] = {
      {{720, 40, 1, 1}, "Maximal number of images must be at least 2"},
      {{720, 40, 18, 0}, "Number of images increment must be at least 1"},
      {{720, 400, 18, 3}, "Printing density must be at least twice the measured pitch"},
      {{720, 40, 142, 3}, "Maximal number of images must be at most 141 at this pitch"},
      {{0, 40, 18, 3}, "Printing density must be a positive number, not 0.0"},
      {{1e7, 40, 18, 3}, "Printer resolution pattern would be "},
  };
  for (const Case& c : cases) {
    try {
      printer_pattern_layout(c.settings);
      ADD_FAILURE() << "no error for " << c.text;
    } catch (const CalibrationError& e) {
      EXPECT_EQ(e.title(), "Input error");
      EXPECT_EQ(std::string(e.what()).substr(0, c.text.size()), c.text);
    }
  }
}

namespace {

// Ink spread of a print seen by a scanner: each row convolved with a normalised Gaussian
// of `sigma` pixels (edges repeated). The analysis averages columns over a band, so a
// horizontal blur is all it can see.
Image blur_rows(const Image& in, double sigma) {
  if (sigma <= 0) return in.copy();
  const int radius = static_cast<int>(std::ceil(3 * sigma));
  std::vector<double> kernel(2 * radius + 1);
  double sum = 0;
  for (int k = -radius; k <= radius; ++k) sum += kernel[k + radius] = std::exp(-k * k / (2 * sigma * sigma));
  for (double& k : kernel) k /= sum;
  const int w = in.width();
  Image out(w, in.height(), in.mode());
  std::vector<double> padded(w + 2 * radius);
  for (int y = 0; y < in.height(); ++y) {
    const std::uint8_t* row = in.row(y);
    for (int x = -radius; x < w + radius; ++x) padded[x + radius] = row[std::clamp(x, 0, w - 1)];
    std::uint8_t* dst = out.row(y);
    for (int x = 0; x < w; ++x) {
      double v = 0;
      for (int k = 0; k <= 2 * radius; ++k) v += kernel[k] * padded[x + k];
      dst[x] = static_cast<std::uint8_t>(std::lround(v));
    }
  }
  return out;
}

// The scan of a print at `factor` times its density: every printer pixel becomes
// factor × factor scan pixels; the scan starts one printer pixel before the band area.
Image scan_of(const Image& print, const PrinterPatternLayout& layout, int factor) {
  const int x0 = layout.area_offset - 1;
  const int w = layout.bands.widthp + 2, h = layout.bands.heightp + 2;
  Image scan(w * factor, h * factor, imaging::Mode::L);
  for (int y = 0; y < h * factor; ++y)
    for (int x = 0; x < w * factor; ++x) scan.at(x, y) = print.at(x0 + x / factor, x0 + y / factor);
  return scan;
}

int rank(const std::string& grade) {
  if (grade == "Resolved") return 2;
  if (grade == "Barely resolved") return 1;
  return 0;
}

}  // namespace

// Print the pattern at 300 ppi for a 20 lpi lens, scan it at 600 ppi with growing ink
// spread: the finest strips (10 images, 1.5 printer pixels) are lost first, the grades
// never improve with more blur, and every band still counts its images.
TEST(PrinterPattern, SimulatedPrintAndScanGradesFallWithBlur) {
  const PrinterPatternSettings settings{300, 20, 10, 2};
  const PrinterPatternLayout layout = printer_pattern_layout(settings);
  const Image print = make_printer_pattern(settings);
  const Image sharp_scan = scan_of(print, layout, 2);

  const std::vector<int> counts = {10, 8, 6, 4, 2};
  std::vector<int> previous(5, 2);
  std::vector<std::vector<std::string>> grades;
  for (const double sigma : {0.0, 1.0, 2.0, 3.0, 5.0}) {  // scan pixels
    const PrinterAnalysis result = analyse_printer_scan(blur_rows(sharp_scan, sigma), {600, 300}, "sim");
    SCOPED_TRACE("sigma " + std::to_string(sigma));
    EXPECT_NEAR(result.period, 30, 0.05);  // 15 printer pixels per cell, scanned at twice the density
    ASSERT_EQ(result.rows.size(), 5u);
    std::vector<std::string> g;
    for (int b = 0; b < 5; ++b) {
      const BandGrade& row = result.rows[b];
      EXPECT_EQ(row.images, counts[b]) << "band " << b + 1;
      g.push_back(row.grade + (row.extinction ? " " + std::to_string(*row.extinction) : ""));
      if (counts[b] == 2) {
        EXPECT_EQ(row.grade, "Not graded");  // two groups: no interior group
        continue;
      }
      EXPECT_LE(rank(row.grade), previous[b]) << "band " << b + 1 << " improved with more blur";
      previous[b] = rank(row.grade);
    }
    grades.push_back(g);
  }
  std::string table;
  for (const auto& g : grades) {
    for (const auto& cell : g) table += cell + " | ";
    table += "\n";
  }
  SCOPED_TRACE(table);
  for (int b = 0; b < 4; ++b) {
    EXPECT_EQ(grades.front()[b].substr(0, 8), "Resolved") << "band " << b + 1;
    EXPECT_EQ(grades.back()[b].substr(0, 10), "Unresolved") << "band " << b + 1;
  }
  // In between, the finer the strips the earlier they go: at 2 scan pixels of spread the
  // 10-image band is lost while the 6- and 4-image bands still resolve.
  EXPECT_EQ(grades[2][0].substr(0, 10), "Unresolved");
  EXPECT_EQ(grades[2][2].substr(0, 8), "Resolved");
}
