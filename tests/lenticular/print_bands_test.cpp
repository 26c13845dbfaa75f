// SPDX-License-Identifier: GPL-3.0-or-later
// The print made band by band: its file is byte for byte the in-memory print's file for
// every target position, direction, lens filter, colour mode and band height (bands of one
// row, bands that divide the height and bands that do not, so band edges fall inside the
// centre marks, at the margin and inside the frame); its figures are known before the
// work; a cancelled job leaves no file.
#include "lenticular/interlace/print_bands.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "imaging/errors.h"
#include "imaging/io/codec.h"
#include "imaging/io/row_sink.h"
#include "imaging/ops/ops.h"
#include "lenticular/display/print_preview.h"
#include "lenticular/interlace/print_job.h"
#include "lenticular/numbers.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using imaging::Image;
using imaging::Mode;
using imaging::Sequence;
using lenticular::InterlacePrintSettings;
using lenticular::TargetPosition;

std::string bytes_of(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// Views of a textured scene that moves two pixels per view; alpha varies too.
Sequence scene(int nim, int width, int height, Mode mode) {
  Sequence views;
  for (int j = 0; j < nim; ++j) {
    Image view(width, height, mode);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        for (int b = 0; b < view.bands(); ++b)
          view.at(x, y, b) = static_cast<std::uint8_t>(((x + 2 * j) * 53 + y * 29 + b * 71) % 256);
    views.push_back(std::move(view));
  }
  return views;
}

/// Collects the bands a print is made of, as an image.
class CollectingSink : public imaging::RowSink {
 public:
  void write(const Image& rows) override { bands.push_back(rows.copy()); }
  void finish() override { finished = true; }
  std::vector<Image> bands;
  bool finished = false;
};

class CancelAfter : public imaging::Progress {
 public:
  explicit CancelAfter(int fractions) : m_left(fractions) {}
  void fraction(double) override { --m_left; }
  bool cancelled() const override { return m_left <= 0; }

 private:
  int m_left;
};

}  // namespace

TEST(PrintBands, FileIsTheInMemoryFileByteForByte) {
  // 17 view rows with 8-row margins: 33 rows, centre marks 2 rows high. Bands of 1, 7
  // (ends inside the marks, at row 14 inside the frame), 11 (divides 33) and 33.
  struct ViewSet {
    Mode mode;
    int nim;
    double hppi, lpi;
  };
  const ViewSet sets[] = {{Mode::RGB, 5, 300, 40}, {Mode::RGBA, 4, 720, 40.12}, {Mode::L, 2, 150, 40}};
  test_support::TempDir dir;
  int case_number = 0;
  for (const ViewSet& set : sets) {
    const Sequence views = scene(set.nim, 26, 17, set.mode);
    for (const TargetPosition tpos : {TargetPosition::Ext, TargetPosition::Int, TargetPosition::Ec})
      for (const lenticular::Direction direction : {lenticular::Direction::LR, lenticular::Direction::RL})
        for (int filter = 0; filter <= 5; ++filter) {
          const InterlacePrintSettings settings{set.hppi,
                                                set.lpi,
                                                12 * 25.4 / set.lpi,
                                                10,
                                                4.7,
                                                direction,
                                                tpos,
                                                static_cast<imaging::Filter>(filter)};
          const std::string ext = ++case_number % 2 == 0 ? ".png" : ".tif";
          const lenticular::InterlacedPrint print = lenticular::interlace_print(views, settings);
          ASSERT_EQ(print.image.height(), 33);
          const fs::path whole = dir / ("whole" + ext);
          imaging::write_image(whole, print.image, print.resolution);
          for (const int band : {1, 7, 11, 33}) {
            SCOPED_TRACE(imaging::mode_name(set.mode) + " " + lenticular::target_position_text(tpos) + " " +
                         lenticular::direction_text(direction) + " filter " + std::to_string(filter) +
                         " band " + std::to_string(band) + ext);
            const fs::path banded = dir / ("banded" + ext);
            const auto sink =
                imaging::open_row_sink(banded, print.width, print.height, set.mode, print.resolution);
            const lenticular::PrintFigures figures =
                lenticular::interlace_in_bands(views, settings, *sink, imaging::no_progress(), band);
            EXPECT_TRUE(bytes_of(banded) == bytes_of(whole));
            EXPECT_EQ(figures.width, print.image.width());
            EXPECT_EQ(figures.cs, print.cs);
            EXPECT_EQ(figures.lpi, print.lpi);
          }
        }
  }
}

TEST(PrintBands, ViewsAlreadyAtLensWidthAndInBandsObservedInOrder) {
  // korvane-batch keeps the views reduced as they are read when that is smaller; the band
  // path takes them as they are.
  const Sequence views = scene(6, 40, 30, Mode::RGB);
  const InterlacePrintSettings settings{720, 40, 20, 12, 3, lenticular::Direction::LR};
  const Sequence lens = lenticular::lens_views(views, settings);
  const lenticular::InterlacedPrint print = lenticular::interlace_print(views, settings);
  CollectingSink sink;
  std::vector<int> first_rows;
  lenticular::interlace_in_bands(lens, settings, sink, imaging::no_progress(), 13,
                                 [&](const Image&, int first) { first_rows.push_back(first); });
  EXPECT_TRUE(sink.finished);
  ASSERT_EQ(static_cast<int>(sink.bands.size()), (print.image.height() + 12) / 13);
  for (std::size_t i = 0; i < sink.bands.size(); ++i) {
    EXPECT_EQ(first_rows[i], static_cast<int>(i) * 13);
    for (int r = 0; r < sink.bands[i].height(); ++r)
      ASSERT_EQ(std::memcmp(sink.bands[i].row(r), print.image.row(static_cast<int>(i) * 13 + r),
                            print.image.stride()),
                0)
          << "band " << i << " row " << r;
  }
}

TEST(PrintBands, FiguresAreKnownBeforeTheWork) {
  // The worked example: 12 views of 900 x 720 for 100 x 80 mm at 720 ppi and 40 lpi.
  const lenticular::PrintPlan plan = lenticular::plan_print({720, 40, 100, 80, 5}, 12, 900, 720);
  EXPECT_EQ(plan.figures.width, 3150);
  EXPECT_EQ(plan.figures.height, 810);
  EXPECT_EQ(plan.figures.canvas_width, 4200);
  EXPECT_EQ(lenticular::format_decimal(plan.figures.cs), "18.0");
  EXPECT_EQ(lenticular::print_size_text(plan.figures),
            "3150 x 810 pixels, 111.12 x 90.0 mm, 720.0 x 228.6 pixels/inch");

  // 1.5 m at 2400 ppi and 60 lpi from 20 views 4,000 rows high: 143,400 x 4,040, too large
  // to hold comfortably in 4 GB, fine in 16 GB.
  const InterlacePrintSettings wall{2400, 60, 1500, 1000, 5};
  const lenticular::PrintPlan big = lenticular::plan_print(wall, 20, 6000, 4000, lenticular::PrintPath::Banded);
  EXPECT_EQ(big.figures.width, 143400);
  EXPECT_EQ(big.figures.height, 4040);
  EXPECT_EQ(lenticular::choose_print_path(big.figures, 20, Mode::RGB, 4'000'000'000ULL),
            lenticular::PrintPath::Banded);
  EXPECT_EQ(lenticular::choose_print_path(big.figures, 20, Mode::RGB, 16'000'000'000ULL),
            lenticular::PrintPath::InMemory);
  EXPECT_LT(lenticular::banded_bytes(big.figures, 20, 6000, Mode::RGB), 512ULL << 20);

  // Views 7,500 rows high make 1.08 gigapixels: beyond the in-memory limit, so band by
  // band whatever the memory, and refused in memory.
  const lenticular::PrintPlan tall =
      lenticular::plan_print({2400, 60, 1500, 1875, 5}, 24, 1000, 7500, lenticular::PrintPath::Banded);
  EXPECT_EQ(static_cast<long long>(tall.figures.width) * tall.figures.height, 143400LL * 7540);
  EXPECT_FALSE(lenticular::within_memory_limit(tall.figures));
  EXPECT_EQ(lenticular::choose_print_path(tall.figures, 24, Mode::RGB, std::nullopt),
            lenticular::PrintPath::Banded);
  EXPECT_THROW(lenticular::plan_print({2400, 60, 1500, 1875, 5}, 24, 1000, 7500), std::invalid_argument);
  // Sizes no file can hold stay refused on both paths.
  EXPECT_THROW(lenticular::plan_print({2400, 60, 15000, 1875, 5}, 24, 1000, 7500, lenticular::PrintPath::Banded),
               std::invalid_argument);
}

TEST(PrintBands, CancelledJobLeavesNoFile) {
  const Sequence views = scene(4, 30, 40, Mode::RGB);
  const InterlacePrintSettings settings{300, 40, 15, 10, 2};
  test_support::TempDir dir;
  const lenticular::PrintPlan plan = lenticular::plan_print(settings, 4, 30, 40);
  {
    const auto sink =
        imaging::open_row_sink(dir / "print.tif", plan.figures.width, plan.figures.height, Mode::RGB);
    CancelAfter cancel(2);
    EXPECT_THROW(lenticular::interlace_in_bands(views, settings, *sink, cancel, 5), imaging::Cancelled);
  }
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST(PrintBands, ProgressText) {
  EXPECT_EQ(lenticular::band_progress_text(0, 4040, 0), "Rows done: 0 of 4040");
  EXPECT_EQ(lenticular::band_progress_text(1010, 4040, 30), "Rows done: 1010 of 4040, about 1 min 30 s left");
  EXPECT_EQ(lenticular::band_progress_text(2000, 4040, 20), "Rows done: 2000 of 4040, about 21 s left");
  EXPECT_EQ(lenticular::band_progress_text(10, 4040, 100), "Rows done: 10 of 4040, about 11 h 11 min left");
  EXPECT_EQ(lenticular::band_progress_text(4040, 4040, 100), "Rows done: 4040 of 4040");
}

TEST(PrintPreview, BlockMeansWhateverTheBands) {
  // 23 x 11 reduced by 5 x 3: blocks at the right (3 columns) and bottom (2 rows) edges
  // average what they have.
  const Image print = scene(1, 23, 11, Mode::RGB)[0].copy();
  Image expected(5, 4, Mode::RGB);
  for (int py = 0; py < 4; ++py)
    for (int px = 0; px < 5; ++px)
      for (int b = 0; b < 3; ++b) {
        int sum = 0, count = 0;
        for (int y = py * 3; y < std::min(11, py * 3 + 3); ++y)
          for (int x = px * 5; x < std::min(23, px * 5 + 5); ++x, ++count) sum += print.at(x, y, b);
        expected.at(px, py, b) = static_cast<std::uint8_t>((sum + count / 2) / count);
      }
  for (const int band : {1, 4, 11}) {
    lenticular::PrintPreview preview(23, 11, Mode::RGB, 4, 3);
    for (int y = 0; y < 11; y += band)
      preview.add(imaging::crop(print, {0, y, 23, std::min(11, y + band)}), y);
    EXPECT_TRUE(preview.image() == expected) << "band " << band;
  }
  lenticular::PrintPreview preview(23, 11, Mode::RGB, 4, 3);
  EXPECT_THROW(preview.add(imaging::crop(print, {0, 2, 23, 4}), 2), std::invalid_argument);
}
