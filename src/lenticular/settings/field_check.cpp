// SPDX-License-Identifier: GPL-3.0-or-later
#include "lenticular/settings/field_check.h"

#include <cmath>

#include "lenticular/numbers.h"
#include "lenticular/settings/text_file.h"

namespace lenticular {

namespace {

// Judges a form value given as text and words the sentence that refuses it. field_refusal goes by
// the field's type, then its bounds, and takes its wording from accepted_text and range_text,
// while group_refusal compares the text with the values of the choices. A bound that is not finite
// counts as absent, and an empty optional means the value is accepted.
bool has_min(const Field& field) { return std::isfinite(field.min); }
bool has_max(const Field& field) { return std::isfinite(field.max); }

// "between 1 and 5", "at least 10", "at most 1", or "" for a field without bounds.
std::string range_text(const Field& field) {
  if (has_min(field) && has_max(field)) return "between " + bound_text(field.min) + " and " + bound_text(field.max);
  if (has_min(field)) return "at least " + bound_text(field.min);
  if (has_max(field)) return "at most " + bound_text(field.max);
  return {};
}

std::string entered_text(std::string_view text) {
  const std::string shown = trimmed(text);
  if (shown.empty()) return "nothing was entered";
  return "\"" + shown + "\" was entered";
}

}  // namespace

std::string bound_text(double bound) {
  // The limit keeps the cast within the range of long long and sends infinities to format_decimal.
  // So 10.0 reads "10", while 0.39 fails the trunc test.
  if (bound == std::trunc(bound) && std::abs(bound) < 1e15) return std::to_string(static_cast<long long>(bound));
  return format_decimal(bound);
}

std::string accepted_text(const Field& field) {
  const std::string kind = field.type == "integer" ? "a whole number" : "a number";
  const std::string range = range_text(field);
  if (range.empty()) return kind;
  // "a whole number between 1 and 5" reads on; "a number, at least 10" needs the comma.
  return kind + (has_min(field) && has_max(field) ? " " : ", ") + range;
}

std::optional<std::string> field_refusal(const Field& field, std::string_view text) {
  if (field.type == "text") return std::nullopt;
  if (field.type != "float" && field.type != "integer")
    return field.label + " has a type this program does not know (" + field.type + ")";
  const auto number = parse_decimal(text);
  const bool whole = field.type == "integer";
  // In an integer field 2.5 parses as a decimal but not as a whole number, so it is refused here,
  // before the bounds are looked at.
  if (!number || (whole && !parse_whole(text)))
    return field.label + " must be " + accepted_text(field) + "; " + entered_text(text);
  // With a minimum of 10, 10 passes and 9.99 is refused. An infinite bound cannot refuse a finite
  // number.
  if (*number < field.min || *number > field.max)
    return field.label + " must be " + range_text(field) + "; " + trimmed(text) + " was entered";
  return std::nullopt;
}

std::optional<std::string> group_refusal(const RadioGroup& group, std::string_view value_text_given) {
  std::string choices;
  for (const Choice& choice : group.choices) {
    const std::string value = value_text(choice.value);
    // The match is on exact text: "1.0" does not select a choice whose value reads "1". The list
    // of choices built along the way is used only when none matches.
    if (value == value_text_given) return std::nullopt;
    choices += (choices.empty() ? "" : ", ") + value + " (" + choice.label + ")";
  }
  return group.name + " must be one of " + choices + "; " + entered_text(value_text_given);
}

}  // namespace lenticular
