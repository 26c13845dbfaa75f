// SPDX-License-Identifier: GPL-3.0-or-later
#include "lenticular/settings/preferences.h"

#include <algorithm>
#include <cmath>

#include "lenticular/numbers.h"
#include "lenticular/settings/form_model.h"
#include "lenticular/settings/settings_file.h"

namespace lenticular {

namespace {

// Defines the preferences form and turns its saved values into the typed Preferences record.
// load_preferences runs the whole path: the file's lines go into a FormModel, refused values are
// replaced, and the converted settings pass through dict2struct to preferences_from_record. Group
// captions contain spaces while record keys use underscores, so that renaming step must come
// before the record is read. Values left out or of the wrong kind fall back to the defaults in
// Preferences, and the accessors check codes and percentages again because a record can be built
// without the form.
std::string record_name(std::string key) {
  std::replace(key.begin(), key.end(), ' ', '_');
  return key;
}

// Leaves out untouched when the key is missing or holds text, so the caller's default survives.
// For an integer target a float counts only if it is whole: 2.0 gives 2, while 2.5 is ignored.
template <typename T>
void take_number(const Settings& record, const std::string& key, T& out) {
  if (!record.contains(key)) return;
  const SettingValue& value = record.at(key);
  if (const auto* whole = std::get_if<long long>(&value)) {
    out = static_cast<T>(*whole);
  } else if (const auto* number = std::get_if<double>(&value)) {
    if constexpr (std::is_integral_v<T>) {
      // The 1e9 bound keeps the conversion within the range of int, as converting an
      // unrepresentable float is undefined; NaN fails the first comparison.
      if (*number == std::trunc(*number) && std::abs(*number) < 1e9) out = static_cast<T>(*number);
    } else {
      out = *number;
    }
  }
}

}  // namespace

imaging::Filter resize_filter(const Preferences& preferences) {
  return imaging::filter_from_code(preferences.Resize_interpolation).value_or(imaging::Filter::Bicubic);
}

int warp_order(const Preferences& preferences) {
  const int order = preferences.Warp_interpolation;
  return order >= 0 && order <= 5 ? order : Preferences{}.Warp_interpolation;
}

std::uint64_t history_budget(const Preferences& preferences, std::uint64_t physical_bytes) {
  int percent = preferences.history_memory;
  // Done before the cast below, where a negative percentage would turn into a huge unsigned
  // number.
  if (percent < 1 || percent > 100) percent = Preferences{}.history_memory;
  // Dividing first avoids overflow in the product and loses less than 100 bytes per percent:
  // 16000000000 bytes at 25 gives 160000000 * 25 = 4000000000.
  return physical_bytes / 100 * static_cast<std::uint64_t>(percent);
}

FormTable preferences_table(const std::string& os) {
  FormTable table;
  table.fields = {
      {"gamma", "de-Ghosting coefficient g", 0.06, "float", 0.01, 0.2},
      {"sf", "Shift interpolation factor", 2LL, "integer", 1, 5},
      {"history_memory", "History memory (% of RAM)", 25LL, "integer", 1, 90},
  };
  // The same code can mean different things in the two interpolation groups: 1 is Lanczos for
  // resizing but bi-linear for warping. Renaming a group also changes its record key, which
  // preferences_from_record looks up by literal name.
  table.groups = {
      {"Resize interpolation",
       {{"Nearest neighbors", 0LL},
        {"Lanczos", 1LL},
        {"Bi-linear", 2LL},
        {"Bi-cubic", 3LL},
        {"Box", 4LL},
        {"Hamming", 5LL}},
       3LL,
       "integer"},
      {"Warp interpolation",
       {{"Nearest neighbors", 0LL},
        {"Bi-linear", 1LL},
        {"Bi-quadratic", 2LL},
        {"Bi-cubic", 3LL},
        {"Bi-quartic", 4LL},
        {"Bi-quintic", 5LL}},
       1LL,
       "integer"},
      {"Length units",
       {{"Millimeters", std::string("mm")}, {"Inches", std::string("inch")}},
       std::string("mm"),
       "text"},
  };
  table.params = form_params(os, "preferences");
  return table;
}

Settings dict2struct(const Settings& map) {
  Settings record;
  for (const auto& [key, value] : map.entries()) record.set(record_name(key), value);
  return record;
}

Settings dict2struct_text2integer_float_text(const std::map<std::string, std::string>& map) {
  Settings record;
  for (const auto& [key, text] : map) {
    // Whole numbers are tried first so that "3" is stored as an integer rather than a float.
    if (const auto whole = parse_whole(text))
      record.set(record_name(key), *whole);
    else if (const auto number = parse_decimal(text))
      record.set(record_name(key), *number);
    else
      record.set(record_name(key), text);
  }
  return record;
}

Preferences preferences_from_record(const Settings& record) {
  Preferences preferences;
  take_number(record, "gamma", preferences.gamma);
  take_number(record, "sf", preferences.sf);
  take_number(record, "Resize_interpolation", preferences.Resize_interpolation);
  take_number(record, "Warp_interpolation", preferences.Warp_interpolation);
  take_number(record, "history_memory", preferences.history_memory);
  if (record.contains("Length_units")) preferences.Length_units = record.text("Length_units");
  return preferences;
}

Preferences load_preferences(const std::filesystem::path& file, std::vector<std::string>* refused) {
  std::error_code error;
  if (!std::filesystem::exists(file, error)) return Preferences{};
  // The platform name affects only the label width, so an empty one serves for a form that is
  // never shown.
  const FormTable table = preferences_table("");
  FormModel form(table);
  form.open(read_settings_file(file));
  // The file is checked as the form checks what is typed: a refused value (written by
  // hand, or by an older version that kept what its form refused) is not used.
  for (const Refusal& refusal : form.refusals()) {
    std::string factory;
    if (const Field* field = table.field(refusal.key)) {
      factory = value_text(field->default_value);
      form.set_entry(refusal.key, factory);
    } else if (const RadioGroup* group = table.group(refusal.key)) {
      factory = value_text(group->default_value);
      form.select(refusal.key, factory);
    }
    if (refused) refused->push_back(refusal.text + "; the factory value " + factory + " is used");
  }
  // Must follow the loop, since get_settings stores nothing while any value is refused.
  form.get_settings();
  return preferences_from_record(dict2struct(form.settings()));
}

}  // namespace lenticular
