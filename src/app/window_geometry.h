// SPDX-License-Identifier: GPL-3.0-or-later
// Sizes and positions of the program's windows, computed from the screen size. Pure
// functions in pixels; "int" in the rules truncates toward zero, "//" rounds down.
#pragma once

namespace app {

struct WindowGeometry {
  int width = 0;
  int height = 0;
  int x = 0;
  int y = 0;
  bool operator==(const WindowGeometry&) const = default;
};

/// The main window: height = int(min(screen height − 200, (screen width − workflow
/// width) / aspect)), width = int(height × aspect) + workflow width, centred horizontally
/// and placed at (screen height − 60 − height) // 2. A 1920 × 1080 screen gives 1714 × 880
/// at (103, 70).
WindowGeometry main_window_geometry(int screen_width, int screen_height, int workflow_width = 130,
                                    double aspect = 1.8);

/// A text window of `lines` lines: 990 × (lines × 19 + 50), limited to the screen less
/// 100 in each direction, centred horizontally and vertically 25 px above the centre.
/// `top` is the first screen row below the main window's menu bar: a window that would
/// reach above it moves down to it and shrinks to end 25 px above the screen's bottom, so
/// the menus stay in reach (a 1280 × 800 screen).
WindowGeometry text_window_geometry(int screen_width, int screen_height, int lines, int top = 0);

/// The work-area background in a canvas of width × height: the largest size of the given
/// aspect that fits, each side truncated.
struct Size {
  int width = 0;
  int height = 0;
  bool operator==(const Size&) const = default;
};
Size background_size(int width, int height, double aspect = 1.8);

}  // namespace app
