// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/menus.h"

#include <QAction>
#include <QDesktopServices>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QUrl>

#include "app/background_canvas.h"
#include "app/commands.h"
#include "app/data.h"
#include "app/exit_actions.h"
#include "app/main_window.h"
#include "app/product.h"
#include "app/text_window.h"
#include "app/texts/texts.h"
#include "app/tool_registry.h"

namespace app {

namespace {

// Builds the menu bar and keeps its items and the history buttons in step with the program's
// state. Every item is made by add_item, which wraps the command with guarded() and files the
// action in data.menu_actions under its label; tool items run through run_tool with that same
// label. update_actions later finds the actions by label and sets them from the history, the
// active sequence, the picture and the sequence_tools flag. create_menubar must come before
// build_menus, which adds to data.menubar.
QAction* add_item(Data& data, QMenu* menu, const QString& label, std::function<void()> command) {
  QAction* action = menu->addAction(label);
  QObject::connect(action, &QAction::triggered, guarded(label, std::move(command)));
  // The label is the key, so it must be unique across all menus: a second item with the same label
  // would take over the entry, and set_enabled could no longer reach the first.
  data.menu_actions[label] = action;
  return action;
}

// An item whose command is a tool of the registry.
QAction* add_tool(Data& data, QMenu* menu, const QString& label) {
  // The label is captured by value because the action outlives this call; data is captured by
  // reference and must outlive the menus. The label is also what run_tool looks for, so changing
  // the text of an item changes which tool is asked for.
  return add_item(data, menu, label, [&data, label] { run_tool(data, label); });
}

void add_tools(Data& data, QMenu* menu, const std::vector<QString>& labels) {
  for (const QString& label : labels) add_tool(data, menu, label);
}

void build_file_menu(Data& data) {
  QMenu* menu = data.menubar->addMenu("File");
  data.filemenu = menu;
  add_tools(data, menu,
            {"Define picture", "Import sequence", "View original sequence", "View active sequence",
             "Save active sequence", "Display last settings", "Save last settings", "Edit preferences"});
  menu->addSeparator();
  add_tool(data, menu, "Resume interpolation");
  add_item(data, menu, "Clear desktop", [&data] { clear_desktop(data); });
  add_item(data, menu, "Exit", [&data] { exit_actions(data); });
}

void build_sequence_menu(Data& data) {
  QMenu* menu = data.menubar->addMenu("Sequence");
  data.seqmenu = menu;
  // These lists have two uses: they fill the submenus below, and update_actions walks them to
  // switch the items on and off. A tool added to one of them gets both.
  data.sequence_edit_menu_items = {"Choose main image", "Truncate", "Compact", "Interpolate"};
  data.plane_menu_items = {"Focus", "Balance"};
  data.image_edit_menu_items = {
      "Resize", "Adjust brightness/contrast", "Crop", "de-Ghost", "Register", "Align automatically",
      "Correct keystone"};
  // Unlike the lists above, this one does not fill the menu; the labels are repeated below in menu
  // order. A new item must be written in both places with the same spelling, or it never follows
  // the sequence_tools flag.
  data.seqmenu_items = {"Depth analysis", "Interlace", "Make gif", "Preview"};

  data.sequence_edit_menu = menu->addMenu("Sequence edit");
  add_tools(data, data.sequence_edit_menu, data.sequence_edit_menu_items);
  data.plane_menu = menu->addMenu("Picture plane shift");
  add_tools(data, data.plane_menu, data.plane_menu_items);
  data.image_edit_menu = menu->addMenu("Image edit");
  add_tools(data, data.image_edit_menu, data.image_edit_menu_items);
  // The menu order differs from the tuple order: Preview comes before Interlace.
  add_tools(data, menu, {"Depth analysis", "Preview", "Interlace", "Make gif"});
  // It looks at a print, not at the views: there whether a sequence is imported or not.
  add_tool(data, menu, "Lens simulation");
}

void build_lens_menu(Data& data) {
  data.lensmenu = data.menubar->addMenu("Lens");
  add_tools(data, data.lensmenu, {"Angles calculator", "Calibration calculator", "Calibrate"});
}

void build_test_menu(Data& data) {
  data.testmenu = data.menubar->addMenu("Tests");
  add_tools(data, data.testmenu, {"Printer resolution pattern", "Analyse printer", "de-Ghost pattern"});
}

void build_help_menu(Data& data) {
  QMenu* menu = data.menubar->addMenu("Help");
  data.helpmenu = menu;
  add_item(data, menu, "Help", [&data] { disp_text(data, texts::main()); });
  add_item(data, menu, "Close all help windows", [&data] { close_help_windows(data); });
  add_item(data, menu, "About", [&data] { disp_text(data, data.about.toStdString()); });
  add_item(data, menu, "License", [&data] { disp_text(data, texts::license()); });
  add_item(data, menu, "Visit Korvane 10 webpage", [&data] {
    // Without a web browser the system opens nothing and says nothing: give the address.
    const QString address = QString::fromUtf8(product_webpage);
    if (!QDesktopServices::openUrl(QUrl(address)))
      data.dialogs->error("Webpage", "No web browser could be opened. The Korvane 10 webpage is at " + address);
  });
}

// A label without an action is passed over silently, so a misspelt one shows up only as an item
// that never changes state.
void set_enabled(Data& data, const QString& label, bool enabled) {
  if (const auto it = data.menu_actions.find(label); it != data.menu_actions.end())
    it->second->setEnabled(enabled);
}

}  // namespace

void create_menubar(Data& data) {
  data.menubar = data.root->menuBar();
  // Keeps the bar inside the window on platforms that would otherwise show it in a menu bar of the
  // desktop.
  data.menubar->setNativeMenuBar(false);
}

void build_menus(Data& data) {
  build_file_menu(data);
  build_sequence_menu(data);
  // Comes after the sequence menu is built, because only actions already in data.menu_actions can
  // be greyed out.
  seqmenu_switch_state(data, SwitchState::disabled);
  build_lens_menu(data);
  build_test_menu(data);
  build_help_menu(data);
  update_actions(data);
}

// Only the flag is stored here; update_actions works out the items from it, so "Resize" still
// depends on the picture even when the tools are switched on.
void seqmenu_switch_state(Data& data, SwitchState state) {
  data.menu_state.sequence_tools = state == SwitchState::normal;
  update_actions(data);
}

// Recomputes every state from data and remembers nothing, so it can be called at any time and as
// often as needed. With the tools on but no picture defined, "Crop" is enabled and "Resize" is
// not.
void update_actions(Data& data) {
  const bool tools = data.menu_state.sequence_tools;
  for (const auto* tuple : {&data.sequence_edit_menu_items, &data.plane_menu_items,
                            &data.image_edit_menu_items, &data.seqmenu_items})
    for (const QString& label : *tuple)
      set_enabled(data, label, label == "Resize" ? tools && data.picture.defined : tools);
  const lenticular::History& history = data.history;
  set_enabled(data, "View original sequence", history.original() != nullptr);
  set_enabled(data, "View active sequence", !data.active_seq.empty());
  set_enabled(data, "Save active sequence", !data.active_seq.empty());
  if (data.ubutton) data.ubutton->setEnabled(history.can_undo());
  if (data.redobutton) data.redobutton->setEnabled(history.can_redo());
  // Off while the original is already on show. Without an original the first test is false, and
  // the button is off too.
  if (data.rbutton) data.rbutton->setEnabled(history.original() && !history.shows_original());
}

}  // namespace app
