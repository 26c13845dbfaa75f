// SPDX-License-Identifier: GPL-3.0-or-later
// The one rule by which a form's value is accepted or refused, wherever the value comes
// from: typed in the window, read from a settings file or the preferences file, or given
// as a korvane-batch option. A refusal is one sentence that names the setting as the form
// labels it, says what it accepts and repeats what was given:
//
//   Picture height (mm) must be at least 10; 5 was entered
//   Shift interpolation factor must be a whole number between 1 and 5; 2.5 was entered
//   Horizontal printing density (pixels/inch) must be a number, at least 100; nothing was entered
//   Sequence direction must be one of LR (Left to right), RL (Right to left); "up" was entered
//
// Text fields accept anything. Bounds are inclusive and written as the table gives them
// (10, 0.39, 0.0001).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "lenticular/settings/form_table.h"

namespace lenticular {

/// Why `text` is refused for `field`, or nothing when the field accepts it.
std::optional<std::string> field_refusal(const Field& field, std::string_view text);

/// Why `value_text` is refused for `group` (it is none of the choices' values), or nothing.
std::optional<std::string> group_refusal(const RadioGroup& group, std::string_view value_text);

/// What a numeric field accepts, for help lines: "a whole number between 1 and 5",
/// "a number, at least 10", "a number".
std::string accepted_text(const Field& field);

/// A bound as the user reads it: whole values without a point (10), others in their
/// shortest form (0.39).
std::string bound_text(double bound);

}  // namespace lenticular
