// SPDX-License-Identifier: GPL-3.0-or-later
// The print's production layout, each against the construction that defines it: the
// horizontal print is the vertical print of the views turned a quarter counter-clockwise
// (picture turned) turned back clockwise; a bleed print is the print of the larger
// picture; the print inside a marks border is the print without marks; copies are the one
// canvas repeated at whole-cell offsets and calibrated once. Then where marks, slug, trim
// boxes and the lens grid fall, and the layout's refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "imaging/io/codec.h"
#include "imaging/io/row_sink.h"
#include "imaging/ops/ops.h"
#include "imaging/text/text.h"
#include "lenticular/interlace/calim_centered.h"
#include "lenticular/interlace/interlace.h"
#include "lenticular/interlace/interlace_print.h"
#include "lenticular/interlace/print_bands.h"
#include "lenticular/interlace/print_marks.h"
#include "lenticular/numbers.h"
#include "lenticular/setting_error.h"

namespace {

using imaging::Image;
using imaging::Mode;
using imaging::Sequence;
using lenticular::Direction;
using lenticular::InterlacePrintSettings;
using lenticular::LensOrientation;
using lenticular::TargetPosition;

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

Sequence turned(const Sequence& views, imaging::Turn turn) {
  Sequence out;
  for (const Image& view : views) out.push_back(imaging::turn_quarter(view, turn));
  return out;
}

/// Collects the rows a band path sends, as one image.
class ImageRows : public imaging::RowSink {
 public:
  ImageRows(int width, int height, Mode mode) : image(width, height, mode) {}
  void write(const Image& rows) override {
    imaging::paste(image, rows, 0, next);
    next += rows.height();
  }
  void finish() override { finished = true; }
  Image image;
  int next = 0;
  bool finished = false;
};

Image in_bands(const Sequence& views, const InterlacePrintSettings& settings, int band_rows,
               const lenticular::SlugLabels& labels = {}) {
  const lenticular::PrintPlan plan = lenticular::plan_print(settings, static_cast<int>(views.size()),
                                                            views.front().width(), views.front().height(),
                                                            lenticular::PrintPath::Banded);
  ImageRows sink(plan.figures.width, plan.figures.height, views.front().mode());
  lenticular::interlace_in_bands(views, settings, sink, imaging::no_progress(), band_rows, {}, labels);
  EXPECT_TRUE(sink.finished);
  EXPECT_EQ(sink.next, plan.figures.height);
  return std::move(sink.image);
}

bool whole_multiple(double x) { return std::abs(x - std::round(x)) < 1e-6; }

}  // namespace

TEST(PrintLayout, HorizontalPrintIsTheTurnedConstruction) {
  // Every direction and target position, views whose pixels are not square (their vertical
  // density is not hppi), odd and even canvas widths, grey, colour and alpha; copies and a
  // bleed turn with the print. In memory and band by band (bands of 1, 7 and any rows).
  struct Case {
    Mode mode;
    int nim, width, height;
    double hppi, lpi, pictw, picth;
    Direction direction;
    TargetPosition tpos;
    lenticular::PrintLayout layout;
  };
  const lenticular::PrintLayout horizontal{LensOrientation::Horizontal};
  lenticular::PrintLayout sheet = horizontal;
  sheet.copies_across = 2;
  sheet.copies_down = 3;
  sheet.gutter = 1.3;
  sheet.bleed = 0.7;
  const Case cases[] = {
      {Mode::RGB, 5, 23, 31, 300, 40, 11, 14.5, Direction::LR, TargetPosition::Ext, horizontal},
      {Mode::RGB, 5, 23, 31, 300, 40, 11, 14.5, Direction::RL, TargetPosition::Int, horizontal},
      {Mode::RGBA, 4, 18, 26, 720, 40.12, 9.5, 12, Direction::LR, TargetPosition::Ec, horizontal},
      {Mode::L, 3, 20, 17, 150, 40, 13, 9, Direction::RL, TargetPosition::Ext, horizontal},
      {Mode::RGB, 4, 16, 22, 300, 40, 8, 10, Direction::LR, TargetPosition::Ec, sheet},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(imaging::mode_name(c.mode) + " " + lenticular::direction_text(c.direction) + " " +
                 lenticular::target_position_text(c.tpos) + " copies " + std::to_string(c.layout.copies_across));
    const Sequence views = scene(c.nim, c.width, c.height, c.mode);
    const InterlacePrintSettings settings{c.hppi, c.lpi, c.pictw, c.picth, 2, c.direction, c.tpos,
                                          imaging::Filter::Bicubic, c.layout};
    // The construction: views turned counter-clockwise, the picture's sides exchanged, the
    // copies' directions too, the vertical print, turned clockwise.
    InterlacePrintSettings lens_frame = settings;
    lens_frame.pictw = c.picth;
    lens_frame.picth = c.pictw;
    lens_frame.layout.orientation = LensOrientation::Vertical;
    std::swap(lens_frame.layout.copies_across, lens_frame.layout.copies_down);
    const lenticular::InterlacedPrint reference =
        lenticular::interlace_print(turned(views, imaging::Turn::CounterClockwise), lens_frame);
    const Image expected = imaging::turn_quarter(reference.image, imaging::Turn::Clockwise);

    const lenticular::InterlacedPrint print = lenticular::interlace_print(views, settings);
    EXPECT_TRUE(print.image == expected);
    EXPECT_EQ(print.width, expected.width());
    EXPECT_EQ(print.resolution.x_dpi, reference.resolution.y_dpi);
    EXPECT_EQ(print.resolution.y_dpi, c.hppi);
    EXPECT_EQ(print.grid.orientation, LensOrientation::Horizontal);
    EXPECT_EQ(print.grid.cell, reference.grid.cell);
    for (const int band : {1, 7, 0}) EXPECT_TRUE(in_bands(views, settings, band) == expected) << "band " << band;
  }
}

TEST(PrintLayout, BleedPrintIsThePrintOfTheLargerPictureTrimmedToThePicture) {
  const Sequence views = scene(4, 24, 30, Mode::RGB);
  for (const LensOrientation orientation : {LensOrientation::Vertical, LensOrientation::Horizontal}) {
    InterlacePrintSettings bled{300, 40, 14, 16, 2};
    bled.layout.orientation = orientation;
    bled.layout.bleed = 1.5;
    InterlacePrintSettings larger = bled;
    larger.pictw += 3;
    larger.picth += 3;
    larger.layout.bleed = 0;
    const lenticular::InterlacedPrint with_bleed = lenticular::interlace_print(views, bled);
    const lenticular::InterlacedPrint without = lenticular::interlace_print(views, larger);
    EXPECT_TRUE(with_bleed.image == without.image);
    // The trim box is the picture's size (14 x 16 mm), centred on the views (which cover
    // the larger picture's whole lenses, here its trim box).
    ASSERT_EQ(with_bleed.copies.size(), 1u);
    const imaging::Box trim = with_bleed.copies.front().trim;
    const imaging::Box frame = without.copies.front().trim;
    const auto pixels = [](double mm, double dpi) { return mm / 25.4 * dpi; };
    EXPECT_NEAR(trim.right - trim.left, pixels(14, with_bleed.resolution.x_dpi), 1.0);
    EXPECT_NEAR(trim.bottom - trim.top, pixels(16, with_bleed.resolution.y_dpi), 1.0);
    EXPECT_NEAR(trim.left - frame.left, frame.right - trim.right, 1.0);
    EXPECT_NEAR(trim.top - frame.top, frame.bottom - trim.bottom, 1.0);
    EXPECT_GT(trim.left, frame.left);
    EXPECT_GT(trim.top, frame.top);
  }
}

TEST(PrintLayout, MarksSurroundThePrintUntouched) {
  // Two copies side by side that touch (no gutter, targets inside): their shared edge has
  // one mark. The print inside the border is the print without marks; the border is paper
  // except the marks (0.25 mm, 5 mm long, 3 mm outside the print, on the trim edges) and
  // the slug between the print and the marks below it.
  const Sequence views = scene(4, 30, 120, Mode::RGB);
  InterlacePrintSettings plain{600, 40, 20, 24, 0, Direction::LR, TargetPosition::Int};
  plain.layout.copies_across = 2;
  InterlacePrintSettings marked = plain;
  marked.layout.marks = true;
  const lenticular::InterlacedPrint unmarked = lenticular::interlace_print(views, plain);
  const lenticular::InterlacedPrint print =
      lenticular::interlace_print(views, marked, imaging::no_progress(), {"card.tif", "2025-03-14"});
  const int bx = print.border_x;
  const int by = print.border_y;
  EXPECT_EQ(bx, 236);  // 10 mm at 600 pixels/inch
  EXPECT_EQ(print.width, unmarked.width + 2 * bx);
  EXPECT_EQ(print.height, unmarked.height + 2 * by);
  EXPECT_TRUE(imaging::crop(print.image, {bx, by, bx + unmarked.width, by + unmarked.height}) == unmarked.image);
  EXPECT_TRUE(in_bands(views, marked, 5, {"card.tif", "2025-03-14"}) == print.image);

  const std::vector<imaging::Box> marks = lenticular::crop_marks(print);
  ASSERT_EQ(print.copies.size(), 2u);
  // Touching copies: three distinct vertical edges, two horizontal ones, two lines each.
  EXPECT_EQ(print.copies[0].trim.right, print.copies[1].trim.left);
  EXPECT_EQ(marks.size(), 10u);
  const imaging::Box trim = print.copies[0].trim;
  // Across at 600 pixels/inch: lines 6 wide, 71 from the print, 118 long; along at 127
  // pixels/inch: lines 1 high, 15 from the print, 25 long.
  EXPECT_EQ(by, 50);
  const auto ink = [&](int x, int y) { return print.image.at(x, y, 0) == 0; };
  const int x = trim.left - 3;
  for (int y = by - 15 - 25; y < by - 15; ++y) EXPECT_TRUE(ink(x, y) && ink(x + 5, y)) << y;
  EXPECT_FALSE(ink(x, by - 15));
  EXPECT_FALSE(ink(x, by - 15 - 25 - 1));
  EXPECT_FALSE(ink(x - 1, by - 16));
  EXPECT_FALSE(ink(x + 6, by - 16));
  EXPECT_TRUE(ink(x, print.height - by + 15));
  // Left of the print, on the trim's bottom edge; right of it likewise.
  const int right = print.width - bx;
  EXPECT_TRUE(ink(bx - 71 - 1, trim.bottom));
  EXPECT_TRUE(ink(bx - 71 - 118, trim.bottom));
  EXPECT_FALSE(ink(bx - 71, trim.bottom));
  EXPECT_FALSE(ink(bx - 72, trim.bottom + 1));
  EXPECT_TRUE(ink(right + 71, trim.bottom));
  EXPECT_FALSE(ink(right + 70, trim.bottom));

  // Ink in the border lies only in the marks and in the slug's rows below the print.
  const int slug_top = print.height - by;
  int slug_ink = 0;
  imaging::Box slug{print.width, print.height, 0, 0};  // the slug's ink
  for (int y = 0; y < print.height; ++y)
    for (int px = 0; px < print.width; ++px) {
      if (px >= bx && px < right && y >= by && y < slug_top) continue;
      const bool in_mark = std::any_of(marks.begin(), marks.end(), [&](const imaging::Box& m) {
        return px >= m.left && px < m.right && y >= m.top && y < m.bottom;
      });
      if (in_mark) continue;
      if (print.image.at(px, y, 0) != 255) {
        ASSERT_TRUE(y >= slug_top && y < slug_top + 15 && px >= bx) << px << ", " << y;
        ++slug_ink;
        slug = {std::min(slug.left, px), std::min(slug.top, y), std::max(slug.right, px + 1),
                std::max(slug.bottom, y + 1)};
      }
    }
  EXPECT_GT(slug_ink, 100);
  const std::string slug_text = lenticular::slug_text(print, {"card.tif", "2025-03-14"});
  EXPECT_EQ(slug_text, "card.tif  |  " + lenticular::format_decimal(lenticular::round_half_even(print.lpi, 4)) +
                           " lpi  |  600.0 x 127.0 pixels/inch  |  4 views  |  LR  |  vertical lenses  |  2025-03-14");
  // On paper (600 x 127 pixels/inch) the slug has the shape of its text drawn with square
  // pixels: the letters are not squeezed by the unequal densities (squeezed, the shapes
  // would differ 4.7 times; a line a few pixels high rounds its height by a pixel).
  const imaging::Box drawn = imaging::text_size(imaging::Font("Arial", 60), slug_text);
  const double printed_shape = ((slug.right - slug.left) / 600.0) / ((slug.bottom - slug.top) / 127.0);
  const double text_shape = static_cast<double>(drawn.right - drawn.left) / (drawn.bottom - drawn.top);
  EXPECT_NEAR(printed_shape / text_shape, 1.0, 0.3) << printed_shape << " " << text_shape;
}

TEST(PrintLayout, CopiesLieOnOneLensGrid) {
  // The sheet is the one copy's canvas repeated at whole-cell offsets (the gutter rounded
  // up to whole cells across the lenses, to whole pixels along them) on paper, calibrated
  // once; a 1 x 1 sheet is the single print whatever its gutter.
  const Sequence views = scene(5, 26, 20, Mode::RGB);
  InterlacePrintSettings single{300, 40.12, 12, 9, 1.5, Direction::RL, TargetPosition::Ext};
  single.layout.gutter = 2.2;
  InterlacePrintSettings sheet = single;
  sheet.layout.copies_across = 3;
  sheet.layout.copies_down = 2;
  const lenticular::InterlacedPrint one = lenticular::interlace_print(views, single);
  single.layout.gutter = 0;
  EXPECT_TRUE(one.image == lenticular::interlace_print(views, single).image);

  const lenticular::PrintPlan plan = lenticular::plan_print(sheet, 5, 26, 20);
  lenticular::Interlace copy(plan.engine, 5, Mode::RGB, plan.nsteps);
  copy.paste_targets(plan.nsteps, 1, 1);
  copy.interlace(lenticular::lens_views(views, sheet));  // taken right to left: stored order
  const int cs = plan.geometry.cs;
  const int gap_across = 4 * cs;  // 2.2 mm at 40.12 lpi: 3.47 cells
  const int gap_along = 5;        // 2.2 mm at 56.44 pixels/inch: 4.89 pixels
  EXPECT_EQ(plan.sheet.gap_across, gap_across);
  EXPECT_EQ(plan.sheet.gap_along, gap_along);
  const int w = copy.im.width();
  const int h = copy.im.height();
  Image canvas(3 * w + 2 * gap_across, 2 * h + gap_along, Mode::RGB, imaging::white);
  for (int a = 0; a < 3; ++a)
    for (int b = 0; b < 2; ++b) imaging::paste(canvas, copy.im, a * (w + gap_across), b * (h + gap_along));
  const lenticular::InterlacedPrint print = lenticular::interlace_print(views, sheet);
  EXPECT_TRUE(print.image == lenticular::calim_centered(canvas, 40.12 * cs, 300).image);

  // Every copy's cell origin is a whole number of realised cells from the sheet's; the
  // trim boxes come row by row, left to right, all of one size give or take a pixel.
  ASSERT_EQ(print.copies.size(), 6u);
  EXPECT_EQ(print.grid.cell, print.cs);
  for (std::size_t i = 0; i < 6; ++i) {
    const lenticular::PrintCopy& c = print.copies[i];
    EXPECT_TRUE(whole_multiple((c.origin - print.grid.origin) / print.grid.cell)) << i;
    EXPECT_NEAR(c.trim.right - c.trim.left, one.copies[0].trim.right - one.copies[0].trim.left, 1) << i;
    EXPECT_EQ(c.trim.bottom - c.trim.top, one.copies[0].trim.bottom - one.copies[0].trim.top) << i;
    if (i % 3 != 0) {
      EXPECT_GT(c.trim.left, print.copies[i - 1].trim.right) << i;
    }
    if (i >= 3) {
      EXPECT_EQ(c.trim.top, print.copies[i - 3].trim.top + h + gap_along) << i;
    }
  }
}

TEST(PrintLayout, LensGridOfTheWorkedExampleAndItsText) {
  // 12 views for 100 x 80 mm at 720 ppi and 40 lpi: a canvas of 4200 columns calibrated by
  // 0.75 from its centre (2100 → 1575); the cell boundary nearest the centre is the 88th
  // (87.5 cells from the left edge, ties to even), 12 canvas pixels right of it.
  const lenticular::PrintFigures f = lenticular::plan_print({720, 40, 100, 80, 5}, 12, 900, 720).figures;
  EXPECT_EQ(lenticular::lens_grid_text(f.grid),
            "cell=18.0 origin=1584.0 views=12 lpi=40.0 direction=LR orientation=vertical");
  ASSERT_EQ(f.copies.size(), 1u);
  EXPECT_EQ(f.copies[0].origin, 1584.0);
  // Targets outside: the views start 9 cells (216 canvas pixels) in, 162 print pixels,
  // below a margin of 45 rows (5 mm at 228.6 pixels/inch).
  EXPECT_EQ(f.copies[0].trim, (imaging::Box{162, 45, 162 + 157 * 18, 45 + 720}));
  EXPECT_EQ(lenticular::parse_lens_grid(lenticular::lens_grid_text(f.grid)), f.grid);

  lenticular::LensGrid odd{17.99722222222222, -3.5, 24, 59.98765, Direction::RL, LensOrientation::Horizontal};
  EXPECT_EQ(lenticular::parse_lens_grid(lenticular::lens_grid_text(odd)), odd);
  EXPECT_EQ(lenticular::parse_lens_grid("origin=2.0 cell=1.5 views=3 lpi=40.0 orientation=horizontal direction=RL"),
            (lenticular::LensGrid{1.5, 2.0, 3, 40.0, Direction::RL, LensOrientation::Horizontal}));
  for (const char* bad : {"", "cell=18.0 origin=1.0 views=12 lpi=40.0 direction=LR",
                          "cell=0.0 origin=1.0 views=12 lpi=40.0 direction=LR orientation=vertical",
                          "cell=x origin=1.0 views=12 lpi=40.0 direction=LR orientation=vertical",
                          "cell=1.0 origin=1.0 views=12 lpi=40.0 direction=up orientation=vertical"})
    EXPECT_EQ(lenticular::parse_lens_grid(bad), std::nullopt) << bad;
}

TEST(PrintLayout, LayoutsThatCannotBeMadeAreRefusedNamingTheSetting) {
  const auto refusal = [](InterlacePrintSettings s) {
    try {
      lenticular::plan_print(s, 4, 30, 40);
    } catch (const lenticular::SettingError& e) {
      return e.named([](const std::string& key) { return "<" + key + ">"; });
    }
    return std::string("accepted");
  };
  const InterlacePrintSettings ok{300, 40, 15, 10, 2};
  EXPECT_EQ(refusal(ok), "accepted");
  InterlacePrintSettings s = ok;
  s.layout.bleed = -1;
  EXPECT_EQ(refusal(s), "<bleed> must be zero or positive, not -1.0");
  s = ok;
  s.layout.copies_down = 0;
  EXPECT_EQ(refusal(s), "<copies> must be 1 to 1000 each way, not 0");
  s = ok;
  s.layout.gutter = std::nan("");
  EXPECT_EQ(refusal(s), "<gutter> must be zero or positive, not nan");
  // Under horizontal lenses the picture's height lies across the lenses: too low a picture
  // is named as its height.
  s = ok;
  s.picth = 0.3;
  s.layout.orientation = LensOrientation::Horizontal;
  EXPECT_EQ(refusal(s).substr(0, 15), "<picth> 0.3 mm ");
}
