// SPDX-License-Identifier: GPL-3.0-or-later
// Truncate: keeps a contiguous range of views, chosen by the viewer's slider numbers
// (counted from 1). No pixel changes.
#pragma once

#include <cstddef>
#include <vector>

#include "imaging/image.h"

namespace lenticular {

/// Truncate: the first and last view numbers to keep (1..n, both included).
struct TruncateSettings {
  int first = 1;
  int last = 1;
  bool operator==(const TruncateSettings&) const = default;
};

/// The message of a range whose last number is not above the first (the text is the
/// window's own, doubled "the" included).
inline constexpr const char* truncate_order_message = "Last frame number must be greater than the first frame number.";

/// The views kept of a sequence of n, counted from 0: first − 1 … last − 1. Throws as
/// truncate_sequence does.
std::vector<std::size_t> truncated_views(std::size_t n, const TruncateSettings& settings);

/// Views first … last, sharing the pixels of `views` (Image::share). Throws
/// SequenceError("Error", truncate_order_message) unless last > first, and
/// SequenceError("Error", …) for numbers outside 1..n.
imaging::Sequence truncate_sequence(const imaging::Sequence& views, const TruncateSettings& settings);

}  // namespace lenticular
