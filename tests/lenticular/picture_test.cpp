// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "lenticular/picture/picture.h"

using namespace lenticular;

// The views are 1200 x 800, so a = 1.5. Horizontal keeps the width and sets the height to width /
// (a × PAR): 100 / 1.5 = 66.67, or 133.33 with PAR 0.5. Vertical keeps the height, and frame
// shrinks whichever side is too long, so the result stays within the given size.
TEST(Picture, FittingTable) {
  struct Case { double w, h, par; const char* fitting; double want_w, want_h; };
  const Case cases[] = {
      {100, 100, 1, fit_horizontal, 100, 66.67},
      {100, 100, 1, fit_vertical, 150.0, 100},
      {100, 100, 1, fit_frame, 100, 66.67},   // p = 1 below a = 1.5
      {200, 100, 1, fit_frame, 150.0, 100},   // p = 2 above a = 1.5
      {150, 100, 1, fit_frame, 150, 100},     // equal aspect keeps its size
      {100, 100, 0.5, fit_horizontal, 100, 133.33},
      {100.123, 33.456, 1, "", 100.12, 33.46},  // unset fitting still rounds
  };
  for (const Case& c : cases) {
    Picture p;
    p.width = c.w;
    p.height = c.h;
    p.PAR = c.par == 1 ? PixelAspect{} : PixelAspect::decimal(c.par);
    p.fitting = c.fitting;
    fit_picture(p, 1200, 800);
    // The tolerance is only a few units in the last place, so the stored size itself must be
    // rounded to two decimals; 66.6667 would fail.
    EXPECT_DOUBLE_EQ(*p.width, c.want_w) << c.fitting << " " << c.w << "x" << c.h;
    EXPECT_DOUBLE_EQ(*p.height, c.want_h) << c.fitting << " " << c.w << "x" << c.h;
  }
}

TEST(Picture, SummaryText) {
  Picture p;
  p.width = 254;
  p.height = 12.3456;
  p.lpi = 40;
  p.fitting = fit_horizontal;
  EXPECT_EQ(make_pictdata_text(p, false),
            "Picture data:\nWidth (mm): 254.0\nHeight (mm): 12.3\nlpi: 40.0\nFitting: Horizontal\nPAR: 1\n"
            " -------------");
  // A pixel aspect ratio from a file's densities showed all its digits (2.50055865921).
  p.PAR = PixelAspect::decimal(2.50055865921);
  // The text rounds lpi to four decimals and PAR to three.
  p.lpi = 40.012345;
  EXPECT_NE(make_pictdata_text(p, false).find("\nlpi: 40.0123\nFitting: Horizontal\nPAR: 2.501\n"), std::string::npos);
  p.lpi = 40;
  p.PAR = PixelAspect::decimal(1.0);
  p.fitting = fit_frame;
  // Sizes are held in mm and converted only for the text: 12.3456 / 25.4 = 0.486, shown as 0.49. A
  // decimal PAR of 1 prints "1.0", the default one "1".
  EXPECT_EQ(make_pictdata_text(p, true),
            "Picture data:\nWidth (inch): 10.0\nHeight (inch): 0.49\nlpi: 40.0\nFitting: Frame\nPAR: 1.0\n"
            " -------------");
  // Unset fields keep their label and the space after it.
  Picture empty;
  EXPECT_EQ(make_pictdata_text(empty, false),
            "Picture data:\nWidth (mm): \nHeight (mm): \nlpi: \nFitting: \nPAR: 1\n -------------");
}
