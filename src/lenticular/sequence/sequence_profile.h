// SPDX-License-Identifier: GPL-3.0-or-later
// The colour profile of a sequence. The views of one scene share one colour space, so the
// profile is kept once, beside the sequence (like its pixel aspect ratio), and every file
// made from the views carries it: saved sequences, the print, the GIF. Tools never change
// it; only a print made for a press's profile is converted, on its way to the file. Views whose embedded profiles differ share none; the
// sequence then keeps which two differ, and the interlace refuses it, since the print
// would mix colour spaces.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "imaging/icc_profile.h"

namespace lenticular {

struct SequenceProfile {
  /// The profile every view embeds; empty when they embed none (or differ).
  std::optional<imaging::IccProfile> profile;
  /// When the views differ: "view001.png has Adobe RGB (1998) and view007.png has
  /// sRGB IEC61966-2.1". Empty otherwise.
  std::string conflict;
  /// The CMYK profile of the first view when its file was CMYK and was read through that
  /// profile into `profile`, sRGB (imaging/io/codec.h): for the note that says so.
  std::optional<imaging::IccProfile> converted_from;
  bool operator==(const SequenceProfile&) const = default;
};

/// The profile of views read from `files` with `profiles` (one per file, in order). The
/// conflict names the first view and the first view that differs from it.
SequenceProfile sequence_profile(const std::vector<std::optional<imaging::IccProfile>>& profiles,
                                 const std::vector<std::filesystem::path>& files);

/// Throws std::invalid_argument "The views have different colour profiles: view001.png has
/// … and view007.png has …. Convert them to one profile before interlacing." when the
/// views differ.
void require_one_profile(const SequenceProfile& profile);

}  // namespace lenticular
