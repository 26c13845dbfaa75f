// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/text_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include <QAction>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>

#include "app/texts/texts.h"
#include "gui/support/session.h"
#include "lenticular/help_text.h"
#include "lenticular/version.h"

namespace {

using testing_support::text_windows;

// Checks the read-only side of the text windows: how app::disp_text sizes and places one from its
// line count and the screen, how menu entries open and close them, and how the stored help texts
// are laid out. The window tests each build their own session and read the result back through the
// window's Qt children. A percent sign in a text becomes a line break, so 49 of them give 50
// lines.
TEST(TextWindow, SizeFollowsTheLinesAndTheScreen) {
  testing_support::TempSession s;
  app::Data& data = s.data();
  data.screen_width = 1280;
  data.screen_height = 800;
  std::string fifty_lines = "line";
  for (int i = 1; i < 50; ++i) fifty_lines += "%line";
  QWidget* window = app::disp_text(data, fifty_lines);
  // As tall as the screen allows, but never over the main window's menus.
  const int menus_end = data.menubar->mapToGlobal(QPoint(0, data.menubar->height())).y();
  EXPECT_EQ(window->pos(), QPoint(145, std::max(25, menus_end)));
  // With menus ending at y = 95, for example, the height is min(700, 800 - 25 - 95) = 680, which
  // leaves 25 pixels free under the window.
  EXPECT_EQ(window->size(), QSize(990, menus_end > 25 ? std::min(700, 800 - 25 - menus_end) : 700));
  // Without this, menus ending at 25 or higher up would let the checks above pass without the
  // window ever being moved down.
  EXPECT_GT(menus_end, 25);  // the main window's menus are where the window used to open
  EXPECT_EQ(window->parentWidget(), data.root);
  EXPECT_EQ(window->findChild<QPlainTextEdit*>()->toPlainText().count('\n'), 49);
  EXPECT_EQ(window->findChild<QPushButton*>()->text(), "OK");
}

TEST(TextWindow, ShowsTheFormattedTextAndCloses) {
  testing_support::TempSession s;
  app::Data& data = s.data();
  data.menu_actions.at("About")->trigger();
  data.menu_actions.at("Help")->trigger();
  data.menu_actions.at("License")->trigger();
  ASSERT_EQ(text_windows(data).size(), 3u);
  EXPECT_EQ(text_windows(data)[0]->findChild<QPlainTextEdit*>()->toPlainText(), QString("Korvane 10 Version: ") + lenticular::program_version);

  text_windows(data)[0]->findChild<QPushButton*>()->click();
  EXPECT_EQ(text_windows(data).size(), 2u);
  data.menu_actions.at("Close all help windows")->trigger();
  EXPECT_TRUE(text_windows(data).empty());
}

TEST(TextWindow, HelpTextsKeepTheHouseStyle) {
  for (const std::string& text :
       {app::texts::main(), app::texts::preferences_help(), app::texts::license()}) {
    const auto lines = lenticular::help_text_lines(text);
    // Ends the test on a short text, because lines[0] and lines[5] are read next.
    ASSERT_GT(lines.size(), 6u);
    EXPECT_EQ(lines[0], std::string(120, '|'));
    EXPECT_EQ(lines[5], " ");
    for (const std::string& line : lines) {
      if (line == " ") continue;
      EXPECT_NE(line.front(), ' ') << "a paragraph opens with a space: " << line;
    }
    // "_" shows as a space, so a file name written with one would be shown wrong.
    for (std::size_t i = 1; i + 1 < text.size(); ++i) {
      if (text[i] != '_') continue;
      // The casts are needed because isalnum is undefined for a negative char. "a_b" fails here,
      // while "a _b" passes.
      EXPECT_FALSE(std::isalnum(static_cast<unsigned char>(text[i - 1])) &&
                   std::isalnum(static_cast<unsigned char>(text[i + 1])))
          << "an underscore inside a word: " << text.substr(i < 10 ? 0 : i - 10, 20);
    }
  }
}

}  // namespace
