// SPDX-License-Identifier: GPL-3.0-or-later
// Names of numbered sequence files: alpha + serial number + extension. The serial number
// is the run of decimal digits at the end of the stem, written with at least as many
// digits as the first file's run (view099 → view100, a9 → a10).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lenticular {

struct SerialName {
  std::optional<long long> serial;  // unset when the stem has no trailing digits
  int digits = 0;                   // length of the trailing digit run
  std::string alpha;                // the stem without its trailing digits
};

/// Splits a file stem into its prefix and trailing serial number ("view007" → 7, 3,
/// "view"; "final" → unset, 0, "final"; "0001" → 1, 4, "").
SerialName extract_alpha(std::string_view stem);

/// alpha + number zero-filled to `digits` (a longer number is written in full).
std::string serial_stem(const std::string& alpha, long long number, int digits);

/// The first file name proposed when a sequence is saved: "0" for an empty prefix,
/// alpha + "_0" unless alpha ends in "_", else alpha + "0"; every "." removed.
std::string save_name_proposal(const std::string& alpha);

}  // namespace lenticular
