// SPDX-License-Identifier: GPL-3.0-or-later
// Inputs that once crashed, hung or ran away in a reader of outside data, kept in
// tests/fuzz/regressions/<target>/ under the name of the fault: each goes through its fuzz
// target again and must be read or refused with the reader's own message.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "fuzz/fuzz_targets.h"

namespace fs = std::filesystem;

TEST(FuzzRegressions, EveryKeptInputIsReadOrRefused) {
  const fs::path root = fs::path(KORVANE_TEST_DIR) / "fuzz" / "regressions";
  for (const fuzz::FuzzTarget& target : fuzz::fuzz_targets()) {
    if (!fs::is_directory(root / target.name)) continue;
    for (const auto& entry : fs::directory_iterator(root / target.name)) {
      SCOPED_TRACE(entry.path().string());
      std::ifstream in(entry.path(), std::ios::binary);
      const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      target.run(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    }
  }
}
