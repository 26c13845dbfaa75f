// SPDX-License-Identifier: GPL-3.0-or-later
#include "lenticular/display/thumbnails.h"

#include <gtest/gtest.h>

using namespace lenticular;

// The image's aspect, width / height × PAR, is compared with the room's. For 4000 × 3000 in 1544 ×
// 800, height is fitted and the width 800 × 1.333 = 1066.7 is cut to 1066. With PAR 2 the width is
// fitted and the height is 1544 / 2.667 = 579. A room of no size still gives one pixel.
TEST(Thumbnails, FitsTheRoomWithTruePixelAspect) {
  struct Case {
    int w, h;
    double room_w, room_h, PAR;
    int tw, th;
  };
  for (const Case& c : {Case{4000, 3000, 1544, 800, 1, 1066, 800},  // aspect 1.333 < 1.93: height fitted
                        Case{4000, 3000, 1544, 579, 2, 1544, 579},
                        Case{4000, 3000, 1544, 800, 2, 1544, 579},  // aspect 2.667 ≥ 1.93: width fitted
                        Case{1930, 1000, 1544, 800, 1, 1544, 800},  // equal aspects: width fitted
                        Case{57000, 10, 1544, 800, 1, 1544, 1},     // never below one pixel
                        Case{100, 100, -5, 0, 1, 1, 1}}) {
    const ThumbnailGeometry g = thumbnail_geometry(c.w, c.h, c.room_w, c.room_h, c.PAR);
    EXPECT_EQ(g.width, c.tw) << c.w << "x" << c.h << " PAR " << c.PAR;
    EXPECT_EQ(g.height, c.th) << c.w << "x" << c.h << " PAR " << c.PAR;
  }
  const ThumbnailGeometry par1 = thumbnail_geometry(4000, 3000, 1544, 800);
  // The overall scale is the mean of the two axes, about 3.752 and 3.75, which differ slightly
  // because the sizes are whole pixels.
  EXPECT_DOUBLE_EQ(par1.scale, (4000.0 / 1066 + 3000.0 / 800) / 2);
  const ThumbnailGeometry par2 = thumbnail_geometry(4000, 3000, 1544, 800, 2);
  // A PAR of 2 makes the axes differ by design, about 2.59 across and 5.18 down, so callers
  // mapping positions need the separate scales.
  EXPECT_DOUBLE_EQ(par2.scale_x, 4000.0 / 1544);
  EXPECT_DOUBLE_EQ(par2.scale_y, 3000.0 / 579);
}

TEST(Thumbnails, RoomAndPrintWidth) {
  EXPECT_EQ(viewer_room(1584, 880), (ViewerRoom{1564, 800}));
  EXPECT_EQ(viewer_room(1584, 880, 100, 40), (ViewerRoom{1464, 760}));
  // The width is brought to the vertical density: 1000 × 300 / 600 = 500. Without a horizontal
  // density it stays as it is.
  EXPECT_EQ(print_display_width(1000, 600.0, 300.0), 500);
  EXPECT_EQ(print_display_width(1001, 600.0, 300.0), 500);
  EXPECT_EQ(print_display_width(1000, std::nullopt, 300.0), 1000);
  EXPECT_EQ(time_estimate_seconds(0.5, 24), 8);  // 8.4
}

TEST(Thumbnails, EveryImageGetsTheFirstImagesSize) {
  imaging::Sequence views;
  views.emplace_back(400, 300, imaging::Mode::RGB, imaging::Colour{10, 20, 30, 255});
  // Fitted by itself this narrower view would be taller than wide; it must still come out at the
  // first view's 100 × 75.
  views.emplace_back(200, 300, imaging::Mode::RGB, imaging::Colour{10, 20, 30, 255});
  const Thumbnails thumbnails = get_thumbnails_window(views, 100, 100);
  ASSERT_EQ(thumbnails.images.size(), 2u);
  for (const imaging::Image& image : thumbnails.images) {
    EXPECT_EQ(image.width(), 100);
    EXPECT_EQ(image.height(), 75);
    EXPECT_EQ(image.at(50, 40, 2), 30);  // a flat image stays flat
  }
  EXPECT_TRUE(get_thumbnails_window({}, 100, 100).images.empty());
  // The estimate depends on the machine, so no more than its sign can be checked.
  EXPECT_GE(time_estimate(views), 0);
}

TEST(Thumbnails, PrintIsShownAtEqualDensities) {
  const imaging::Image print(1200, 400, imaging::Mode::L, imaging::Colour{200, 0, 0, 0});
  // 600 × 300 ppi: shown 600 × 400, which fits a 300 × 300 room as 300 × 200.
  const Thumbnails shown = print_thumbnails(print, 600.0, 300.0, 300, 300);
  ASSERT_EQ(shown.images.size(), 1u);
  EXPECT_EQ(shown.images[0].width(), 300);
  EXPECT_EQ(shown.images[0].height(), 200);
  // The scale refers to the corrected 600 × 400 picture, 600 / 300 = 2, not to the 1200 stored
  // columns.
  EXPECT_DOUBLE_EQ(shown.geometry.scale, 2.0);
  EXPECT_EQ(print_thumbnails(print, std::nullopt, 300.0, 300, 300).images[0].height(), 100);
}
