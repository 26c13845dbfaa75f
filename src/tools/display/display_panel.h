// SPDX-License-Identifier: GPL-3.0-or-later
// What the display tools (Preview, Make gif) share before their panels open: the work
// that prepares a panel, and what happens when it cannot.
#pragma once

#include <exception>

#include "app/show_graphics.h"
#include "imaging/errors.h"
#include "tools/seqedit/panel_parts.h"

namespace tools {

/// Runs `prepare`, which returns whether the panel can open. When it cannot, or it failed
/// (the failure reported; a stop asked by the user is not), the work area shows the active
/// sequence again and the result is false.
template <class Prepare>
bool prepare_panel(app::Data& data, Prepare&& prepare) {
  try {
    if (prepare()) return true;
  } catch (const imaging::Cancelled&) {
  } catch (const std::exception& error) {
    report_error(data, error);
  }
  app::cancel_actions(data);
  return false;
}

}  // namespace tools
