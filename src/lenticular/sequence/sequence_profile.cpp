// SPDX-License-Identifier: GPL-3.0-or-later
#include "lenticular/sequence/sequence_profile.h"

#include <stdexcept>

namespace lenticular {

namespace {

// Reduces the embedded profiles of a sequence to one shared profile, or to a text naming two views
// that disagree. sequence_profile builds that result, and require_one_profile later turns a
// recorded conflict into an exception, so reading a mixed sequence does not fail by itself.
std::string described(const std::filesystem::path& file, const std::optional<imaging::IccProfile>& profile) {
  const std::string name = file.filename().string();
  if (!profile) return name + " has no colour profile";
  return name + " has " + imaging::profile_name(*profile);
}

}  // namespace

SequenceProfile sequence_profile(const std::vector<std::optional<imaging::IccProfile>>& profiles,
                                 const std::vector<std::filesystem::path>& files) {
  SequenceProfile result;
  if (profiles.empty()) return result;
  for (std::size_t i = 1; i < profiles.size(); ++i) {
    // Comparing with the first view alone is enough, as views equal to it are equal to each other.
    // A view without a profile differs from one that has one.
    if (profiles[i] == profiles[0]) continue;
    const auto name = [&](std::size_t k) {
      // When there are fewer paths than profiles, the view's number counted from 1 stands in for
      // the file name.
      return k < files.size() ? files[k] : std::filesystem::path("view " + std::to_string(k + 1));
    };
    std::string first = described(name(0), profiles[0]);
    std::string other = described(name(i), profiles[i]);
    // Two different profiles with one name are told apart by the note that they differ.
    if (profiles[0] && profiles[i] &&
        imaging::profile_name(*profiles[0]) == imaging::profile_name(*profiles[i]))
      other += " (another profile of that name)";
    result.conflict = first + " and " + other;
    return result;
  }
  result.profile = profiles[0];
  return result;
}

void require_one_profile(const SequenceProfile& profile) {
  if (profile.conflict.empty()) return;
  throw std::invalid_argument("The views have different colour profiles: " + profile.conflict +
                              ". Convert them to one profile before interlacing.");
}

}  // namespace lenticular
