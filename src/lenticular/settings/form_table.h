// SPDX-License-Identifier: GPL-3.0-or-later
// The table with which a tool describes its settings form: fields, radio groups and form
// parameters. Labels, ranges and defaults are declared once, here, by each tool.
//
// Lengths: a field whose label ends in "(mm)" or "(inch)" holds a length in that unit; its
// min and max are in the same unit. Densities stay per inch whatever the unit.
#pragma once

#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lenticular/picture/picture.h"
#include "lenticular/settings/setting_value.h"

namespace lenticular {

inline constexpr double no_limit = std::numeric_limits<double>::infinity();

/// One entry of a form. `type` is "float", "integer" or "text"; a default of an empty
/// text leaves the entry empty; min and max bound numeric values inclusively.
/// `other_labels` are labels the field had before: a settings file saved under any of them
/// still fills the field.
struct Field {
  std::string key;
  std::string label;
  SettingValue default_value = std::string();
  std::string type = "float";
  double min = -no_limit;
  double max = no_limit;
  std::vector<std::string> other_labels = {};
};

/// One choice of a radio group: the label shown and the value delivered.
struct Choice {
  std::string label;
  SettingValue value = std::string();
};

/// A radio group; `name` is its caption and its settings key. `type` ("float", "integer",
/// "text") fixes the type of the delivered value; without it, a value that reads as a
/// number becomes a float and anything else stays text.
struct RadioGroup {
  std::string name;
  std::vector<Choice> choices;
  SettingValue default_value = std::string();
  std::optional<std::string> type = std::nullopt;
};

/// Form parameters. `comments` holds, per field key, a note shown right of the entry.
struct FormParams {
  int label_width = 32;  // characters
  int entry_width = 10;  // characters
  std::optional<std::string> help_text;
  std::string help_name;
  std::map<std::string, std::string> comments;
};

/// The label width, in characters, of forms on the platform `os` (the first five
/// characters of its name): 28 on "macOS", 32 elsewhere.
int label_width(const std::string& os);

/// The parameters of a tool's form on the platform `os`: labels label_width(os) characters
/// wide, entries 10, help under `help_name`.
FormParams form_params(const std::string& os, const std::string& help_name);

/// A titled part of a form, shown beside the rest: the keys of its fields and the names
/// of its radio groups. Sections only arrange the form; the fields and groups stay in the
/// table's order everywhere else (settings files, the settings display).
struct FormSection {
  std::string title;
  std::vector<std::string> fields;
  std::vector<std::string> groups;
};

struct FormTable {
  std::vector<Field> fields;
  std::vector<RadioGroup> groups;
  FormParams params;
  std::vector<FormSection> sections;

  const Field* field(const std::string& key) const;
  const RadioGroup* group(const std::string& name) const;
};

enum class LengthUnit { None, Millimetre, Inch };

/// The unit a label asks for: "(mm)" or "(inch)" at its very end, otherwise none.
LengthUnit label_unit(const std::string& label);

/// A setting as the form shows it, for messages: the label of the field `key` without its
/// length unit ("Picture width"; "Horizontal printing density (pixels/inch)"), or
/// `fallback` for a key the form has no field for.
std::string field_name(const FormTable& table, const std::string& key, const std::string& fallback);

/// A settings-file name as it is compared: trimmed, lower case, every run of spaces, tabs
/// and underscores one space ("Picture width (mm) " and "picture_width (MM)" match).
std::string settings_name(std::string_view name);

/// Map from every name a settings file may give a field under (see settings_name) to the
/// field's key. A field is found by its key ("lpi"), its label, the label's twin in the
/// other length unit ("Picture width (mm)" and "Picture width (inch)" both give "pictw"),
/// its other_labels, and, in a form that asks for the picture, every label the picture
/// forms give the lens field ("Measured pitch (1/inch)", "Lens lpi value or pitch
/// (1/inch)", …). So a file keeps opening whatever label its field had when it was saved.
std::map<std::string, std::string> reversed_fields_dict(const FormTable& table);

/// The key of the field a settings-file line names, or nothing.
std::optional<std::string> field_key(const std::map<std::string, std::string>& reversed_fields,
                                     std::string_view name);

/// The group a settings-file line names (by its name in any case or spelling that
/// settings_name matches), or null.
const RadioGroup* named_group(const FormTable& table, std::string_view name);

/// The value a settings file gives a group, as the group's own value text: the value of the
/// choice whose value or label matches it (as settings_name compares), or the text as it is
/// when none does (the check then refuses it).
std::string group_value_text(const RadioGroup& group, const std::string& text);

/// The first two fields of a form that asks for the picture: "Picture width (mm)" and
/// "Picture height (mm)" (or "(inch)" when `inch`), keys pictw and picth, empty, at least
/// 10 mm / 0.39 inch.
std::vector<Field> picture_size_fields(bool inch);

/// The radio group "Fitting": "Fit to horizontal" (fith, the default), "Fit to vertical"
/// (fitv), "Fit to frame" (no_fit).
RadioGroup fitting_group();

/// True when a form asks for the picture: it has the group "Fitting" and the fields
/// "pictw" and "picth".
bool asks_for_picture(const FormTable& table);

/// Fills a picture form from the defined picture: the "Fitting" default, the lens field
/// (relabelled as density or pitch, minimum 5) and both sizes, in inches (rounded to two
/// decimals, ties to even) when `inch` is true, else in millimetres. Does nothing unless
/// the picture is defined and asks_for_picture(table).
void apply_picture_override(FormTable& table, const Picture& picture, bool inch);

}  // namespace lenticular
