// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QMainWindow>

// Checks that a main window becomes visible once it is shown.
TEST(GuiSmoke, MainWindowOpensOffscreen) {
  QMainWindow window;
  window.show();
  EXPECT_TRUE(window.isVisible());
}
