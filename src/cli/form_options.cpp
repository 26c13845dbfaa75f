// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/form_options.h"

#include <algorithm>
#include <cctype>
#include <iostream>
#include <stdexcept>

#include "cli/profile_option.h"
#include "lenticular/numbers.h"
#include "lenticular/settings/field_check.h"
#include "lenticular/settings/form_model.h"
#include "lenticular/settings/settings_file.h"
#include "lenticular/settings/text_file.h"
#include "lenticular/units.h"

namespace cli {

namespace {

// Inch lines of a settings file rewritten as the millimetre lines of the same fields, the
// length multiplied exactly; values that are not numbers pass unchanged for the form to
// report.
std::vector<lenticular::SettingsLine> in_millimetres(const lenticular::FormTable& table,
                                                     std::vector<lenticular::SettingsLine> lines) {
  // Built once, since every inch line needs the lookup from a file's name to a field key.
  const auto reversed = lenticular::reversed_fields_dict(table);
  for (lenticular::SettingsLine& line : lines) {
    if (lenticular::label_unit(lenticular::settings_name(line.name)) != lenticular::LengthUnit::Inch) continue;
    const auto key = lenticular::field_key(reversed, line.name);
    // A name that belongs to no field of this form stays untouched.
    if (!key) continue;
    const lenticular::Field* field = table.field(*key);
    // Only a field that asks millimetres is converted; multiplying for any other field would
    // change its meaning.
    if (lenticular::label_unit(field->label) != lenticular::LengthUnit::Millimetre) continue;
    // The label changes even when the value does not parse, so the bad text still reaches its
    // field and is refused there. A value of 0.5 inch becomes 12.7.
    line.name = field->label;
    if (const auto inches = lenticular::parse_decimal(line.value))
      line.value = lenticular::format_decimal(*inches * lenticular::mm_per_inch);
  }
  return lines;
}

}  // namespace

const char* const save_settings_help =
    "  --save-settings FILE  write the settings as the tool's form saves them (lengths in mm) and stop without "
    "running the job; the file opens in the form and in --settings\n";

std::string option_name(const lenticular::FormTable& table, const std::string& key, const OptionNames& names) {
  // An empty name found here is returned as it is, not replaced by the usual one: callers read it
  // as a group without an option.
  if (const auto named = names.find(key); named != names.end()) return named->second;
  return table.group(key) != nullptr ? group_option(key) : key;
}

std::string group_option(const std::string& group_name) {
  std::string option;
  for (char c : group_name)
    option += c == ' ' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return option;
}

std::vector<std::string> form_options(const lenticular::FormTable& table, const OptionNames& names) {
  std::vector<std::string> options{"settings", "save-settings"};
  if (lenticular::takes_profile(table)) options.push_back("profile");
  for (const lenticular::Field& field : table.fields) options.push_back(option_name(table, field.key, names));
  for (const lenticular::RadioGroup& group : table.groups)
    if (const std::string option = option_name(table, group.name, names); !option.empty()) options.push_back(option);
  return options;
}

void allow_form_options(const Args& args, const lenticular::FormTable& table,
                        std::initializer_list<std::string> extra) {
  // Checks against the usual names only. A command with its own OptionNames has to build its list
  // with form_options(table, names) and call allow_only itself.
  std::vector<std::string> known = form_options(table, {});
  known.insert(known.end(), extra);
  args.allow_only(known);
}

std::string form_options_help(const lenticular::FormTable& table) {
  std::string text = std::string("  --settings FILE  a settings file saved by the tool's form (lengths in mm or inches)\n") +
                     save_settings_help;
  if (lenticular::takes_profile(table)) text += profile_option_help;
  for (const lenticular::Field& field : table.fields) {
    // A number without a default must be given (form_settings refuses it empty).
    std::string shown = lenticular::value_text(field.default_value);
    // A text field may be left blank, so without a default it shows no bracket at all.
    if (shown.empty() && field.type != "text") shown = "required";
    const std::string accepts = field.type == "text" ? "" : ", " + lenticular::accepted_text(field);
    text += "  --" + field.key + "  " + field.label + accepts + (shown.empty() ? "" : " [" + shown + "]") + "\n";
  }
  for (const lenticular::RadioGroup& group : table.groups) {
    // Each choice is listed by value with its label in parentheses, as either is accepted on the
    // command line.
    text += "  --" + group_option(group.name) + "  " + group.name + ":";
    for (const lenticular::Choice& choice : group.choices)
      text += " " + lenticular::value_text(choice.value) + " (" + choice.label + ")";
    text += " [" + lenticular::value_text(group.default_value) + "]\n";
  }
  return text;
}

lenticular::Settings form_settings(const lenticular::FormTable& table, const Args& args, const OptionNames& names) {
  // The model is filled in layers, each overwriting the one before: defaults, settings file,
  // profile, then single options. With a default of 600, a file giving 720 and --ppi 300, the form
  // ends with 300. Checks run only on the final state, so a bad value in the file does no harm
  // once an option replaces it.
  lenticular::FormModel model(table);
  model.fill_defaults();
  if (args.has("settings")) {
    const auto lines = lenticular::read_settings_file(args.text("settings"));
    // Runs on the lines as read, before conversion renames any of them to the form's own labels.
    lenticular::require_form_lines(table, lines, args.text("settings"));
    model.open(in_millimetres(table, lines));
  }
  if (const auto profile = profile_option(args)) fill_from_profile(model, *profile, args);

  // Options win over the file: they fill the form after it.
  for (const lenticular::Field& field : table.fields)
    if (const std::string option = option_name(table, field.key, names); args.has(option))
      model.set_entry(field.key, args.text(option));
  for (const lenticular::RadioGroup& group : table.groups) {
    const std::string option = option_name(table, group.name, names);
    if (option.empty() || !args.has(option)) continue;
    // Brings a choice given by its label to its value, so the check and the selection below both
    // work on the value.
    const std::string value = lenticular::group_value_text(group, args.text(option));
    // A wrong choice stops at once as a usage error, status 2, whereas refused field values are
    // gathered below and end with status 1.
    if (const auto refused = lenticular::group_refusal(group, value))
      throw UsageError("Option --" + option + ": " + *refused);
    model.select(group.name, value);
  }

  // A value given and refused is reported before a value missing: it is the one to mend.
  std::vector<lenticular::Refusal> refused = model.refusals();
  // Blank fields are taken out here and left to the required check further down. With --ppi abc
  // and another number missing, the message speaks of ppi alone. Refusals whose key is not a field
  // are kept.
  std::erase_if(refused, [&](const lenticular::Refusal& r) {
    return table.field(r.key) != nullptr && lenticular::trimmed(model.entry(r.key)).empty();
  });
  if (!refused.empty()) {
    // The form's sentence, with where the value came from.
    std::string text;
    for (const lenticular::Refusal& refusal : refused) {
      const std::string option = option_name(table, refusal.key, names);
      // The option is tested first because it was filled in last and so is the source of the
      // value.
      const std::string from = !option.empty() && args.has(option) ? "--" + option
                               : args.has("settings")              ? "in " + args.text("settings")
                                                                   : "the default";
      // All refusals go into one message, joined by semicolons, so failures still print as a
      // single line.
      text += (text.empty() ? "" : "; ") + refusal.text + " (" + from + ")";
    }
    throw std::runtime_error(text);
  }
  for (const lenticular::Field& field : table.fields)
    if (field.type != "text" && lenticular::trimmed(model.entry(field.key)).empty())
      throw UsageError("Option --" + option_name(table, field.key, names) + " is required (" + field.label + ")");
  // Guards the agreement between the form's check and its conversion: once nothing is refused or
  // missing, every value should convert. It stands before the save so that no file is written from
  // settings that do not.
  if (!model.get_settings().ok()) throw std::logic_error("a form value passed its check but did not convert");
  if (args.has("save-settings")) {
    lenticular::write_settings_file(args.text("save-settings"), model.lines());
    // SettingsSaved does not derive from std::exception, so handlers for that type miss it;
    // run_command catches it by name, prints the file and returns 0.
    throw SettingsSaved{args.text("save-settings")};
  }
  return model.settings_converted();
}

}  // namespace cli
