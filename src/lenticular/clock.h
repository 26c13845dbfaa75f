// SPDX-License-Identifier: GPL-3.0-or-later
// The clock that times work for estimates: seconds on a monotonic clock. Estimating code
// takes one as an argument, so tests can give a clock whose readings they choose.
#pragma once

#include <chrono>
#include <functional>

namespace lenticular {

/// Seconds since some fixed point; only differences matter.
using Clock = std::function<double()>;

/// The machine's steady clock.
inline Clock monotonic_clock() {
  return [] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  };
}

}  // namespace lenticular
