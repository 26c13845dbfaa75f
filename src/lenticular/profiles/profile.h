// SPDX-License-Identifier: GPL-3.0-or-later
// A lens and printer profile: the numbers a user measured once for one lens on one
// printer (the true pitch from the calibration pattern, the views the printer resolves
// from the scan analysis, the ghosting factor g from the de-ghost pattern) beside the
// printer's densities and what the lens maker states, with where each measurement came
// from. Every form that asks for one of these numbers can take it from a profile.
//
// A profile is a settings file: one "label:value" line per item that has a value, in the
// order of profile_items(), then every line the program does not know, kept as it was read
// so a file written by a newer version or annotated by hand loses nothing when it is
// rewritten. A line is found by the item's label or its key, whatever the case and spacing.
// Numbers are checked when read and when set: a damaged profile names its file and the
// first value refused; a file holding no profile line at all is not a profile.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lenticular/settings/form_table.h"
#include "lenticular/settings/settings_file.h"

namespace lenticular {

/// A profile file that cannot be read, a value refused, or a name that cannot be a file's.
class ProfileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// The items of a profile, in file order, as form fields: key, label, type ("text",
/// "float", "integer") and the inclusive range of a number. Every number may be left
/// empty (not known); the name may not.
const std::vector<Field>& profile_items();

/// The item `key`, or null.
const Field* profile_item(std::string_view key);

class Profile {
 public:
  Profile() = default;
  /// An empty profile called `name` (checked as set_text("name", name) checks it).
  explicit Profile(const std::string& name);

  const std::string& name() const { return text("name"); }
  /// The text of an item, empty when it has none (numbers as read or set: "40.12").
  const std::string& text(std::string_view key) const;
  /// A number item's value, or nothing when it is empty.
  std::optional<double> number(std::string_view key) const;
  /// Sets an item from text, trimmed; empty clears it. Throws ProfileError naming the
  /// item's label when the value is refused (see profile_refusal).
  void set_text(std::string_view key, std::string_view value);
  /// Sets a number item, written in its shortest form (40.12, 720.0, 12 for whole items).
  void set_number(std::string_view key, double value);

  /// The lines of the file: the items with a value in profile_items() order, then the
  /// lines kept from the file.
  std::vector<SettingsLine> lines() const;
  /// A profile from the lines of a file. Lines that name no item are kept. A name missing
  /// from the file is taken from `fallback_name` (the file's name without ".txt"). Throws
  /// ProfileError "<what>: …" when a value is refused or no line names an item.
  static Profile from_lines(const std::vector<SettingsLine>& lines, const std::string& fallback_name,
                            const std::string& what);

  /// The pitch that forms get: the measured one, else the nominal one.
  std::optional<double> pitch() const;
  /// Whether the pitch was measured on the printer.
  bool pitch_measured() const { return number("lpi").has_value(); }

  /// Records a pitch measured with `pattern` (a description of the calibration pattern) on
  /// `date` (empty: today, as profile_today() gives it).
  void record_pitch(double lpi, const std::string& pattern, const std::string& date = {});

  bool operator==(const Profile&) const = default;

 private:
  std::map<std::string, std::string, std::less<>> m_values;
  std::vector<SettingsLine> m_other_lines;
};

/// Why `value` is refused for the profile item `item`, or nothing. Empty is accepted but
/// for the name; text may not hold ":" (a settings value ends at the next colon) or a control
/// character; the name must also be usable as a file name (no "/" or "\", not starting with ".",
/// at most 100 characters).
std::optional<std::string> profile_refusal(const Field& item, std::string_view value);

/// What an item accepts, for messages and help: "a number, at least 1", "a whole number,
/// at least 1", "a number between 1 and 180", "text".
std::string profile_accepts(const Field& item);

/// The order of names in lists: as text, but runs of digits by their value ("Generic 15
/// lpi" before "Generic 100 lpi").
bool profile_name_less(const std::string& a, const std::string& b);

/// Today's date as profiles record it: "YYYY-MM-DD".
std::string profile_today();

/// "40.12 lpi, measured 2026-12-18" or, without a measured pitch, "not measured"
/// (after the nominal pitch when there is one: "40.0 lpi nominal, not measured").
std::string pitch_status(const Profile& profile);

/// One line for a list: the name, then what it is for and the pitch status:
/// "Shop 720 A: Epson 7900, Lens A, 40.12 lpi, measured 2026-12-18".
std::string profile_summary(const Profile& profile);

/// Every item with its label, one "label: value" line each, "not measured" for a pitch
/// never measured and "-" for other empty items, then the lines kept from the file.
std::string profile_description(const Profile& profile);

/// The form keys each profile number fills, by profile item key: the densities fill every
/// printing density field, the pitch every lens pitch field, and so on.
const std::map<std::string, std::vector<std::string>>& profile_form_keys();

/// The entry texts a profile gives the fields of `table`: for every field that one of the
/// profile's numbers fills and that the profile has, the number as the form shows it (a
/// length in the unit of the field's label; inches rounded to two decimals). Fields the
/// profile says nothing about are absent.
std::map<std::string, std::string> profile_entries(const Profile& profile, const FormTable& table);

/// Whether `table` asks for any number a profile can give.
bool takes_profile(const FormTable& table);

}  // namespace lenticular
