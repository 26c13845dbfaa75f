// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "imaging/errors.h"
#include "imaging/text/text.h"

using namespace imaging;

TEST(Text, ArialResolvesToAnInstalledFont) {
  const Font font("Arial", 40);
  const std::string family = font.family_name();
  EXPECT_TRUE(family == "Arial" || family == "Liberation Sans") << family;
  EXPECT_GT(font.ascender(), 30);
  EXPECT_LT(font.ascender(), 45);
  EXPECT_THROW(Font::from_file("/nonexistent/arial.ttf", 12), ImageError);
  EXPECT_THROW(Font("Arial", 0), ImageError);
}

TEST(Text, BoxesGrowWithSizeAndLength) {
  const Font small("Arial", 20), large("Arial", 60);
  const Box a = text_size(small, "40.1"), b = text_size(large, "40.1"), c = text_size(small, "40.12");
  EXPECT_LT(a.right, b.right);
  EXPECT_LT(a.bottom, b.bottom);
  EXPECT_LT(a.right, c.right);
  EXPECT_EQ(a.bottom, c.bottom);
  // Digits start below the ascender line and the box reaches the baseline.
  EXPECT_GT(a.top, 0);
  EXPECT_GE(a.bottom, small.ascender());
  EXPECT_LE(a.left, 0);
  EXPECT_EQ(text_size(small, ""), (Box{0, 0, 0, 0}));
  // A descender reaches below the baseline.
  EXPECT_GT(text_size(small, "gy").bottom, small.ascender());
}

// Every pixel the text changes lies inside its box, in every mode and colour.
TEST(Text, DrawnPixelsLieInsideTheBox) {
  const Font font("Arial", 33);
  struct Case {
    Mode mode;
    Colour colour;
  };
  for (const Case& c : {Case{Mode::L, black}, Case{Mode::RGB, Colour{200, 0, 0, 255}},
                        Case{Mode::RGBA, Colour{0, 0, 255, 255}}}) {
    SCOPED_TRACE(mode_name(c.mode));
    Image im(220, 80, c.mode, white);
    const std::string text = " 39.95 Wgj ";
    draw_text(im, 17, 11, text, font, c.colour);
    const Box box = text_size(font, text);
    int changed = 0, inside = 0, full = 0;
    for (int y = 0; y < im.height(); ++y)
      for (int x = 0; x < im.width(); ++x) {
        const bool differs = im.at(x, y, 0) != 255 || im.at(x, y, 1 % im.bands()) != 255 ||
                             im.at(x, y, 2 % im.bands()) != 255;
        if (!differs) continue;
        ++changed;
        inside += x >= 17 + box.left && x < 17 + box.right && y >= 11 + box.top && y < 11 + box.bottom;
        bool exact = true;
        for (int b = 0; b < std::min(im.bands(), 3); ++b) exact = exact && im.at(x, y, b) == c.colour[b];
        full += exact;
      }
    EXPECT_GT(changed, 200);
    EXPECT_EQ(inside, changed);
    EXPECT_GT(full, 50);  // solid strokes take the colour itself
  }
  // Text partly outside the image is clipped, not a fault.
  Image small(10, 10, Mode::L, white);
  draw_text(small, -15, -20, "Clipped text", font, black);
  draw_text(small, 5, 5, "Clipped text", font, black);
  SUCCEED();
}
