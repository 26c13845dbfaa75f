// SPDX-License-Identifier: GPL-3.0-or-later
// A tool's settings form on the command line: the form's fields become options named
// after their keys (--ppi 600, --center_lpi 40), its radio groups options named after the
// group in lower case with hyphens (--theme dark, --pattern-type WOB), and --settings FILE
// opens a settings file saved by the tool's form first, so options override the file.
// A form that asks for a lens or printer number also takes --profile NAME (profile_option.h).
//
// Lengths on the command line are in millimetres. A file saved by a form asking inches is
// accepted: its lengths are converted exactly (× 25.4) before they fill the form. The
// values are then checked by the form's own rule, and converted as a submit of the form
// would: a refused value fails with the form's sentence and where the value came from
// ("Pitch scale (1/inch/division) must be between 0.0001 and 1; 3 was entered (--scale)").
// A command may name an option otherwise than after its key (OptionNames).
// --save-settings FILE writes the settings a job would use, as the form saves them, and
// stops: the file opens in the tool's form in the window, and in --settings again.
#pragma once

#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "cli/command.h"
#include "lenticular/settings/form_table.h"
#include "lenticular/settings/setting_value.h"

namespace cli {

/// Thrown by form_settings after --save-settings has written its file: the command stops
/// there with status 0.
struct SettingsSaved {
  std::string file;
};

/// Option names a command gives fields or groups instead of their usual ones, by key or
/// group name ("Sequence direction" → "direction"); an empty name gives no option.
using OptionNames = std::map<std::string, std::string>;

/// The option name of a radio group: "Pattern type" → "pattern-type".
std::string group_option(const std::string& group_name);

/// The option of a field key or group name: from `names`, else the key, else the group's.
std::string option_name(const lenticular::FormTable& table, const std::string& key, const OptionNames& names = {});

/// The options a form accepts: every field's and group's option, and "settings".
std::vector<std::string> form_options(const lenticular::FormTable& table, const OptionNames& names = {});

/// Refuses any option other than the form's and the command's own `extra` ones.
void allow_form_options(const Args& args, const lenticular::FormTable& table,
                        std::initializer_list<std::string> extra = {});

/// The help line of --save-settings.
extern const char* const save_settings_help;

/// One line per option for a command's help, with the form's label (its unit included)
/// and default: "--ppi  Printing density (pixels/inch) [600]".
std::string form_options_help(const lenticular::FormTable& table);

/// The converted settings (lengths in mm) from --settings and then the options, which win,
/// as the form would submit them. `table` is the form asking millimetres. Throws
/// UsageError for a missing number or a group option that is none of its choices (a
/// choice may be given by its value or its label), and std::runtime_error with the form's
/// sentences when a value is refused; lenticular::SettingsFileError when the file cannot
/// be read or holds none of the form's settings. With --save-settings FILE the accepted
/// settings are written to FILE as the form saves them (millimetre labels) and
/// SettingsSaved is thrown: the job does not run.
lenticular::Settings form_settings(const lenticular::FormTable& table, const Args& args,
                                   const OptionNames& names = {});

}  // namespace cli
