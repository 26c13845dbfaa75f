// SPDX-License-Identifier: GPL-3.0-or-later
#include "lenticular/sequence/sequence_names.h"

#include <algorithm>

namespace lenticular {

// Takes file stems apart into prefix and trailing number, puts them together again with zero
// filling, and proposes a name for saving.
SerialName extract_alpha(std::string_view stem) {
  std::size_t start = stem.size();
  while (start > 0 && stem[start - 1] >= '0' && stem[start - 1] <= '9') --start;
  SerialName name;
  name.alpha = std::string(stem.substr(0, start));
  name.digits = static_cast<int>(stem.size() - start);
  if (name.digits > 0) {
    // Serial numbers longer than 18 digits cannot be counted; keep the last 18.
    const std::string_view run = stem.substr(stem.size() - start > 18 ? stem.size() - 18 : start);
    // At most 18 digits reach stoll, which always fit a long long, so it cannot throw. digits
    // still holds the full run length.
    name.serial = std::stoll(std::string(run));
  }
  return name;
}

std::string serial_stem(const std::string& alpha, long long number, int digits) {
  std::string text = std::to_string(number);
  if (static_cast<int>(text.size()) < digits) text.insert(0, static_cast<std::size_t>(digits) - text.size(), '0');
  return alpha + text;
}

std::string save_name_proposal(const std::string& alpha) {
  std::string proposal;
  if (alpha.empty()) proposal = "0";
  else if (alpha.back() != '_') proposal = alpha + "_0";
  else proposal = alpha + "0";
  // A dot left in the name would make numbered_save_paths take the rest as the extension; "a.b"
  // gives "ab_0".
  proposal.erase(std::remove(proposal.begin(), proposal.end(), '.'), proposal.end());
  return proposal;
}

}  // namespace lenticular
