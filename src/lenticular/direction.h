// SPDX-License-Identifier: GPL-3.0-or-later
// Direction in which the views of a sequence were taken.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lenticular {

/// Left to right (`LR`) or right to left (`RL`).
enum class Direction { LR, RL };

/// "LR" or "RL".
inline std::string direction_text(Direction direction) { return direction == Direction::LR ? "LR" : "RL"; }

/// The direction named by "LR" or "RL"; empty for any other text.
inline std::optional<Direction> direction_from_text(std::string_view text) {
  if (text == "LR") return Direction::LR;
  if (text == "RL") return Direction::RL;
  return std::nullopt;
}

}  // namespace lenticular
