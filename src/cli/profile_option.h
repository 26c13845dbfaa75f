// SPDX-License-Identifier: GPL-3.0-or-later
// --profile NAME: the numbers a lens and printer profile holds fill a command's settings,
// as choosing the profile at the top of the tool's form fills them in the window. Where a
// settings file is given too, the profile's numbers replace the file's; options given on
// the command line win over both.
#pragma once

#include <filesystem>
#include <optional>

#include "cli/command.h"
#include "lenticular/profiles/profile.h"
#include "lenticular/settings/form_model.h"

namespace cli {

/// The profiles folder of this user's data folder, made with the generic lenses when it
/// does not exist yet.
std::filesystem::path batch_profiles_folder();

/// The profile --profile names, or nothing without the option. Throws ProfileError when
/// there is no such profile (or its file is damaged).
std::optional<lenticular::Profile> profile_option(const Args& args);

/// Puts the profile's numbers into the form's entries, but not into those an option of the
/// command line gives.
void fill_from_profile(lenticular::FormModel& model, const lenticular::Profile& profile, const Args& args);

/// The help line of --profile.
extern const char* const profile_option_help;

}  // namespace cli
