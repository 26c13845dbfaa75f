// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window_geometry.h"

#include <algorithm>

#include "lenticular/numbers.h"

namespace app {

namespace {
constexpr int screen_margin = 200;   // room left for the desktop's panels
constexpr int vertical_offset = 60;  // the main window sits a little above the centre
constexpr int text_bottom_margin = 25;  // a text window moved below the menus keeps off the screen's edge
}  // namespace

using lenticular::floor_div;
using lenticular::truncate_to_int;

WindowGeometry main_window_geometry(int screen_width, int screen_height, int workflow_width, double aspect) {
  WindowGeometry g;
  // The smaller limit wins, so the window fits both ways. On a 1280 × 1024 screen with the default
  // 130 and 1.8, min(824, 638.9) truncates to 638.
  g.height = static_cast<int>(truncate_to_int(
      std::min<double>(screen_height - screen_margin, (screen_width - workflow_width) / aspect)));
  // Taking the width from the already truncated height keeps it within the screen: 638 gives 1148
  // + 130 = 1278 of 1280 pixels.
  g.width = static_cast<int>(truncate_to_int(g.height * aspect)) + workflow_width;
  g.x = static_cast<int>(floor_div(screen_width - g.width, 2));
  g.y = static_cast<int>(floor_div(screen_height - vertical_offset - g.height, 2));
  return g;
}

WindowGeometry text_window_geometry(int screen_width, int screen_height, int lines, int top) {
  WindowGeometry g;
  g.width = std::min(screen_width - 100, 990);
  g.height = std::min(screen_height - 100, lines * 19 + 50);
  g.x = static_cast<int>(truncate_to_int(screen_width / 2.0 - g.width / 2.0));
  g.y = static_cast<int>(truncate_to_int((screen_height - 50) / 2.0 - g.height / 2.0));
  if (g.y < top) {
    g.y = top;
    // The height shrinks only if the moved window would pass the bottom margin: on an 800-row
    // screen with top 100, 700 rows become 675, ending at row 775. The floor of 1 keeps the height
    // positive when top leaves no room.
    g.height = std::max(1, std::min(g.height, screen_height - text_bottom_margin - top));
  }
  return g;
}

Size background_size(int width, int height, double aspect) {
  // A canvas wider than the aspect is limited by its height: at 1.8, 1000 × 500 gives 900 × 500,
  // while 900 × 600 is limited by its width and also gives 900 × 500.
  if (height > 0 && static_cast<double>(width) / height > aspect)
    return {static_cast<int>(truncate_to_int(height * aspect)), height};
  return {width, static_cast<int>(truncate_to_int(width / aspect))};
}

}  // namespace app
