// SPDX-License-Identifier: GPL-3.0-or-later
// The menu bar: File, Sequence (with the submenus Sequence edit, Picture plane shift and
// Image edit), Lens, Tests and Help, and the enabled state of their items.
//
// Enabled states: events change data.menu_state (import, tool end, undo, reset) and call
// update_actions(), the one function that sets the items and workflow buttons from it.
// The submenu entries themselves are always enabled.
#pragma once

namespace app {

struct Data;

enum class SwitchState { normal, disabled };

/// Creates the menu bar on the main window and stores it in data.menubar.
void create_menubar(Data& data);

/// Builds the five menus with every item in order, wires each item to its command and
/// sets the start-up states (the sequence tools disabled).
void build_menus(Data& data);

/// Sets the sequence tools to `state`: every item of the four tuples, except that "Resize"
/// follows only while the picture is defined and keeps its state otherwise.
void seqmenu_switch_state(Data& data, SwitchState state = SwitchState::normal);

/// Applies data.menu_state to the menu items and the "Undo" and "Reset" buttons.
void update_actions(Data& data);

}  // namespace app
