// SPDX-License-Identifier: GPL-3.0-or-later
#include "lenticular/imageedit/crop.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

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
    EXPECT_STREQ(e.what(), "The crop rectangle (8 × 8 pixels at 12, 0) lies outside the 10 × 8 views");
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

TEST(RectangleSelector, EventsTable) {
  // p: press, d: drag with the left button, r: release. Each script starts on a fresh
  // selector; what follows the first release is editing.
  struct Event {
    char kind;
    double x = 0, y = 0;
  };
  using Events = std::vector<Event>;
  using Mode = RectangleSelector::Mode;
  const Events box{{'p', 100, 100}, {'d', 200, 160}, {'r'}};  // (100, 100, 200, 160)
  auto then = [&box](Events more) {
    Events all = box;
    all.insert(all.end(), more.begin(), more.end());
    return all;
  };
  struct Case {
    const char* what;
    Events events;
    std::optional<RectD> coords;
    RectLocation location;
    std::string aspect;
    Mode mode;
  };
  const Case cases[] = {
      {"nothing yet", {}, std::nullopt, RectLocation::none, "", Mode::drawing},
      {"a release without a press keeps drawing",
       {{'r'}},
       std::nullopt,
       RectLocation::none,
       "",
       Mode::drawing},
      {"a press draws a zero-size rectangle",
       {{'p', 30, 40}},
       RectD{30, 40, 30, 40},
       RectLocation::none,
       "",
       Mode::drawing},
      {"drawn down to the right",
       {{'p', 0, 0}, {'d', 300, 200}, {'r'}},
       RectD{0, 0, 300, 200},
       RectLocation::none,
       "Aspect ratio: 1.5",
       Mode::editing},
      {"drawn up to the left: the same order",
       {{'p', 300, 200}, {'d', 120, 50}, {'d', 0, 0}, {'r'}},
       RectD{0, 0, 300, 200},
       RectLocation::none,
       "Aspect ratio: 1.5",
       Mode::editing},
      {"aspect rounded ties to even (9 / 8 = 1.125)",
       {{'p', 0, 0}, {'d', 9, 8}},
       RectD{0, 0, 9, 8},
       RectLocation::none,
       "Aspect ratio: 1.12",
       Mode::drawing},
      {"zero height keeps the last aspect",
       {{'p', 0, 0}, {'d', 200, 100}, {'d', 300, 0}},
       RectD{0, 0, 300, 0},
       RectLocation::none,
       "Aspect ratio: 2.0",
       Mode::drawing},
      {"5 px left of the left edge grabs it", then({{'p', 95, 130}, {'d', 80, 150}}),
       RectD{80, 100, 200, 160}, RectLocation::left, "Aspect ratio: 2.0", Mode::editing},
      {"inside but within 10 px of the left edge grabs the edge", then({{'p', 105, 130}, {'d', 120, 130}}),
       RectD{120, 100, 200, 160}, RectLocation::left, "Aspect ratio: 1.33", Mode::editing},
      {"5 px from the top-left corner grabs the left edge", then({{'p', 95, 95}, {'d', 90, 50}}),
       RectD{90, 100, 200, 160}, RectLocation::left, "Aspect ratio: 1.83", Mode::editing},
      {"near the bottom-right corner the right edge wins", then({{'p', 205, 165}, {'d', 260, 200}}),
       RectD{100, 100, 260, 160}, RectLocation::right, "Aspect ratio: 2.67", Mode::editing},
      {"top edge", then({{'p', 150, 95}, {'d', 150, 40}}), RectD{100, 40, 200, 160}, RectLocation::top,
       "Aspect ratio: 0.83", Mode::editing},
      {"bottom edge, far along its line", then({{'p', 400, 168}, {'d', 420, 210}}), RectD{100, 100, 200, 210},
       RectLocation::bottom, "Aspect ratio: 0.91", Mode::editing},
      {"right edge dragged past the left edge", then({{'p', 200, 130}, {'d', 60, 130}}),
       RectD{60, 100, 100, 160}, RectLocation::right, "Aspect ratio: 0.67", Mode::editing},
      {"inside moves by the pointer since the previous event",
       then({{'p', 150, 130}, {'d', 160, 140}, {'d', 170, 135}, {'r'}}), RectD{120, 105, 220, 165},
       RectLocation::inside, "Aspect ratio: 1.67", Mode::editing},
      {"exactly 10 px inside grabs nothing", then({{'p', 110, 130}, {'d', 0, 0}}), RectD{100, 100, 200, 160},
       RectLocation::none, "Aspect ratio: 1.67", Mode::editing},
      {"no new rectangle once editing", then({{'p', 400, 400}, {'d', 500, 500}, {'r'}}),
       RectD{100, 100, 200, 160}, RectLocation::none, "Aspect ratio: 1.67", Mode::editing},
  };
  for (const Case& c : cases) {
    RectangleSelector selector;
    for (const Event& e : c.events) {
      if (e.kind == 'p') selector.press(e.x, e.y);
      if (e.kind == 'd') selector.drag(e.x, e.y);
      if (e.kind == 'r') selector.release();
    }
    EXPECT_EQ(selector.coords(), c.coords) << c.what;
    EXPECT_EQ(selector.location(), c.location) << c.what;
    EXPECT_EQ(selector.aspect_label(), c.aspect) << c.what;
    EXPECT_EQ(selector.mode(), c.mode) << c.what;
  }
}

TEST(RectangleSelector, RefusedConfirmation) {
  // A double click draws a zero-size rectangle and confirms it: once refused, drawing
  // starts again. A rectangle with an area stays to be edited.
  RectangleSelector selector;
  selector.press(30, 40);
  selector.release();
  ASSERT_EQ(selector.mode(), RectangleSelector::Mode::editing);
  selector.refused();
  EXPECT_EQ(selector.mode(), RectangleSelector::Mode::drawing);
  EXPECT_EQ(selector.coords(), std::nullopt);
  selector.press(10, 10);
  selector.drag(40, 30);
  selector.release();
  selector.refused();
  EXPECT_EQ(selector.coords(), (RectD{10, 10, 40, 30}));
  EXPECT_EQ(selector.mode(), RectangleSelector::Mode::editing);
}
