// SPDX-License-Identifier: GPL-3.0-or-later
// The readers of outside data, each as one function of a byte string: the fuzz targets
// run them on mutated inputs, and the regression test runs them on the inputs that once
// crashed, hung or ran away. An input a reader refuses ends in the reader's own error
// (ImageError, SequenceError, SettingsFileError, RegisterError), which the target accepts;
// anything else escaping (std::bad_alloc, std::length_error, a crash) is a fault.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fuzz {

struct FuzzTarget {
  const char* name;  // "png": the fuzzer is <name>_fuzz, its regression inputs regressions/<name>/
  void (*run)(const std::uint8_t* data, std::size_t size);
};

/// Every target, in a fixed order.
const std::vector<FuzzTarget>& fuzz_targets();

/// The target of that name, or null.
const FuzzTarget* find_target(const std::string& name);

/// Writes the seed inputs of a target into `folder` (made from the test fixtures in
/// `fixtures`: images turned into each format, settings files, and files written by the
/// project's own writers). Returns how many were written.
int write_seeds(const std::string& name, const std::string& fixtures, const std::string& folder);

}  // namespace fuzz
