// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/tkdlg.h"

#include <gtest/gtest.h>

#include "gui/support/session.h"

namespace {

// Sends four requests through app::tkdlg and checks the value and the recorded fields of each. The
// answers are queued beforehand and used up in order, one per dialog, so the order of the calls
// must match. Path dialogs give a QString, empty when cancelled, and the question gives a bool.
TEST(Tkdlg, EachRequestOpensItsDialogWithItsOwnFields) {
  testing_support::TempSession s;
  app::Data& data = s.data();
  auto& dialogs = s.dialogs();
  dialogs.answer_path("/data/reg");
  dialogs.answer_path("");
  dialogs.answer_path("/data/a.png");
  dialogs.answer_yes_no(true);

  using app::DialogName;
  const app::FileType text{"text files", {"*.txt"}};
  EXPECT_EQ(
      std::get<QString>(app::tkdlg(data, {DialogName::choose_folder, "/data", "Choose folder", {}, {}, {}})),
      "/data/reg");
  EXPECT_EQ(std::get<QString>(app::tkdlg(data, {DialogName::save_file, "/out", "Save", {text}, ".txt", {}})),
            "");
  EXPECT_EQ(dialogs.last_file_request.defaultextension, ".txt");
  // The extension passed here is deliberately not empty, so the check below shows that tkdlg drops
  // it for an open dialog.
  EXPECT_EQ(
      std::get<QString>(app::tkdlg(data, {DialogName::open_file, "/in", "Open", {text}, ".ignored", {}})),
      "/data/a.png");
  EXPECT_EQ(dialogs.last_file_request.defaultextension, "") << "an open dialog has no default extension";
  EXPECT_TRUE(std::get<bool>(app::tkdlg(data, {DialogName::yes_no, {}, "Register", {}, {}, "Go on?"})));

  ASSERT_EQ(dialogs.shown.size(), 4u);
  EXPECT_EQ(dialogs.shown[0].kind, "choose_folder");
  EXPECT_EQ(dialogs.shown[0].text, "/data");
  EXPECT_EQ(dialogs.shown[3].kind, "yes_no");
  EXPECT_EQ(dialogs.shown[3].text, "Go on?");
}

}  // namespace
