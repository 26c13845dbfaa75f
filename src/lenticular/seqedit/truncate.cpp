// SPDX-License-Identifier: GPL-3.0-or-later
#include "lenticular/seqedit/truncate.h"

#include <string>

#include "lenticular/sequence/sequence_files.h"

namespace lenticular {

// Turns a range of slider numbers, counted from 1, into indices counted from 0 and builds the
// shortened sequence from them. The whole range is checked before a view is touched.
std::vector<std::size_t> truncated_views(std::size_t n, const TruncateSettings& settings) {
  if (settings.last <= settings.first) throw SequenceError("Error", truncate_order_message);
  // The check above leaves last greater than first, so once first is at least 1 the cast of last
  // cannot wrap.
  if (settings.first < 1 || static_cast<std::size_t>(settings.last) > n)
    throw SequenceError("Error", "Views " + std::to_string(settings.first) + " to " + std::to_string(settings.last) +
                                     " are not all in a sequence of " + std::to_string(n) + " views");
  std::vector<std::size_t> kept;
  for (int k = settings.first; k <= settings.last; ++k) kept.push_back(static_cast<std::size_t>(k - 1));
  return kept;
}

imaging::Sequence truncate_sequence(const imaging::Sequence& views, const TruncateSettings& settings) {
  imaging::Sequence result;
  for (const std::size_t i : truncated_views(views.size(), settings)) result.push_back(views[i].share());
  return result;
}

}  // namespace lenticular
