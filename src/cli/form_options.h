// SPDX-License-Identifier: GPL-3.0-or-later
// A tool's settings form on the command line: the form's fields become options named
// after their keys (--ppi 600, --center_lpi 40), its radio groups options named after the
// group in lower case with hyphens (--theme dark, --pattern-type WOB), and --settings FILE
// opens a settings file saved by the tool's form first, so options override the file.
// A form that asks for a lens or printer number also takes --profile NAME (profile_option.h).
//
// Lengths on the command line are in millimetres. A file saved by a form asking inches is
// accepted: its lengths are converted exactly (× 25.4) before they fill the form. The
// values are then checked and converted as a submit of the form would: an entry out of
// range fails with the form's message ("Input error: Value of Pitch scale
// (1/inch/division) is out of range").
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "cli/command.h"
#include "lenticular/settings/form_table.h"
#include "lenticular/settings/setting_value.h"

namespace cli {

/// The option name of a radio group: "Pattern type" → "pattern-type".
std::string group_option(const std::string& group_name);

/// The options a form accepts: every field key, every group option and "settings".
std::vector<std::string> form_options(const lenticular::FormTable& table);

/// Refuses any option other than the form's and the command's own `extra` ones.
void allow_form_options(const Args& args, const lenticular::FormTable& table,
                        std::initializer_list<std::string> extra = {});

/// One line per option for a command's help, with the form's label (its unit included)
/// and default: "--ppi  Printing density (pixels/inch) [600]".
std::string form_options_help(const lenticular::FormTable& table);

/// The converted settings (lengths in mm) from --settings and the options, as the form
/// would submit them. `table` is the form asking millimetres. Throws UsageError for a
/// missing number or a group value that is not one of its choices, and std::runtime_error
/// with the form's messages when a value does not convert or is out of range;
/// lenticular::SettingsFileError when the file cannot be read.
lenticular::Settings form_settings(const lenticular::FormTable& table, const Args& args);

}  // namespace cli
