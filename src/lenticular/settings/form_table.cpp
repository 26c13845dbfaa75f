// SPDX-License-Identifier: GPL-3.0-or-later
#include "lenticular/settings/form_table.h"

#include <cctype>

#include "lenticular/numbers.h"
#include "lenticular/units.h"

namespace lenticular {

namespace {

// Builds and queries the tables that describe settings forms. Lookups run on two normal forms:
// settings_name folds case and spacing so differently typed names compare equal, and label_unit
// reads a length unit from the very end of a label. reversed_fields_dict combines them into the
// name-to-key map that field_key then searches, while named_group and group_value_text do the same
// matching for radio groups by scanning the table. apply_picture_override changes a table in
// place, replacing labels as well as defaults, so a name map must be built beforehand if the
// original labels are to be found in it.
constexpr std::string_view mm_suffix = "(mm)";
constexpr std::string_view inch_suffix = "(inch)";

// The size test must come first: with a text shorter than the suffix the subtraction would wrap
// round and compare would throw std::out_of_range.
bool ends_with(const std::string& text, std::string_view suffix) {
  return text.size() >= suffix.size() &&
         text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Cuts by length alone without checking the ending, so callers must already know that text ends in
// old_suffix; here label_unit has established it.
std::string replace_suffix(const std::string& text, std::string_view old_suffix,
                           std::string_view new_suffix) {
  return text.substr(0, text.size() - old_suffix.size()) + std::string(new_suffix);
}

// Every label the picture forms give the lens field: Define picture, Compact, Preview,
// Resize, Depth analysis, Interlace, and the label it takes once a picture is defined.
constexpr const char* lens_labels[] = {"Lens lpi value", "Lens lpi value (1/inch)", "Measured pitch (1/inch)",
                                       "Lens lpi value or pitch (1/inch)"};

// The mutable counterpart of FormTable::field. The pointer goes into table.fields, so it holds
// only while no field is added or removed.
Field* find_field(FormTable& table, const std::string& key) {
  for (Field& field : table.fields)
    if (field.key == key) return &field;
  return nullptr;
}

}  // namespace

int label_width(const std::string& os) { return os == "macOS" ? 28 : 32; }

FormParams form_params(const std::string& os, const std::string& help_name) {
  FormParams params;
  params.label_width = label_width(os);
  params.entry_width = 10;
  params.help_name = help_name;
  return params;
}

const Field* FormTable::field(const std::string& key) const {
  for (const Field& candidate : fields)
    if (candidate.key == key) return &candidate;
  return nullptr;
}

const RadioGroup* FormTable::group(const std::string& name) const {
  for (const RadioGroup& candidate : groups)
    if (candidate.name == name) return &candidate;
  return nullptr;
}

// The opening parenthesis is part of the suffix, which keeps densities apart from lengths: "Lens
// lpi value (1/inch)" ends in "/inch)" and gives None.
LengthUnit label_unit(const std::string& label) {
  if (ends_with(label, mm_suffix)) return LengthUnit::Millimetre;
  if (ends_with(label, inch_suffix)) return LengthUnit::Inch;
  return LengthUnit::None;
}

std::string field_name(const FormTable& table, const std::string& key, const std::string& fallback) {
  const Field* field = table.field(key);
  if (!field) return fallback;
  // These suffixes include the leading space, so "Picture width (mm)" becomes "Picture width" with
  // no trailing blank, and "(pixels/inch)" stays.
  for (const std::string unit : {" (mm)", " (inch)"})
    if (field->label.ends_with(unit)) return field->label.substr(0, field->label.size() - unit.size());
  return field->label;
}

std::string settings_name(std::string_view name) {
  std::string out;
  // A separator is only remembered here and written before the next ordinary character. Runs
  // therefore shrink to one space, and leading or trailing ones vanish: " Picture__width (MM) "
  // gives "picture width (mm)".
  bool space = false;
  for (const char c : name) {
    if (c == ' ' || c == '\t' || c == '_' || c == '\r' || c == '\n' || c == '\f' || c == '\v') {
      space = true;
      continue;
    }
    if (space && !out.empty()) out += ' ';
    space = false;
    // The cast to unsigned char is required because std::tolower is undefined for negative values,
    // which a plain char may hold for non-ASCII bytes.
    out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return out;
}

std::map<std::string, std::string> reversed_fields_dict(const FormTable& table) {
  std::map<std::string, std::string> reversed;
  const auto add = [&reversed](const std::string& label, const std::string& key) {
    // emplace leaves an existing entry alone, so whichever field claims a name first keeps it. The
    // order of the passes below is thus the order of precedence.
    reversed.emplace(settings_name(label), key);
    switch (label_unit(label)) {
      case LengthUnit::Millimetre:
        reversed.emplace(settings_name(replace_suffix(label, mm_suffix, inch_suffix)), key);
        break;
      case LengthUnit::Inch:
        reversed.emplace(settings_name(replace_suffix(label, inch_suffix, mm_suffix)), key);
        break;
      case LengthUnit::None:
        break;
    }
  };
  // The form's own labels first, so another field's former label can never take them.
  for (const Field& field : table.fields) add(field.label, field.key);
  // Keys and former labels need a second loop: in the first one, an early field's former label
  // could claim a name before a later field's current label was added.
  for (const Field& field : table.fields) {
    reversed.emplace(settings_name(field.key), field.key);
    for (const std::string& label : field.other_labels) add(label, field.key);
  }
  // Added last, so these general lens labels fill only names that nothing in the table has
  // claimed.
  if (asks_for_picture(table) && table.field("lpi") != nullptr)
    for (const char* label : lens_labels) add(label, "lpi");
  return reversed;
}

std::optional<std::string> field_key(const std::map<std::string, std::string>& reversed_fields,
                                     std::string_view name) {
  const auto found = reversed_fields.find(settings_name(name));
  if (found == reversed_fields.end()) return std::nullopt;
  return found->second;
}

const RadioGroup* named_group(const FormTable& table, std::string_view name) {
  const std::string wanted = settings_name(name);
  for (const RadioGroup& group : table.groups)
    if (settings_name(group.name) == wanted) return &group;
  return nullptr;
}

std::string group_value_text(const RadioGroup& group, const std::string& text) {
  // An exact value match is tried over all choices before the loose one, so a text that is already
  // a choice's value can't be diverted to an earlier choice whose label happens to match.
  for (const Choice& choice : group.choices)
    if (value_text(choice.value) == text) return text;
  // The loose pass accepts value or label but returns the value's text: "fit_to_VERTICAL" matches
  // the label "Fit to vertical" and yields that choice's value.
  const std::string wanted = settings_name(text);
  for (const Choice& choice : group.choices)
    if (settings_name(value_text(choice.value)) == wanted || settings_name(choice.label) == wanted)
      return value_text(choice.value);
  return text;
}

std::vector<Field> picture_size_fields(bool inch) {
  // A default-constructed Picture supplies the minimums, so they come from the same members that
  // apply_picture_override reads from a defined picture.
  const Picture limits;
  const char* unit = inch ? " (inch)" : " (mm)";
  return {{"pictw", std::string("Picture width") + unit, std::string(), "float",
           inch ? limits.pictwmin_inch : limits.pictwmin, no_limit},
          {"picth", std::string("Picture height") + unit, std::string(), "float",
           inch ? limits.picthmin_inch : limits.picthmin, no_limit}};
}

RadioGroup fitting_group() {
  return {"Fitting",
          {{"Fit to horizontal", std::string(fit_horizontal)},
           {"Fit to vertical", std::string(fit_vertical)},
           {"Fit to frame", std::string(fit_frame)}},
          std::string(fit_horizontal),
          "text"};
}

bool asks_for_picture(const FormTable& table) {
  return table.group("Fitting") != nullptr && table.field("pictw") != nullptr &&
         table.field("picth") != nullptr;
}

void apply_picture_override(FormTable& table, const Picture& picture, bool inch) {
  // Passing asks_for_picture also guarantees that the width and height pointers fetched below are
  // not null; the lens field is optional and gets its own test.
  if (!picture.defined || !asks_for_picture(table)) return;
  const double lpi_value = picture.lpi.value_or(0);
  const double width_mm = picture.width.value_or(0);
  const double height_mm = picture.height.value_or(0);
  for (RadioGroup& group : table.groups)
    if (group.name == "Fitting") group.default_value = picture.fitting;
  // The replacement Field is complete before it is assigned, so it can copy other_labels from the
  // very field it overwrites. Those former labels keep older settings files readable.
  if (Field* lpi = find_field(table, "lpi"))
    *lpi = Field{"lpi", lens_labels[3], lpi_value, "float", 5, no_limit, lpi->other_labels};
  Field* width = find_field(table, "pictw");
  Field* height = find_field(table, "picth");
  // The picture holds its sizes in millimetres, so only this branch converts: 100 mm / 25.4 =
  // 3.937 is entered as 3.94, with the minimum taken in inches too.
  if (inch) {
    *width = Field{"pictw", "Picture width (inch)", round_half_even(width_mm / mm_per_inch, 2),
                   "float", picture.pictwmin_inch,  no_limit};
    *height = Field{"picth", "Picture height (inch)", round_half_even(height_mm / mm_per_inch, 2),
                    "float", picture.picthmin_inch,   no_limit};
  } else {
    *width = Field{"pictw", "Picture width (mm)", width_mm, "float", picture.pictwmin, no_limit};
    *height = Field{"picth", "Picture height (mm)", height_mm, "float", picture.picthmin, no_limit};
  }
}

}  // namespace lenticular
