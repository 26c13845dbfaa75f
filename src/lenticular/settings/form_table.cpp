// SPDX-License-Identifier: GPL-3.0-or-later
#include "lenticular/settings/form_table.h"

#include "lenticular/numbers.h"
#include "lenticular/units.h"

namespace lenticular {

namespace {

constexpr std::string_view mm_suffix = "(mm)";
constexpr std::string_view inch_suffix = "(inch)";

bool ends_with(const std::string& text, std::string_view suffix) {
  return text.size() >= suffix.size() &&
         text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string replace_suffix(const std::string& text, std::string_view old_suffix,
                           std::string_view new_suffix) {
  return text.substr(0, text.size() - old_suffix.size()) + std::string(new_suffix);
}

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

LengthUnit label_unit(const std::string& label) {
  if (ends_with(label, mm_suffix)) return LengthUnit::Millimetre;
  if (ends_with(label, inch_suffix)) return LengthUnit::Inch;
  return LengthUnit::None;
}

std::string field_name(const FormTable& table, const std::string& key, const std::string& fallback) {
  const Field* field = table.field(key);
  if (!field) return fallback;
  for (const std::string unit : {" (mm)", " (inch)"})
    if (field->label.ends_with(unit)) return field->label.substr(0, field->label.size() - unit.size());
  return field->label;
}

std::map<std::string, std::string> reversed_fields_dict(const std::vector<Field>& fields) {
  std::map<std::string, std::string> reversed;
  for (const Field& field : fields) {
    reversed[field.label] = field.key;
    switch (label_unit(field.label)) {
      case LengthUnit::Millimetre:
        reversed[replace_suffix(field.label, mm_suffix, inch_suffix)] = field.key;
        break;
      case LengthUnit::Inch:
        reversed[replace_suffix(field.label, inch_suffix, mm_suffix)] = field.key;
        break;
      case LengthUnit::None:
        break;
    }
  }
  return reversed;
}

std::vector<Field> picture_size_fields(bool inch) {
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
  if (!picture.defined || !asks_for_picture(table)) return;
  const double lpi_value = picture.lpi.value_or(0);
  const double width_mm = picture.width.value_or(0);
  const double height_mm = picture.height.value_or(0);
  for (RadioGroup& group : table.groups)
    if (group.name == "Fitting") group.default_value = picture.fitting;
  if (Field* lpi = find_field(table, "lpi"))
    *lpi = Field{"lpi", "Lens lpi value or pitch (1/inch)", lpi_value, "float", 5, no_limit};
  Field* width = find_field(table, "pictw");
  Field* height = find_field(table, "picth");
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
