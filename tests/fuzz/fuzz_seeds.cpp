// SPDX-License-Identifier: GPL-3.0-or-later
// fuzz_seeds TARGET FOLDER: writes the seed corpus of a fuzz target (see fuzz_targets.h).
#include <iostream>

#include "fuzz/fuzz_targets.h"

int main(int argc, char** argv) {
  if (argc != 3 || !fuzz::find_target(argv[1])) {
    std::cerr << "Usage: fuzz_seeds TARGET FOLDER\n";
    return 2;
  }
  const int count = fuzz::write_seeds(argv[1], KORVANE_TEST_DIR, argv[2]);
  std::cout << count << " seeds for " << argv[1] << "\n";
  return count > 0 ? 0 : 1;
}
