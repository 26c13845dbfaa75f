// SPDX-License-Identifier: GPL-3.0-or-later
#include "lenticular/seqedit/choose_main.h"

#include <string>

#include "lenticular/sequence/sequence_files.h"

namespace lenticular {

// Reorders a sequence by rotating its view indices until the chosen view reaches the middle, then
// builds the result from shared views in that order.
std::vector<std::size_t> main_image_order(std::size_t n, int main_view) {
  if (n < 1) throw SequenceError("Error", "There is no view to choose from");
  if (main_view < 1 || static_cast<std::size_t>(main_view) > n)
    throw SequenceError("Error", "View " + std::to_string(main_view) + " is not in a sequence of " +
                                     std::to_string(n) + " views");
  const auto count = static_cast<long long>(n);
  // With n = 5 and view 4 the shift is 3 − 2 = 1, giving 1 2 3 4 0 and the chosen index 3 at
  // position 2.
  const long long shift = (main_view - 1) - count / 2;
  std::vector<std::size_t> s(n);
  // The remainder of a negative number is negative in C++, so count is added and the remainder
  // taken again: −2 for n = 5 becomes 3.
  for (long long i = 0; i < count; ++i) s[static_cast<std::size_t>(i)] = static_cast<std::size_t>(((i + shift) % count + count) % count);
  if (n != 2 && n != 4) return s;
  // Two or four views have no centre view: doubling the inner views gives them one.
  std::vector<std::size_t> doubled{s[0]};
  // For n = 4 this yields s0 s1 s1 s2 s2 s3 s3 s0.
  for (std::size_t i = 1; i < n; ++i) doubled.insert(doubled.end(), 2, s[i]);
  doubled.push_back(s[0]);
  return doubled;
}

imaging::Sequence choose_main(const imaging::Sequence& views, const MainImageSettings& settings) {
  imaging::Sequence result;
  for (const std::size_t i : main_image_order(views.size(), settings.main_view)) result.push_back(views[i].share());
  return result;
}

}  // namespace lenticular
