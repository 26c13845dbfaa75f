// SPDX-License-Identifier: GPL-3.0-or-later
// The settings form without widgets: entry texts, live validation, radio-group values,
// settings files and the conversion into keyed settings. The GUI form binds its widgets to
// one of these; the command line uses it alone to read a settings file.
//
// Validation, run whenever an entry's text changes, by the one rule of field_check.h:
// - a "text" field becomes "OK" (no border) and its text is stored in settings at once;
// - a numeric field the rule accepts becomes "OK    " ("OK" and four spaces; no border);
//   one that reads as a number the rule refuses (out of range, or a fraction in a
//   whole-number field) becomes "Refused" (red border); one that is not a number (empty
//   included) becomes "Invalid" (red border). refusal() says why in either case;
// - the form is valid (Submit enabled) while no field is "Invalid": a refused number is
//   reported when the user submits, and the form then stays as it is. A field never
//   judged has the state "" and a red border.
//
// Conversion (get_settings): when the rule refuses any field or group nothing is stored
// and the refusals are returned; otherwise fields in order, then groups, with lengths
// labelled "(inch)" multiplied by 25.4 in settings_converted. Messages are returned, not
// shown: the caller puts them in front of the user (or, on the command line, into an
// error).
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
inline const std::string state_refused = "Refused";

/// A value the form refuses: the field's key (or the group's name), the title of the
/// message box ("Input error") and the rule's sentence.
struct Refusal {
  std::string key;
  std::string title;
  std::string text;
  bool operator==(const Refusal&) const = default;
};

/// How a conversion went: converted when nothing was refused.
struct Conversion {
  std::vector<Refusal> refusals;
  bool ok() const { return refusals.empty(); }
};

/// The refusals as one text, one sentence a line.
std::string refusal_text(const std::vector<Refusal>& refusals);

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
  /// The validation state: "", "OK", "OK    ", "Refused" or "Invalid".
  const std::string& state(const std::string& key) const;
  /// Why the rule refuses the entry of field `key` or the value of group `key`, or nothing.
  std::optional<std::string> refusal(const std::string& key) const;
  /// Every refusal of the form: fields in order, then groups.
  std::vector<Refusal> refusals() const;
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
  /// Nothing is stored when a value is refused.
  Conversion get_settings();
  const Settings& settings() const { return m_settings; }
  const Settings& settings_converted() const { return m_settings_converted; }

  /// The text of the settings display, in the paragraph notation of text windows:
  /// help_name + " settings", a blank line, then "label: value" per stored setting, a
  /// choice shown by its label ("Fitting: Fit to vertical").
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
/// converts it as a submit would. Throws SettingsFileError when the file cannot be read or
/// holds none of the form's settings, or when a value is refused (the message names the
/// file and gives the rule's sentences).
Settings read_converted_settings(const FormTable& table, const std::filesystem::path& path);

}  // namespace lenticular
