// SPDX-License-Identifier: GPL-3.0-or-later
// The menu bar after start-up, the enabling rules, the workflow panel and command errors.
#include "app/menus.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

#include "app/commands.h"
#include "app/workflow_panel.h"
#include "gui/support/session.h"

namespace {

using Items = std::vector<std::pair<QString, bool>>;  // label ("-" for a separator), enabled

Items items_of(const QMenu* menu) {
  Items items;
  for (const QAction* action : menu->actions())
    items.emplace_back(action->isSeparator() ? QString("-") : action->text(), action->isEnabled());
  return items;
}

QMenu* submenu(const QMenu* menu, const QString& title) {
  for (QAction* action : menu->actions())
    if (action->menu() && action->text() == title) return action->menu();
  return nullptr;
}

TEST(Menus, StartUpBuildsEveryItemInOrderWithItsState) {
  testing_support::TempSession s;
  app::Data& data = s.data();
  QStringList titles;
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
  const Items sequence{
      {"Sequence edit", true}, {"Picture plane shift", true}, {"Image edit", true}, {"Depth analysis", false},
      {"Preview", false},      {"Interlace", false},          {"Make gif", false}};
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
  EXPECT_FALSE(data.ubutton->isEnabled());
  EXPECT_FALSE(data.rbutton->isEnabled());
}

TEST(Menus, ResizeFollowsTheSequenceToolsOnlyWithADefinedPicture) {
  testing_support::TempSession s;
  app::Data& data = s.data();
  QAction* resize = data.menu_actions.at("Resize");
  QAction* crop = data.menu_actions.at("Crop");

  app::seqmenu_switch_state(data);
  EXPECT_TRUE(crop->isEnabled());
  EXPECT_TRUE(data.menu_actions.at("Make gif")->isEnabled());
  EXPECT_FALSE(resize->isEnabled()) << "picture not defined";

  data.picture.defined = true;
  app::seqmenu_switch_state(data);
  EXPECT_TRUE(resize->isEnabled());

  data.picture.defined = false;
  app::seqmenu_switch_state(data, app::SwitchState::disabled);
  EXPECT_FALSE(crop->isEnabled());
  EXPECT_TRUE(resize->isEnabled()) << "keeps its state while the picture is not defined";
}

TEST(Menus, UpdateActionsAppliesTheMenuState) {
  testing_support::TempSession s;
  app::Data& data = s.data();
  data.menu_state.view_original = data.menu_state.view_active = data.menu_state.save_active = true;
  data.menu_state.undo = data.menu_state.reset = true;
  app::update_actions(data);
  for (const char* label : {"View original sequence", "View active sequence", "Save active sequence"})
    EXPECT_TRUE(data.menu_actions.at(label)->isEnabled()) << label;
  EXPECT_TRUE(data.ubutton->isEnabled());
  EXPECT_TRUE(data.rbutton->isEnabled());
}

QStringList panel_texts(const app::Data& data) {
  QStringList texts;
  for (const QWidget* child : data.workflow_frame->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (const auto* label = qobject_cast<const QLabel*>(child))
      texts << child->objectName() + ":" + label->text();
    if (const auto* button = qobject_cast<const QPushButton*>(child))
      texts << child->objectName() + ":" + button->text();
  }
  texts.sort();
  return texts;
}

TEST(Menus, WorkflowPanelShowsOneLabelPerStep) {
  testing_support::TempSession s;
  app::Data& data = s.data();
  const QStringList fixed{"header:Workflow", "picture:", "rbutton:Reset", "ubutton:Undo"};
  app::display_workflow(data);
  EXPECT_EQ(panel_texts(data), fixed);

  data.workflow = {"Focused", "Cropped"};
  app::display_workflow(data);
  EXPECT_EQ(panel_texts(data), (QStringList{"header:Workflow", "picture:", "rbutton:Reset", "step:Cropped",
                                            "step:Focused", "ubutton:Undo"}));
  data.workflow = {"Resized"};
  app::display_workflow(data);
  EXPECT_EQ(panel_texts(data),
            (QStringList{"header:Workflow", "picture:", "rbutton:Reset", "step:Resized", "ubutton:Undo"}));

  data.picture_data.set("Picture 100.0 x 150.0 mm");
  EXPECT_EQ(data.workflow_frame->findChild<QLabel*>("picture")->text(), "Picture 100.0 x 150.0 mm");
}

TEST(Menus, ItemWithoutAToolSaysSo) {
  testing_support::TempSession s;
  std::erase_if(s.data().tools, [](const app::ToolRow& row) { return row.label == "Calibrate"; });
  s.data().menu_actions.at("Calibrate")->trigger();
  ASSERT_EQ(s.dialogs().shown.size(), 1u);
  EXPECT_EQ(s.dialogs().shown[0].title, "Note");
  EXPECT_EQ(s.dialogs().shown[0].text, "Calibrate: this tool is not yet built.");
}

TEST(Menus, ErrorEscapingACommandGoesToStandardError) {
  bool ran_after = false;
  ::testing::internal::CaptureStderr();
  app::guarded("Crop", [] { throw std::runtime_error("disk full"); })();
  ran_after = true;
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(ran_after);
  EXPECT_NE(err.find("Crop"), std::string::npos) << err;
  EXPECT_NE(err.find("disk full"), std::string::npos) << err;
}

}  // namespace
