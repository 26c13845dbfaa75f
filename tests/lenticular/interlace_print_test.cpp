// SPDX-License-Identifier: GPL-3.0-or-later
// The interlace tool's computation: lens reduction, vertical density, direction, target
// steps, the print's figures, its errors and its independence of the thread count.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "imaging/errors.h"
#include "imaging/parallel.h"
#include "lenticular/interlace/interlace_print.h"
#include "lenticular/numbers.h"

namespace {

using imaging::Image;
using imaging::Mode;
using imaging::Sequence;
using lenticular::InterlacePrintSettings;

Sequence flat_views(int nim, int width, int height, Mode mode = Mode::L) {
  Sequence views;
  for (int j = 0; j < nim; ++j) views.emplace_back(width, height, mode, imaging::Colour{std::uint8_t(10 + j), 7, 9, 255});
  return views;
}

/// Views of a textured scene that moves one pixel per view.
Sequence textured_views(int nim, int width, int height) {
  // Pixel x of view j equals pixel x + 1 of view j − 1. The samples wrap at 256, which gives sharp
  // jumps that make small resampling differences visible.
  Sequence views;
  for (int j = 0; j < nim; ++j) {
    Image view(width, height, Mode::RGB);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        for (int b = 0; b < 3; ++b) view.at(x, y, b) = static_cast<std::uint8_t>(((x + j) * 37 + y * 11 + b * 50) % 256);
    views.push_back(std::move(view));
  }
  return views;
}

/// A thread-count setting restored when the test ends.
struct Threads {
  // The old count is saved in the initialiser, before the body changes it; read afterwards, it
  // would be the new count and nothing would be restored.
  explicit Threads(int n) : saved(imaging::thread_count()) { imaging::set_thread_count(n); }
  // Runs also when a failed ASSERT returns early or an exception unwinds, so later tests keep
  // their thread count.
  ~Threads() { imaging::set_thread_count(saved); }
  int saved;
};

// Density, lens pitch, picture width and height, margin. No vertical density is given: it follows
// from the rows of the views and the picture height.
const InterlacePrintSettings worked{720, 40, 100, 80, 5};

TEST(InterlacePrint, TwelveViewsOf900x720ForAPicture100By80) {
  const Sequence views = flat_views(12, 900, 720);
  const Sequence lens = lenticular::lens_views(views, worked);
  ASSERT_EQ(lens.size(), 12u);
  // The width is reduced to one column per lens, 100 mm × 40 / 25.4 = 157.48, so 157. The rows are
  // kept, and 720 rows over 80 mm make 228.6 per inch.
  EXPECT_EQ(lens[0].width(), 157);
  EXPECT_EQ(lens[0].height(), 720);
  EXPECT_EQ(lenticular::format_decimal(lenticular::print_vppi(720, 80)), "228.6");

  const lenticular::InterlacedPrint print = lenticular::interlace_print(views, worked);
  EXPECT_EQ(print.nsteps, 9);
  EXPECT_EQ(print.cpw, 2);
  EXPECT_EQ(print.cell_pixels, 24);
  EXPECT_EQ(print.frame_ncells, 157);
  EXPECT_EQ(print.canvas_width, 4200);
  // The margin uses the derived vertical density: 5 mm × 228.6 / 25.4 = 45 rows above and below.
  EXPECT_EQ(print.canvas_height, 720 + 2 * 45);
  EXPECT_EQ(print.image.width(), 3150);
  EXPECT_EQ(print.image.height(), 810);
  EXPECT_EQ(lenticular::format_decimal(print.cs), "18.0");
  EXPECT_EQ(lenticular::format_decimal(print.lpi), "40.0");
  EXPECT_EQ(print.resolution.x_dpi, 720);
  EXPECT_EQ(lenticular::format_decimal(print.resolution.y_dpi), "228.6");
  EXPECT_EQ(print.vppi, print.resolution.y_dpi);
}

TEST(InterlacePrint, TargetStepsAreAtLeastSevenAndOdd) {
  struct Row { double hppi, lpi; int nsteps; };
  // The counts follow half the pixels per lens, brought to an odd number and held at 7 or more:
  // 720 / 40 = 18 gives 9, 800 / 40 = 20 gives 10 and so 11, 240 / 40 = 6 gives 3 and so 7.
  const Row rows[] = {{720, 40, 9}, {600, 40, 7}, {1200, 40, 15}, {712, 40, 9}, {800, 40, 11}, {240, 40, 7}, {100, 40, 7}};
  for (const Row& row : rows) EXPECT_EQ(lenticular::target_nsteps(row.hppi, row.lpi), row.nsteps) << row.hppi;
}

TEST(InterlacePrint, LeftToRightPutsTheLastStoredViewLeftmost) {
  // 4 views at 160 ppi and 40 lpi: cpw 1, cells of 4; the frame starts after a target of
  // 7 cells (28 pixels). Calibration by exactly 1 keeps the pixels.
  const Sequence views = flat_views(4, 20, 30);
  // The picture size is worked back from the views: 20 columns are exactly 20 lenses and 30 rows
  // are exactly 30 at 160 per inch, so the samples reach the print unblended.
  InterlacePrintSettings settings{160, 40, 20 * 25.4 / 40, 30 * 25.4 / 160, 2};
  for (const auto direction : {lenticular::Direction::LR, lenticular::Direction::RL}) {
    settings.direction = direction;
    const lenticular::InterlacedPrint print = lenticular::interlace_print(views, settings);
    // Columns 28 to 31 are the first picture cell only if calibration left the width alone, so
    // this is settled before they are read.
    ASSERT_EQ(print.image.width(), print.canvas_width);
    const int y = print.image.height() / 2;
    std::vector<int> first_cell;
    for (int x = 28; x < 32; ++x) first_cell.push_back(print.image.at(x, y));
    EXPECT_EQ(first_cell, direction == lenticular::Direction::LR ? (std::vector<int>{13, 12, 11, 10})
                                                                 : (std::vector<int>{10, 11, 12, 13}));
  }
}

TEST(InterlacePrint, SameResultForOneAndTwoThreads) {
  const Sequence views = textured_views(6, 301, 97);
  // 40.12 lpi gives no whole number of pixels per lens, so calibration has to resample and the
  // comparison covers that step as well as the interlacing.
  const InterlacePrintSettings settings{720, 40.12, 37, 12, 3, lenticular::Direction::LR};
  Image one, two;
  {
    // Each block restores the earlier count before the next one sets its own.
    Threads threads(1);
    one = lenticular::interlace_print(views, settings).image;
  }
  {
    Threads threads(2);
    two = lenticular::interlace_print(views, settings).image;
  }
  EXPECT_TRUE(one == two);
}

TEST(InterlacePrint, ViewsReadOneByOneGiveTheSamePrint) {
  const Sequence views = textured_views(5, 120, 40);
  const InterlacePrintSettings settings{300, 40, 30, 10, 2};
  std::vector<int> reads(5, 0);
  const Sequence lens = lenticular::lens_views(5, [&](int i) {
    // Each view has its own counter, so readers running at the same time write to different
    // elements.
    ++reads[static_cast<std::size_t>(i)];
    // Hands out a copy because the same views are needed again below for the print made in one
    // call.
    return views[static_cast<std::size_t>(i)].copy();
  }, settings);
  EXPECT_EQ(reads, std::vector<int>(5, 1));
  EXPECT_TRUE(lenticular::interlace_lens_views(imaging::copy_sequence(lens), settings).image == lenticular::interlace_print(views, settings).image);
}

/// Keeps every fraction reported; ItemProgress makes one call at a time.
struct Fractions : imaging::Progress {
  std::vector<double> seen;
  void fraction(double done) override { seen.push_back(done); }
};

TEST(InterlacePrint, ViewsReadInParallelStepTheProgressOnceEachAndFailAtTheFirstDamagedView) {
  const InterlacePrintSettings settings{300, 40, 20, 10, 2};
  for (int threads : {1, 2}) {
    Threads pool(threads);
    Fractions progress;
    lenticular::lens_views(
        6, [](int) { return Image(16, 8, Mode::L); }, settings, progress);
    // Sorted because the order in which the fractions arrive is not what is tested, only that six
    // views give six steps ending at 1.
    std::sort(progress.seen.begin(), progress.seen.end());
    EXPECT_EQ(progress.seen, (std::vector<double>{1 / 6.0, 2 / 6.0, 3 / 6.0, 4 / 6.0, 5 / 6.0, 1.0}));

    // View 3 is damaged and slow to say so; view 5 fails at once. The message is view 3's,
    // as reading in order would give.
    const auto reader = [](int i) -> Image {
      // The index counts from 0, the file name in the message from 1: index 2 is view003.
      if (i == 2) {
        // With two threads the delay lets view 5 fail first, so passing on whichever error comes
        // first would give the wrong message.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        throw imaging::ImageIoError("Cannot read view003.png: truncated");
      }
      if (i == 4) throw imaging::ImageIoError("Cannot read view005.png: truncated");
      return Image(16, 8, Mode::L);
    };
    try {
      lenticular::lens_views(6, reader, settings);
      // Reached only if nothing was thrown; without it a reader whose errors were swallowed would
      // pass.
      ADD_FAILURE() << "a damaged view was accepted";
    } catch (const imaging::ImageIoError& e) {
      EXPECT_STREQ(e.what(), "Cannot read view003.png: truncated") << threads << " threads";
    }
  }
}

TEST(InterlacePrint, RefusesJobsThatCannotMakeAPrint) {
  // Returns the text of any standard exception, so bad views and bad settings can be checked alike
  // although their exception types may differ.
  auto message = [](const Sequence& views, const InterlacePrintSettings& settings) {
    try {
      lenticular::interlace_print(views, settings);
    } catch (const std::exception& e) {
      return std::string(e.what());
    }
    return std::string("accepted");
  };
  const InterlacePrintSettings ok{300, 40, 20, 10, 2};
  EXPECT_EQ(message(flat_views(2, 10, 10), ok), "accepted");
  EXPECT_EQ(message(flat_views(1, 10, 10), ok), "A print needs at least two views, not 1");
  EXPECT_EQ(message({}, ok), "A print needs at least two views, not 0");
  Sequence mixed = flat_views(2, 10, 10);
  mixed.emplace_back(10, 11, Mode::L);
  // Views are numbered from 1 in the message, and the one at fault is compared with the first.
  EXPECT_EQ(message(mixed, ok), "View 3 is 10 x 11 L but view 1 is 10 x 10 L: all views must have one size and mode");
  mixed = flat_views(2, 10, 10);
  mixed.push_back(flat_views(1, 10, 10, Mode::RGB)[0].copy());
  EXPECT_EQ(message(mixed, ok), "View 3 is 10 x 10 RGB but view 1 is 10 x 10 L: all views must have one size and mode");
  InterlacePrintSettings bad = ok;
  bad.hppi = -1;
  EXPECT_EQ(message(flat_views(2, 10, 10), bad), "hppi (horizontal printing density) must be positive, not -1.0");
  // Starts again from the accepted settings; otherwise the negative density of the previous case
  // would remain and could be refused first.
  bad = ok;
  bad.picth = 0;
  EXPECT_EQ(message(flat_views(2, 10, 10), bad), "picth (picture height) must be positive, not 0.0");
  bad = ok;
  bad.hppi = 1e7;
  EXPECT_NE(message(flat_views(2, 10, 10), bad).find("the largest accepted is 1000000 pixels a side"), std::string::npos);

  // A reader's failure reaches the caller with its own message.
  EXPECT_THROW(lenticular::lens_views(3, [](int i) -> Image {
    // The reader fails for the middle view alone, so the error has to get through although its
    // neighbours read well.
    if (i == 1) throw imaging::ImageIoError("Cannot read view002.png: not a PNG file");
    return Image(8, 8, Mode::L);
  }, ok), imaging::ImageIoError);
}

}  // namespace
