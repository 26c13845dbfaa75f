// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/form_options.h"

#include <algorithm>
#include <cctype>
#include <iostream>
#include <stdexcept>

#include "cli/profile_option.h"
#include "lenticular/numbers.h"
#include "lenticular/settings/form_model.h"
#include "lenticular/settings/settings_file.h"
#include "lenticular/units.h"

namespace cli {

namespace {

// Inch lines of a settings file rewritten as the millimetre lines of the same fields, the
// length multiplied exactly; values that are not numbers pass unchanged for the form to
// report.
std::vector<lenticular::SettingsLine> in_millimetres(const lenticular::FormTable& table,
                                                     std::vector<lenticular::SettingsLine> lines) {
  const auto reversed = lenticular::reversed_fields_dict(table.fields);
  for (lenticular::SettingsLine& line : lines) {
    if (lenticular::label_unit(line.name) != lenticular::LengthUnit::Inch) continue;
    const auto key = reversed.find(line.name);
    if (key == reversed.end()) continue;
    const lenticular::Field* field = table.field(key->second);
    line.name = field->label;
    if (const auto inches = lenticular::parse_decimal(line.value))
      line.value = lenticular::format_decimal(*inches * lenticular::mm_per_inch);
  }
  return lines;
}

}  // namespace

std::string group_option(const std::string& group_name) {
  std::string option;
  for (char c : group_name)
    option += c == ' ' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return option;
}

std::vector<std::string> form_options(const lenticular::FormTable& table) {
  std::vector<std::string> names{"settings"};
  if (lenticular::takes_profile(table)) names.push_back("profile");
  for (const lenticular::Field& field : table.fields) names.push_back(field.key);
  for (const lenticular::RadioGroup& group : table.groups) names.push_back(group_option(group.name));
  return names;
}

void allow_form_options(const Args& args, const lenticular::FormTable& table,
                        std::initializer_list<std::string> extra) {
  std::vector<std::string> known = form_options(table);
  known.insert(known.end(), extra);
  args.allow_only(known);
}

std::string form_options_help(const lenticular::FormTable& table) {
  std::string text = "  --settings FILE  a settings file saved by the tool's form (lengths in mm or inches)\n";
  if (lenticular::takes_profile(table)) text += profile_option_help;
  for (const lenticular::Field& field : table.fields) {
    // A number without a default must be given (form_settings refuses it empty).
    std::string shown = lenticular::value_text(field.default_value);
    if (shown.empty() && field.type != "text") shown = "required";
    text += "  --" + field.key + "  " + field.label + (shown.empty() ? "" : " [" + shown + "]") + "\n";
  }
  for (const lenticular::RadioGroup& group : table.groups) {
    text += "  --" + group_option(group.name) + "  " + group.name + ":";
    for (const lenticular::Choice& choice : group.choices)
      text += " " + lenticular::value_text(choice.value) + " (" + choice.label + ")";
    text += " [" + lenticular::value_text(group.default_value) + "]\n";
  }
  return text;
}

lenticular::Settings form_settings(const lenticular::FormTable& table, const Args& args) {
  lenticular::FormModel model(table);
  model.fill_defaults();
  if (args.has("settings")) {
    const auto lines = lenticular::read_settings_file(args.text("settings"));
    lenticular::require_form_lines(table, lines, args.text("settings"));
    model.open(in_millimetres(table, lines));
  }
  if (const auto profile = profile_option(args)) fill_from_profile(model, *profile, args);

  for (const lenticular::Field& field : table.fields)
    if (args.has(field.key)) model.set_entry(field.key, args.text(field.key));
  for (const lenticular::RadioGroup& group : table.groups) {
    const std::string option = group_option(group.name);
    if (!args.has(option)) continue;
    const std::string value = args.text(option);
    const bool known =
        std::any_of(group.choices.begin(), group.choices.end(),
                    [&](const lenticular::Choice& c) { return lenticular::value_text(c.value) == value; });
    if (!known) {
      std::string choices;
      for (const lenticular::Choice& c : group.choices)
        choices += (choices.empty() ? "" : ", ") + lenticular::value_text(c.value);
      throw UsageError("Option --" + option + " must be one of " + choices + ", not \"" + value + "\"");
    }
    model.select(group.name, value);
  }

  for (const lenticular::Field& field : table.fields)
    if (field.type != "text" && model.entry(field.key).empty())
      throw UsageError("Option --" + field.key + " (" + field.label + ") is required");

  const lenticular::Conversion conversion = model.get_settings();
  if (!conversion.ok()) {
    std::string text;
    for (const lenticular::FormMessage& m : conversion.messages)
      text += (text.empty() ? "" : "; ") + m.title + ": " + m.text;
    throw std::runtime_error(text);
  }
  return model.settings_converted();
}

}  // namespace cli
