// SPDX-License-Identifier: GPL-3.0-or-later
// The settings form without widgets: entry texts, live validation, radio-group values,
// settings files and the conversion into keyed settings. The GUI form binds its widgets to
// one of these; the command line uses it alone to read a settings file.
//
// Validation, run whenever an entry's text changes:
// - a "text" field becomes "OK" (no border) and its text is stored in settings at once;
// - a numeric field whose text reads as a decimal number within [min, max] becomes
//   "OK    " ("OK" and four spaces; no border); one outside the range keeps its previous
//   state and border; one that is not a number (empty included) becomes "Invalid" (red
//   border). Whole-number fields are checked as decimals here and strictly on conversion;
// - the form is valid (Submit enabled) while no field is "Invalid". A field never judged
//   has the state "" and a red border.
//
// Conversion (get_settings): fields in order, then groups; lengths labelled "(inch)" are
// multiplied by 25.4 in settings_converted. Messages are returned, not shown: the caller
// puts them in front of the user (or, on the command line, into an error).
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "lenticular/settings/form_table.h"
#include "lenticular/settings/setting_value.h"
#include "lenticular/settings/settings_file.h"

namespace lenticular {

inline const std::string state_unjudged;
inline const std::string state_ok_text = "OK";
inline const std::string state_ok_number = "OK    ";
inline const std::string state_invalid = "Invalid";

/// A message for the user: the box's title ("Job error", "Input error") and its text.
struct FormMessage {
  std::string title;
  std::string text;
  bool operator==(const FormMessage&) const = default;
};

/// How a conversion went. `converted` is false after a "Job error" (a numeric entry that
/// does not read as its type, or an unknown field type): later fields were not converted.
/// `in_range` is false when some value lay outside its range (the value is still stored).
struct Conversion {
  bool converted = true;
  bool in_range = true;
  std::vector<FormMessage> messages;
  bool ok() const { return converted && in_range; }
};

class FormModel {
 public:
  /// A form from a tool's table. The label-to-key map is built from the labels as given;
  /// then, when `picture` is defined, the picture override fills the sizes in inches
  /// (`inch`) or millimetres. Entries start empty and unjudged; fill_defaults() fills them.
  explicit FormModel(FormTable table, const Picture& picture = {}, bool inch = false);

  const FormTable& table() const { return m_table; }
  const std::map<std::string, std::string>& reversed_fields() const { return m_reversed_fields; }

  /// The entry text of a field (empty for an unknown key).
  const std::string& entry(const std::string& key) const;
  /// Replaces an entry's text and validates it. Unknown keys are ignored.
  void set_entry(const std::string& key, std::string text);
  /// The validation state: "", "OK", "OK    " or "Invalid".
  const std::string& state(const std::string& key) const;
  /// Whether the entry shows the red border.
  bool border(const std::string& key) const;
  /// True while no field is "Invalid": Submit and Save settings are enabled.
  bool valid() const;

  /// The value of the selected choice of a group, as text (a text that matches no choice
  /// is kept: no choice is shown selected then).
  const std::string& group_value(const std::string& name) const;
  void select(const std::string& name, std::string value_text);
  /// The choice of a group whose value's text equals the group's value, if any.
  const Choice* selected_choice(const std::string& name) const;

  /// Every field's default into its entry (field by field, each validated) and every
  /// group's default selected: the initial fill and "Reset to default values".
  void fill_defaults();
  /// Empties every entry; radio groups stay.
  void clear();

  /// The lines a settings file gets: each field's label and entry, then each group.
  std::vector<SettingsLine> lines() const;
  /// Opens settings-file lines: records what the file gave, then puts every value into
  /// the entries, converting lengths between millimetres and inches, and selects the
  /// groups. No range check is made here; the next validation and conversion report.
  void open(const std::vector<SettingsLine>& lines);
  /// What the last open() gave (values as text, units per field read from the file).
  const OpenedSettings& opened() const { return m_opened; }

  /// Converts the entries into settings and settings_converted (see the file comment).
  Conversion get_settings();
  const Settings& settings() const { return m_settings; }
  const Settings& settings_converted() const { return m_settings_converted; }

  /// The text of the settings display, in the paragraph notation of text windows:
  /// help_name + " settings", a blank line, then "label: value" per stored setting.
  std::string settings_display() const;

 private:
  struct EntryData {
    std::string text;
    std::string state;
    bool border = true;
  };
  void validate(const Field& field, EntryData& entry);

  FormTable m_table;
  std::map<std::string, std::string> m_reversed_fields;
  std::map<std::string, EntryData> m_entries;
  std::map<std::string, std::string> m_group_values;
  OpenedSettings m_opened;
  Settings m_settings;
  Settings m_settings_converted;
};

/// Reads a settings file saved by a form built from `table`, in either length unit, and
/// converts it as a submit would. Throws SettingsFileError when the file cannot be read,
/// when an entry does not convert or when a value is out of range (the message names the
/// file and gives the form's messages).
Settings read_converted_settings(const FormTable& table, const std::filesystem::path& path);

}  // namespace lenticular
