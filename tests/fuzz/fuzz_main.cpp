// SPDX-License-Identifier: GPL-3.0-or-later
// One libFuzzer program per reader: CMake builds this file once per target with
// KORVANE_FUZZ_TARGET naming it.
#include <cstdlib>
#include <iostream>

#include "fuzz/fuzz_targets.h"

namespace {

const fuzz::FuzzTarget& target() {
  static const fuzz::FuzzTarget* found = fuzz::find_target(KORVANE_FUZZ_TARGET);
  if (!found) {
    std::cerr << "no fuzz target " << KORVANE_FUZZ_TARGET << "\n";
    std::abort();
  }
  return *found;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  target().run(data, size);
  return 0;
}
