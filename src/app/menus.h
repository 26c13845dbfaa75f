// SPDX-License-Identifier: GPL-3.0-or-later
// The menu bar: File, Sequence (with the submenus Sequence edit, Picture plane shift and
// Image edit), Lens, Tests and Help, and the enabled state of their items.
//
// Enabled states: update_actions() is the one function that sets the items and the
// workflow buttons, from the session: the views on show and their history, the picture,
// and data.menu_state for the sequence tools. The submenu entries are always enabled.
#pragma once

namespace app {

struct Data;

enum class SwitchState { normal, disabled };

/// Creates the menu bar on the main window and stores it in data.menubar.
void create_menubar(Data& data);

/// Builds the five menus with every item in order, wires each item to its command and
/// sets the start-up states (the sequence tools disabled).
void build_menus(Data& data);

/// Sets the sequence tools to `state`: every item of the four tuples ("Resize" only while
/// the picture is defined).
void seqmenu_switch_state(Data& data, SwitchState state = SwitchState::normal);

/// Sets every changing menu item and the "Undo", "Redo" and "Reset" buttons from the
/// session: "View original sequence" with an imported sequence, "View active sequence"
/// and "Save active sequence" with views on show, "Undo" and "Redo" where the history
/// reaches, "Reset" while the views on show are not the imported ones.
void update_actions(Data& data);

}  // namespace app
