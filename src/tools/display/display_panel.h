// SPDX-License-Identifier: GPL-3.0-or-later
// What the display tools (Preview, Make gif) share before their panels open: the work
// that prepares a panel, and what happens when it cannot.
#pragma once

#include <QGuiApplication>
#include <QScreen>
#include <exception>
#include <optional>
#include <vector>

#include "app/show_graphics.h"
#include "app/data.h"
#include "app/main_window.h"
#include "imaging/errors.h"
#include "lenticular/display/preview.h"
#include "tools/seqedit/panel_parts.h"

namespace tools {

/// The toolkit's monitors, with their physical widths.
inline std::vector<lenticular::Monitor> screen_monitors() {
  std::vector<lenticular::Monitor> monitors;
  for (const QScreen* screen : QGuiApplication::screens()) {
    const QRect g = screen->geometry();
    monitors.push_back({g.x(), g.y(), g.width(), g.height(), screen->physicalSize().width()});
  }
  return monitors;
}

/// Pixels per mm of the monitor the main window lies on; empty when no monitor matches.
inline std::optional<double> window_monitor_density(const app::Data& data) {
  const QPoint corner = data.root->geometry().topLeft();
  return lenticular::monitor_density(screen_monitors(), corner.x(), corner.y());
}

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
