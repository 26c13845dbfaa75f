// SPDX-License-Identifier: GPL-3.0-or-later
// The imported sequence: the views as read, their files and what the import learnt about
// them. Unset fields stay empty until a sequence has been imported.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "imaging/image.h"
#include "lenticular/sequence/sequence_profile.h"

namespace lenticular {

struct Imseq {
  /// The original sequence: the images as imported, in serial order.
  std::optional<imaging::Sequence> im;
  /// The file of each image.
  std::optional<std::vector<std::filesystem::path>> impaths;
  /// Folder of the sequence.
  std::optional<std::filesystem::path> seqpath;
  /// Name part before the serial number of the first file, extension excluded.
  std::string alpha;
  /// Extension of the first file, with its dot (".png").
  std::optional<std::string> imformat;
  /// Colour mode of the first image: "L", "RGB" or "RGBA".
  std::optional<std::string> mode;
  /// "LR" or "RL" when a direction marker file was found.
  std::optional<std::string> dir;
  std::optional<bool> dir_specified;
  /// The views' colour profile, which every file made from them carries.
  SequenceProfile profile;
};

}  // namespace lenticular
