// SPDX-License-Identifier: GPL-3.0-or-later
// The test tools report failures with the title of the box a window would show; on the
// command line the title leads the message ("Scan error: Scan cannot be analyzed").
#pragma once

#include <stdexcept>
#include <string>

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

}  // namespace cli
