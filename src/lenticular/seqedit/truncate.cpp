// SPDX-License-Identifier: GPL-3.0-or-later
#include "lenticular/seqedit/truncate.h"

#include <string>

#include "lenticular/sequence/sequence_files.h"

namespace lenticular {

imaging::Sequence truncate_sequence(const imaging::Sequence& views, const TruncateSettings& settings) {
  if (settings.last <= settings.first) throw SequenceError("Error", truncate_order_message);
  const auto n = static_cast<int>(views.size());
  if (settings.first < 1 || settings.last > n)
    throw SequenceError("Error", "Views " + std::to_string(settings.first) + " to " + std::to_string(settings.last) +
                                     " are not all in a sequence of " + std::to_string(n) + " views");
  imaging::Sequence result;
  for (int k = settings.first; k <= settings.last; ++k) result.push_back(views[static_cast<std::size_t>(k - 1)].copy());
  return result;
}

}  // namespace lenticular
