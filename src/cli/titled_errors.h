// SPDX-License-Identifier: GPL-3.0-or-later
// The test tools report failures with the title of the box a window would show; on the
// command line the title leads the message ("Scan error: Scan cannot be analyzed").
#pragma once

#include <functional>
#include <stdexcept>
#include <string>

#include "cli/command.h"
#include "lenticular/calibration/calibration_error.h"

namespace cli {

/// Runs `body`; a CalibrationError becomes a std::runtime_error "title: text".
template <class Body>
int run_titled(Body&& body) {
  try {
    return body();
  } catch (const lenticular::CalibrationError& e) {
    throw std::runtime_error(e.title() + ": " + e.what());
  }
}

/// A command's run function with run_titled around it, for KORVANE_BATCH_COMMAND.
inline std::function<int(const Args&)> titled(int (*run)(const Args&)) {
  return [run](const Args& args) { return run_titled([&] { return run(args); }); };
}

}  // namespace cli
