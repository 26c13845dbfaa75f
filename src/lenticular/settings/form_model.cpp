// SPDX-License-Identifier: GPL-3.0-or-later
#include "lenticular/settings/form_model.h"

#include "lenticular/numbers.h"
#include "lenticular/settings/field_check.h"
#include "lenticular/units.h"

namespace lenticular {

namespace {

// Holds a form's contents as text and turns them into typed settings. Entries and radio values are
// stored by key; fill_defaults, clear and open write the fields through set_entry, which validates
// each one as it is stored. get_settings first collects the refusals of the whole form and
// converts only when there are none, filling one store with the values in the form's units and
// another with inch lengths turned into millimetres. read_converted_settings takes a settings file
// along that path and throws if a value is refused.
const std::string no_text;

const std::string input_error = "Input error";

bool is_numeric(const Field& field) { return field.type == "float" || field.type == "integer"; }

// The delivered value of a radio group, after its type (see RadioGroup). The text is one
// of the group's choices, which the tables make readable as the type.
SettingValue group_setting(const RadioGroup& group, const std::string& text) {
  if (group.type == "float") return parse_decimal(text).value_or(0.0);
  if (group.type == "integer") return parse_whole(text).value_or(0);
  if (group.type) return text;
  // A group without a type delivers a number whenever its text reads as one: "2" becomes 2.0,
  // while "LR" stays text.
  if (const auto number = parse_decimal(text)) return *number;
  return text;
}

}  // namespace

std::string refusal_text(const std::vector<Refusal>& refusals) {
  std::string text;
  for (const Refusal& refusal : refusals) text += (text.empty() ? "" : "\n") + refusal.text;
  return text;
}

// reversed_fields_dict reads m_table, not the moved-from parameter, so m_table has to be declared
// before m_reversed_fields in the class. The dictionary is made from the table as it stands before
// the picture override.
FormModel::FormModel(FormTable table, const Picture& picture, bool inch)
    : m_table(std::move(table)), m_reversed_fields(reversed_fields_dict(m_table)) {
  // Must come before the loops below, so that the group defaults are read from the overridden
  // table.
  apply_picture_override(m_table, picture, inch);
  // Indexing creates an empty entry for each field. No field is validated or given its default
  // until set_entry or fill_defaults runs.
  for (const Field& field : m_table.fields) m_entries[field.key];
  for (const RadioGroup& group : m_table.groups) m_group_values[group.name] = value_text(group.default_value);
}

const std::string& FormModel::entry(const std::string& key) const {
  const auto found = m_entries.find(key);
  // no_text has static storage, so the reference returned for an unknown key stays valid.
  return found == m_entries.end() ? no_text : found->second.text;
}

void FormModel::set_entry(const std::string& key, std::string text) {
  const Field* field = m_table.field(key);
  // An unknown key is ignored; otherwise the indexing below would add an entry that no field owns.
  if (field == nullptr) return;
  EntryData& entry = m_entries[key];
  entry.text = std::move(text);
  validate(*field, entry);
}

void FormModel::validate(const Field& field, EntryData& entry) {
  if (field.type == "text") {
    entry.state = state_ok_text;
    entry.border = false;
    // Text is stored at once, since it needs no conversion; a number reaches m_settings only
    // through get_settings.
    m_settings.set(field.key, entry.text);
    return;
  }
  if (!is_numeric(field)) return;
  // Text that is not a number is invalid, while a number that breaks the field's rules is refused:
  // "abc" against 2.5 in an integer field. Both set the border, but only the first makes valid()
  // false.
  if (!parse_decimal(entry.text)) {
    entry.state = state_invalid;
    entry.border = true;
  } else if (field_refusal(field, entry.text)) {
    entry.state = state_refused;
    entry.border = true;
  } else {
    entry.state = state_ok_number;
    entry.border = false;
  }
}

// Fields are looked up before groups, and a key that is neither gives no refusal.
std::optional<std::string> FormModel::refusal(const std::string& key) const {
  if (const Field* field = m_table.field(key)) return field_refusal(*field, entry(key));
  if (const RadioGroup* group = m_table.group(key)) return group_refusal(*group, group_value(key));
  return std::nullopt;
}

std::vector<Refusal> FormModel::refusals() const {
  std::vector<Refusal> found;
  for (const Field& field : m_table.fields)
    if (auto text = refusal(field.key)) found.push_back({field.key, input_error, std::move(*text)});
  for (const RadioGroup& group : m_table.groups)
    if (auto text = refusal(group.name)) found.push_back({group.name, input_error, std::move(*text)});
  return found;
}

const std::string& FormModel::state(const std::string& key) const {
  const auto found = m_entries.find(key);
  return found == m_entries.end() ? no_text : found->second.state;
}

bool FormModel::border(const std::string& key) const {
  const auto found = m_entries.find(key);
  return found != m_entries.end() && found->second.border;
}

bool FormModel::valid() const {
  // A number out of bounds does not count here: 5 in a field with a minimum of 10 leaves this
  // true, while refusals() lists it.
  for (const auto& [key, entry] : m_entries)
    if (entry.state == state_invalid) return false;
  return true;
}

const std::string& FormModel::group_value(const std::string& name) const {
  const auto found = m_group_values.find(name);
  return found == m_group_values.end() ? no_text : found->second;
}

void FormModel::select(const std::string& name, std::string value_text) {
  // The value is not checked against the choices at this point; refusals() reports one that
  // matches none.
  if (m_table.group(name) != nullptr) m_group_values[name] = std::move(value_text);
}

const Choice* FormModel::selected_choice(const std::string& name) const {
  const RadioGroup* group = m_table.group(name);
  if (group == nullptr) return nullptr;
  for (const Choice& choice : group->choices)
    if (value_text(choice.value) == group_value(name)) return &choice;
  // Reached when the stored value matches none of the choices, so callers must handle null.
  return nullptr;
}

void FormModel::fill_defaults() {
  // Going through set_entry refreshes each field's state and border along with its text.
  for (const Field& field : m_table.fields) set_entry(field.key, value_text(field.default_value));
  for (const RadioGroup& group : m_table.groups) select(group.name, value_text(group.default_value));
}

void FormModel::clear() {
  // Radio groups keep their selection.
  for (const Field& field : m_table.fields) set_entry(field.key, "");
}

std::vector<SettingsLine> FormModel::lines() const {
  std::vector<SettingsLine> lines;
  for (const Field& field : m_table.fields) lines.push_back({field.label, entry(field.key)});
  for (const RadioGroup& group : m_table.groups) lines.push_back({group.name, group_value(group.name)});
  return lines;
}

void FormModel::open(const std::vector<SettingsLine>& lines) {
  m_opened = open_settings(m_table, m_reversed_fields, lines);
  for (const Field& field : m_table.fields) {
    // at() relies on open_settings having given a value for every field and group of the table; a
    // missing one throws std::out_of_range.
    const std::string& value = m_opened.values.at(field.key);
    // A value that came with a unit is passed on together with the unit of the field's label; one
    // without is entered as it stands.
    const auto unit = m_opened.units.find(field.key);
    set_entry(field.key, unit == m_opened.units.end()
                             ? value
                             : opened_entry_text(value, unit->second, label_unit(field.label)));
  }
  for (const RadioGroup& group : m_table.groups) select(group.name, m_opened.values.at(group.name));
}

Conversion FormModel::get_settings() {
  Conversion result{refusals()};
  // Leaves before either store is written, so a refused form keeps the numbers converted earlier.
  if (!result.ok()) return result;
  for (const Field& field : m_table.fields) {
    const std::string& text = entry(field.key);
    if (field.type == "text") {
      m_settings.set(field.key, text);
      m_settings_converted.set(field.key, text);
      continue;
    }
    // Both parses can be dereferenced without a test, because field_refusal has just accepted this
    // same text for this type.
    const double number = *parse_decimal(text);
    const SettingValue value = field.type == "integer" ? SettingValue(*parse_whole(text)) : SettingValue(number);
    m_settings.set(field.key, value);
    // A 2 in a field labelled in inches is stored as 2 in m_settings and as 50.8 in
    // m_settings_converted.
    if (label_unit(field.label) == LengthUnit::Inch)
      m_settings_converted.set(field.key, number * mm_per_inch);
    else
      m_settings_converted.set(field.key, value);
  }
  for (const RadioGroup& group : m_table.groups) {
    const SettingValue value = group_setting(group, group_value(group.name));
    m_settings.set(group.name, value);
    m_settings_converted.set(group.name, value);
  }
  return result;
}

std::string FormModel::settings_display() const {
  std::string text = m_table.params.help_name + " settings%_";
  // Lists what is stored, so numbers are those of the last successful get_settings. Each item
  // starts with "%", and keys that are neither a field nor a group are left out.
  for (const auto& [key, value] : m_settings.entries()) {
    if (const Field* field = m_table.field(key)) {
      text += "%" + field->label + ": " + value_text(value);
    } else if (m_table.group(key) != nullptr) {
      // The choice as the form showed it, not the code a settings file keeps.
      const Choice* choice = selected_choice(key);
      text += "%" + key + ": " + (choice ? choice->label : value_text(value));
    }
  }
  return text;
}

Settings read_converted_settings(const FormTable& table, const std::filesystem::path& path) {
  FormModel model(table);
  const std::vector<SettingsLine> lines = read_settings_file(path);
  // Checked before open(), so that lines which do not belong to this form are not entered into the
  // model.
  require_form_lines(table, lines, path);
  model.open(lines);
  // settings_converted() is filled by this call, so it must come first.
  const Conversion conversion = model.get_settings();
  if (conversion.ok()) return model.settings_converted();
  std::string text = "Settings file " + path.string() + ":";
  // Every refusal goes into the one message, so a file with several bad values can be corrected in
  // one pass.
  for (const Refusal& refusal : conversion.refusals) text += " " + refusal.text + ".";
  throw SettingsFileError(text);
}

}  // namespace lenticular
