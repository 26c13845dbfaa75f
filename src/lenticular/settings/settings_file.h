// SPDX-License-Identifier: GPL-3.0-or-later
// Settings files: plain text, one "label:value" line per item, each ended by a line feed,
// fields first (label as the form shows it, value as typed), then radio groups (group
// name, value of the selected choice). No header, no version: a file opens in any form
// whose labels match, in either length unit.
//
// Reading: lines may end in LF, CR LF or CR alone. The name is the text before the first
// ":", the value the text between the first and the second ":" (or the end of the line),
// trimmed of surrounding white space. Lines without ":" are skipped. A form finds its
// fields by name whatever the case and spacing, under the field's key or any label the
// field has had (see reversed_fields_dict), and its groups by name; a group's value may be
// the choice's value or its label. Bytes are kept as they are (the program's own labels and
// values are plain ASCII; other text passes through unchanged).
//
// Errors: a file that cannot be read or written throws SettingsFileError naming the file
// and the cause.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "lenticular/settings/form_table.h"
#include "lenticular/settings/settings_error.h"

namespace lenticular {

struct SettingsLine {
  std::string name;
  std::string value;
  bool operator==(const SettingsLine&) const = default;
};

/// The lines of a settings text (see the file rules above).
std::vector<SettingsLine> parse_settings_text(std::string_view text);
/// The text of a settings file: "name:value\n" per line.
std::string settings_text(const std::vector<SettingsLine>& lines);

/// Reads and parses a settings file. Throws SettingsFileError when it cannot be read or is
/// larger than 1 MB (no settings file is).
std::vector<SettingsLine> read_settings_file(const std::filesystem::path& path);
/// Overwrites a settings file. Throws SettingsFileError when it cannot be written.
void write_settings_file(const std::filesystem::path& path, const std::vector<SettingsLine>& lines);

/// What a settings file gives a form: per field key and group name the text read, or the
/// table's default (as text) where the file had no line; per field key read from the file
/// the unit of the label found in the file (LengthUnit::None for a label without unit).
struct OpenedSettings {
  std::map<std::string, std::string> values;
  std::map<std::string, LengthUnit> units;
};

/// Matches the lines against the form: a name found in `reversed_fields` fills that field,
/// a group name fills the group (a choice's label becomes its value), other lines are
/// ignored, and what is missing takes the defaults of `table`.
OpenedSettings open_settings(const FormTable& table,
                             const std::map<std::string, std::string>& reversed_fields,
                             const std::vector<SettingsLine>& lines);

/// Throws SettingsFileError "Settings file <path> holds none of the settings of this form"
/// when no line names a field (in either length unit) or a radio group of `table`: the file
/// of another tool, or no settings file at all. The command line asks this of a file it is
/// given; the window opens such a file with the defaults, as it always has.
void require_form_lines(const FormTable& table, const std::vector<SettingsLine>& lines,
                        const std::filesystem::path& path);

/// The entry text for a value read in `file_unit` and shown in a form asking `form_unit`:
/// millimetres shown as inches are divided by 25.4 and rounded to two decimals (100 → 3.94);
/// inches shown as millimetres are multiplied by 25.4 and rounded to a whole number written
/// with one decimal (4 → 102.0); ties go to even. Anything else, and a value that does not
/// read as a number, is returned unchanged (the form then marks it invalid).
std::string opened_entry_text(const std::string& value, LengthUnit file_unit, LengthUnit form_unit);

}  // namespace lenticular
