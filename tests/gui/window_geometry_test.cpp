// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window_geometry.h"

#include <gtest/gtest.h>

#include "app/background_canvas.h"
#include "gui/support/session.h"

using app::WindowGeometry;

namespace {

// Pins the arithmetic of the window sizes with fixed screens, then checks that a real session's
// main window agrees with it. A WindowGeometry lists width, height, x and y in that order.
TEST(WindowGeometry, MainWindowFollowsTheScreen) {
  struct Case {
    int screen_width, screen_height;
    WindowGeometry expected;
  };
  // The first row: 1080 - 200 = 880 high, 880 * 1.8 + 130 = 1714 wide, and (1920 - 1714) / 2 = 103
  // from the left.
  const Case cases[] = {
      {1920, 1080, {1714, 880, 103, 70}},
      {1440, 900, {1390, 700, 25, 70}},
      {2560, 1440, {2362, 1240, 99, 70}},
      // A narrow screen is limited by its width: int((1024 − 130) / 1.8) = 496.
      {1024, 1024, {1022, 496, 1, 234}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(app::main_window_geometry(c.screen_width, c.screen_height), c.expected)
        << c.screen_width << " x " << c.screen_height;
}

// The heights fit 19 pixels a line plus 50, so 30 lines give 620, up to the screen height less
// 100. The width is 990 or the screen width less 100, whichever is smaller.
TEST(WindowGeometry, TextWindowFollowsItsLineCountAndTheScreen) {
  EXPECT_EQ(app::text_window_geometry(1920, 1080, 30), (WindowGeometry{990, 620, 465, 205}));
  EXPECT_EQ(app::text_window_geometry(1280, 800, 50), (WindowGeometry{990, 700, 145, 25}));
  EXPECT_EQ(app::text_window_geometry(800, 600, 1), (WindowGeometry{700, 69, 50, 240}));
  // Below the main window's menu bar: the tall window moves down and shrinks, the short
  // one, already below it, stays.
  EXPECT_EQ(app::text_window_geometry(1280, 800, 50, 95), (WindowGeometry{990, 680, 145, 95}));
  EXPECT_EQ(app::text_window_geometry(1920, 1080, 30, 95), (WindowGeometry{990, 620, 465, 205}));
}

TEST(WindowGeometry, BackgroundKeepsItsAspect) {
  EXPECT_EQ(app::background_size(1584, 880), (app::Size{1584, 880}));
  EXPECT_EQ(app::background_size(2000, 880), (app::Size{1584, 880}));
  // The width is the limit here: 1000 / 1.8 = 555.6, cut to 555.
  EXPECT_EQ(app::background_size(1000, 880), (app::Size{1000, 555}));
}

TEST(WindowGeometry, MainWindowOnAFullHdScreenHasAFixed1584PixelWorkArea) {
  testing_support::TempSession s;
  app::Data& data = s.data();
  EXPECT_EQ(data.root->centralWidget()->size(), QSize(1714, 880));
  // The window's 1714 pixels less the 130 of the workflow column.
  EXPECT_EQ(data.bc->width(), 1584);
  EXPECT_EQ(data.workflow_frame->width(), 130);
  EXPECT_EQ(data.root->pos(), QPoint(103, 70));
  EXPECT_EQ(data.root->minimumSize(), data.root->maximumSize()) << "not resizable outside Windows";
  EXPECT_EQ(data.root->windowTitle(), "Korvane 10");
}

}  // namespace
