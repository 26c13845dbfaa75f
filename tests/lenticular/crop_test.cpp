// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "lenticular/imageedit/crop.h"
#include "lenticular/imageedit/rectangle.h"

using namespace lenticular;

TEST(Crop, CanvasRectangleToImageBox) {
  struct Case { RectD coords; ThumbnailScale scale; imaging::Box want; };
  const Case cases[] = {
      // One scale for square pixels; corners rounded ties to even.
      {{10.2, 20, 110.2, 80}, ThumbnailScale::uniform(2.5), {26, 50, 276, 200}},
      // Two scales: left/right by x, top/bottom by y.
      {{10, 10, 20, 20}, {2.0, 0.5}, {20, 5, 40, 10}},
      // 2.5 → 2 and 3.5 → 4 (ties to even); negative corners are kept for black borders.
      {{-1, 0.5, 1, 1.75}, ThumbnailScale::uniform(2.5), {-2, 1, 2, 4}},
  };
  for (const Case& c : cases) EXPECT_EQ(crop_box({c.coords, c.scale}), c.want);
  EXPECT_EQ(image_rect({{10.2, 20, 110.2, 80}, ThumbnailScale::uniform(2.5)}), (RectD{25.5, 50, 275.5, 200}));
  // The viewer of a 4000 × 3000 view in a 1544 × 800 room: one scale with PAR 1, two with PAR 2.
  EXPECT_EQ(viewer_scale(thumbnail_geometry(4000, 3000, 1544, 800), 1),
            ThumbnailScale::uniform((4000.0 / 1066 + 3000.0 / 800) / 2));
  EXPECT_EQ(viewer_scale(thumbnail_geometry(4000, 3000, 1544, 800, 2), 2), (ThumbnailScale{4000.0 / 1544, 3000.0 / 579}));
}

TEST(Crop, RefusesEmptyAndOutsideBoxes) {
  // A double click before any drag confirms a zero-size rectangle.
  EXPECT_THROW(crop_box({{30, 40, 30, 40}, ThumbnailScale::uniform(2)}), CropError);
  // 0.2 wide at scale 1 rounds to no width.
  EXPECT_THROW(crop_box({{10.1, 0, 10.3, 50}, {}}), CropError);
  EXPECT_NO_THROW(check_crop_box({-5, -5, 1, 1}, 10, 8));
  EXPECT_THROW(check_crop_box({10, 0, 20, 8}, 10, 8), CropError);
  EXPECT_THROW(check_crop_box({-5, -5, 0, 3}, 10, 8), CropError);
  try {
    check_crop_box({12, 0, 20, 8}, 10, 8);
    FAIL();
  } catch (const CropError& e) {
    EXPECT_STREQ(e.what(), "The crop rectangle (12, 0, 20, 8) lies outside the 10 × 8 views");
  }
}

TEST(Crop, CutsEveryViewWithBlackOutside) {
  imaging::Sequence views;
  views.emplace_back(4, 3, imaging::Mode::RGBA, imaging::white);
  views.emplace_back(4, 3, imaging::Mode::RGBA, imaging::white);
  const auto cropped = crop_sequence(views, {2, -1, 6, 2});
  ASSERT_EQ(cropped.size(), 2u);
  for (const auto& view : cropped) {
    ASSERT_EQ(view.width(), 4);
    ASSERT_EQ(view.height(), 3);
    EXPECT_EQ(view.at(0, 1, 3), 255);  // inside
    EXPECT_EQ(view.at(0, 0, 3), 0);    // above the view: zero in every band
    EXPECT_EQ(view.at(2, 1, 0), 0);    // right of the view
  }
}

TEST(RectangleSelector, PressLocations) {
  const RectD r{100, 100, 200, 160};
  struct Case { double x, y; RectLocation want; };
  const Case cases[] = {
      {150, 130, RectLocation::inside},
      {95, 130, RectLocation::left},     // 5 px left of the left edge
      {105, 130, RectLocation::left},    // inside but within 10 px of the edge
      {95, 95, RectLocation::left},      // near the top-left corner the vertical edge wins
      {150, 105, RectLocation::top},
      {150, 169, RectLocation::bottom},
      {195, 300, RectLocation::right},   // the edge test ignores the other coordinate
      {110, 130, RectLocation::none},    // exactly 10 px away: neither inside nor on the edge
      {300, 300, RectLocation::none},
  };
  for (const Case& c : cases) EXPECT_EQ(locate_event(c.x, c.y, r), c.want) << c.x << "," << c.y;
}

TEST(RectangleSelector, DragsAndAspect) {
  // Either drag direction gives (left, top, right, bottom).
  EXPECT_EQ(rect_from_corners(300, 200, 0, 0), rect_from_corners(0, 0, 300, 200));
  const RectD r{0, 0, 300, 200};
  EXPECT_EQ(aspect_text(r), "Aspect ratio: 1.5");
  EXPECT_EQ(aspect_text({0, 0, 200, 100}), "Aspect ratio: 2.0");
  EXPECT_EQ(aspect_text({0, 5, 300, 5}), std::nullopt);
  EXPECT_EQ(drag_rect(r, RectLocation::inside, 10, 10, 15, 7), (RectD{5, -3, 305, 197}));
  EXPECT_EQ(drag_rect(r, RectLocation::left, 0, 50, 40, 60), (RectD{40, 0, 300, 200}));
  EXPECT_EQ(drag_rect(r, RectLocation::bottom, 0, 200, 0, 250), (RectD{0, 0, 300, 250}));
  EXPECT_EQ(drag_rect(r, RectLocation::none, 0, 0, 50, 50), r);
}
