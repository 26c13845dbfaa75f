// SPDX-License-Identifier: GPL-3.0-or-later
// The menu bar after start-up, the enabling rules, the workflow panel and command errors.
#include "app/menus.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>

#include "app/commands.h"
#include "app/workflow_panel.h"
#include "gui/support/history_steps.h"
#include "gui/support/session.h"

namespace {

using Items = std::vector<std::pair<QString, bool>>;  // label ("-" for a separator), enabled

// Flattens one menu level in display order. A separator is written as "-" but keeps its enabled
// flag, which is why the File list expects {"-", true}. A submenu counts as one row under its
// title, so its entries need a second call through submenu().
Items items_of(const QMenu* menu) {
  Items items;
  for (const QAction* action : menu->actions())
    items.emplace_back(action->isSeparator() ? QString("-") : action->text(), action->isEnabled());
  return items;
}

// Compares the exact title and also asks for an attached menu, so a plain item with the same text
// is passed over. The result is null when nothing matches, and items_of() dereferences its
// argument, so a title given here has to exist in the menu.
QMenu* submenu(const QMenu* menu, const QString& title) {
  for (QAction* action : menu->actions())
    if (action->menu() && action->text() == title) return action->menu();
  return nullptr;
}

// Whole lists are compared, so adding, renaming or moving a menu item means editing the expected
// rows here. The session has no sequence imported, and the expected flags describe that state.
TEST(Menus, StartUpBuildsEveryItemInOrderWithItsState) {
  testing_support::TempSession s;
  app::Data& data = s.data();
  QStringList titles;
  // The top-level titles stay enabled even where entries below them are greyed out, so that each
  // menu can still be opened.
  for (const QAction* action : data.menubar->actions()) {
    titles << action->text();
    EXPECT_TRUE(action->isEnabled()) << action->text().toStdString();
  }
  EXPECT_EQ(titles, (QStringList{"File", "Sequence", "Lens", "Tests", "Help"}));

  const Items file{
      {"Define picture", true},        {"Import sequence", true},       {"View original sequence", false},
      {"View active sequence", false}, {"Save active sequence", false}, {"Display last settings", true},
      {"Save last settings", true},    {"Edit preferences", true},      {"-", true},
      {"Resume interpolation", true},  {"Clear desktop", true},         {"Exit", true}};
  EXPECT_EQ(items_of(data.filemenu), file);
  // The flag beside a submenu is that of its own title. "Sequence edit" is true here although its
  // four entries, checked next, are all false.
  const Items sequence{
      {"Sequence edit", true}, {"Picture plane shift", true}, {"Image edit", true}, {"Depth analysis", false},
      {"Preview", false},      {"Interlace", false},          {"Make gif", false},
      {"Lens simulation", true}};
  EXPECT_EQ(items_of(data.seqmenu), sequence);
  EXPECT_EQ(
      items_of(submenu(data.seqmenu, "Sequence edit")),
      (Items{{"Choose main image", false}, {"Truncate", false}, {"Compact", false}, {"Interpolate", false}}));
  EXPECT_EQ(items_of(submenu(data.seqmenu, "Picture plane shift")),
            (Items{{"Focus", false}, {"Balance", false}}));
  EXPECT_EQ(items_of(submenu(data.seqmenu, "Image edit")), (Items{{"Resize", false},
                                                                  {"Adjust brightness/contrast", false},
                                                                  {"Crop", false},
                                                                  {"de-Ghost", false},
                                                                  {"Register", false},
                                                                  {"Align automatically", false},
                                                                  {"Correct keystone", false}}));
  EXPECT_EQ(items_of(data.lensmenu),
            (Items{{"Angles calculator", true}, {"Calibration calculator", true}, {"Calibrate", true}}));
  EXPECT_EQ(
      items_of(data.testmenu),
      (Items{{"Printer resolution pattern", true}, {"Analyse printer", true}, {"de-Ghost pattern", true}}));
  EXPECT_EQ(items_of(data.helpmenu), (Items{{"Help", true},
                                            {"Close all help windows", true},
                                            {"About", true},
                                            {"License", true},
                                            {"Visit Korvane 10 webpage", true}}));
  // With no history there is no earlier state to go back to, so both Undo and Reset start
  // disabled.
  EXPECT_FALSE(data.ubutton->isEnabled());
  EXPECT_FALSE(data.rbutton->isEnabled());
}

TEST(Menus, ResizeFollowsTheSequenceToolsOnlyWithADefinedPicture) {
  testing_support::TempSession s;
  app::Data& data = s.data();
  QAction* resize = data.menu_actions.at("Resize");
  QAction* crop = data.menu_actions.at("Crop");

  // No views are loaded at this point, so Crop and Make gif come on through this call alone.
  // Resize has the extra condition of picture.defined, which is still false in a new session.
  app::seqmenu_switch_state(data);
  EXPECT_TRUE(crop->isEnabled());
  EXPECT_TRUE(data.menu_actions.at("Make gif")->isEnabled());
  EXPECT_FALSE(resize->isEnabled()) << "picture not defined";

  // Setting the flag does not touch the menu by itself; the state function has to run again before
  // Resize follows it.
  data.picture.defined = true;
  app::seqmenu_switch_state(data);
  EXPECT_TRUE(resize->isEnabled());

  data.picture.defined = false;  // as after an Undo to views shown before the definition
  // The rule must also work in the other direction: update_actions() has to switch Resize off
  // again once the picture is no longer defined. Crop is checked beside it to show that only
  // Resize is withdrawn, not the whole group.
  app::update_actions(data);
  EXPECT_TRUE(crop->isEnabled());
  EXPECT_FALSE(resize->isEnabled()) << "Resize needs a defined picture";
}

// The grey level works as a fingerprint: sequences made with different values differ in every
// pixel, so each history state below can be told from the others.
imaging::Sequence two_views(std::uint8_t grey) {
  imaging::Sequence views;
  for (int k = 0; k < 2; ++k) views.emplace_back(4, 4, imaging::Mode::L, imaging::Colour{grey, 0, 0, 0});
  return views;
}

TEST(Menus, UpdateActionsFollowsTheViewsOnShowAndTheirHistory) {
  testing_support::TempSession s;
  app::Data& data = s.data();
  auto enabled = [&](const char* label) { return data.menu_actions.at(label)->isEnabled(); };
  // The history and active_seq are separate and are filled separately here. With a single state
  // recorded there is nothing before or after it, so Undo, Redo and Reset are all expected to be
  // off.
  data.history.start(testing_support::session_state(two_views(1), "Imported"));
  data.active_seq = two_views(1);
  app::update_actions(data);
  for (const char* label : {"View original sequence", "View active sequence", "Save active sequence"})
    EXPECT_TRUE(enabled(label)) << label;
  EXPECT_FALSE(data.ubutton->isEnabled());
  EXPECT_FALSE(data.redobutton->isEnabled());
  EXPECT_FALSE(data.rbutton->isEnabled()) << "the imported views are on show";

  // active_seq is deliberately left at the first views. Undo and Reset coming on therefore follows
  // from the position in the history, not from the active sequence.
  data.history.record(testing_support::session_state(two_views(2), "Cropped"));
  app::update_actions(data);
  EXPECT_TRUE(data.ubutton->isEnabled());
  EXPECT_FALSE(data.redobutton->isEnabled());
  EXPECT_TRUE(data.rbutton->isEnabled());
  // The position returns to "Imported": nothing lies before it, so Undo goes off, while "Cropped"
  // lies ahead, so Redo comes on.
  data.history.undo();
  app::update_actions(data);
  EXPECT_FALSE(data.ubutton->isEnabled());
  EXPECT_TRUE(data.redobutton->isEnabled());
}

/// What the panel shows: its fixed children, then each list's labels in order.
QStringList panel_texts(const app::Data& data) {
  QStringList texts;
  // Only direct children are taken, which keeps the labels inside the two scroll areas out of this
  // pass; they are collected separately below.
  for (const QWidget* child : data.workflow_frame->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    // isVisibleTo() asks whether the label would be seen if the frame were shown, so this works
    // without a window on screen. It leaves out hidden labels, such as the outputs header while
    // there are no outputs.
    if (const auto* label = qobject_cast<const QLabel*>(child); label && label->isVisibleTo(data.workflow_frame))
      texts << child->objectName() + ":" + label->text();
    if (const auto* button = qobject_cast<const QPushButton*>(child))
      texts << child->objectName() + ":" + button->text();
  }
  // Sorting makes the fixed part independent of the order in which the widgets were created. The
  // list labels are appended after this and stay unsorted, because their order is part of what is
  // tested.
  texts.sort();
  for (const char* list : {"steps", "outputs"}) {
    // The pointer is used unchecked, so both scroll areas must exist under these object names even
    // when they have nothing to show; an empty one is expected to be hidden instead.
    const auto* area = data.workflow_frame->findChild<QScrollArea*>(list);
    if (!area->isVisibleTo(data.workflow_frame)) continue;
    for (const QLabel* label : area->widget()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
      // A history label carries its position in the "place" property, giving for example
      // "step/done:Imported". A label without that property gives just its object name, as in
      // "output:Gif created".
      const QString place = label->property("place").toString();
      texts << label->objectName() + (place.isEmpty() ? "" : "/" + place) + ":" + label->text();
    }
  }
  return texts;
}

TEST(Menus, WorkflowPanelShowsTheHistoryAndTheOutputsApart) {
  testing_support::TempSession s;
  app::Data& data = s.data();
  const QStringList fixed{"header:Workflow", "picture:", "rbutton:Reset", "redobutton:Redo", "ubutton:Undo"};
  app::display_workflow(data);
  EXPECT_EQ(panel_texts(data), fixed);

  data.history.start(testing_support::session_state(two_views(1), "Imported"));
  data.history.record(testing_support::session_state(two_views(2), "Focused"));
  data.history.record(testing_support::session_state(two_views(3), "Cropped"));
  // Three states are recorded and one is undone, so the panel has one of each kind: "Imported"
  // done, "Focused" current and "Cropped" undone.
  data.history.undo();
  // An output with a path shows only the file name on a second line, so "/prints/print.tif"
  // becomes "print.tif". An output with an empty path shows its name alone.
  data.outputs = {{"Interlaced", "/prints/print.tif"}, {"Gif created", {}}};
  app::display_workflow(data);
  EXPECT_EQ(panel_texts(data),
            (QStringList{"header:Workflow", "outputs_header:Outputs", "picture:", "rbutton:Reset",
                         "redobutton:Redo", "ubutton:Undo", "step/done:Imported", "step/current:Focused",
                         "step/undone:Cropped", "output:Interlaced\n  print.tif", "output:Gif created"}));

  // Past the budget the oldest states go, and the panel says where Undo stops.
  data.history.record(testing_support::session_state(two_views(4), "Resize"));
  // Recording after the undo has dropped "Cropped", leaving "Imported", "Focused" and "Resize". A
  // budget of 0 lets the two oldest go, but the current state is kept whatever the budget, hence
  // "2 older steps".
  data.history.set_budget(0);
  app::display_workflow(data);
  // Skips the five fixed texts and the outputs header, six in all, so the two entries taken are
  // the first two of the steps list.
  EXPECT_EQ(panel_texts(data).mid(fixed.size() + 1, 2),
            (QStringList{"let_go:2 older steps let go to save memory; Undo stops at the next one",
                         "step/current:Resize"}));

  // The label has to follow the value at once; display_workflow() is not called again before the
  // check.
  data.picture_data.set("Picture 100.0 x 150.0 mm");
  EXPECT_EQ(data.workflow_frame->findChild<QLabel*>("picture")->text(), "Picture 100.0 x 150.0 mm");
}

TEST(Menus, NoWorkflowButtonTakesTheKeyboard) {
  testing_support::TempSession s;
  app::Data& data = s.data();
  // This search is recursive, unlike the one in panel_texts(), so labels, scroll areas and their
  // inner widgets are covered as well as the buttons. A widget that accepted focus could draw key
  // presses away from the work area.
  for (QWidget* child : data.workflow_frame->findChildren<QWidget*>())
    EXPECT_EQ(child->focusPolicy(), Qt::NoFocus) << child->objectName().toStdString();
}

TEST(Menus, ItemWithoutAToolSaysSo) {
  testing_support::TempSession s;
  // The menu was built at start-up and keeps its item after the row is erased. The message can
  // therefore only appear if the tool is looked up when the item is triggered.
  std::erase_if(s.data().tools, [](const app::ToolRow& row) { return row.label == "Calibrate"; });
  s.data().menu_actions.at("Calibrate")->trigger();
  ASSERT_EQ(s.dialogs().shown.size(), 1u);
  EXPECT_EQ(s.dialogs().shown[0].title, "Note");
  EXPECT_EQ(s.dialogs().shown[0].text, "Calibrate: this tool is not yet built.");
}

// "Visit webpage" did nothing and said nothing without a browser (as on this test
// platform, which opens no address).
TEST(Menus, WebpageWithoutABrowserGivesTheAddress) {
  testing_support::TempSession s;
  s.data().menu_actions.at("Visit Korvane 10 webpage")->trigger();
  ASSERT_EQ(s.dialogs().shown.size(), 1u);
  EXPECT_EQ(s.dialogs().shown[0].text,
            "No web browser could be opened. The Korvane 10 webpage is at https://korvane10.example.org/");
}

TEST(Menus, ErrorEscapingACommandGoesToStandardError) {
  bool ran_after = false;
  ::testing::internal::CaptureStderr();
  // guarded() returns a callable, and the trailing parentheses run it. If the exception got out,
  // the test would end here with the capture still open and ran_after would stay false.
  app::guarded("Crop", [] { throw std::runtime_error("disk full"); })();
  ran_after = true;
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(ran_after);
  // Both parts are needed in the output: the command's label tells which command failed, and the
  // exception's text tells why.
  EXPECT_NE(err.find("Crop"), std::string::npos) << err;
  EXPECT_NE(err.find("disk full"), std::string::npos) << err;
}

}  // namespace
