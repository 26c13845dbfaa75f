// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/profile_option.h"

#include "lenticular/profiles/profile_store.h"
#include "lenticular/settings/data_folder.h"

namespace cli {

// Finds the profile that --profile names and copies its entries into a form. The folder is ensured
// before it is returned, so profile_option can search it at once.
std::filesystem::path batch_profiles_folder() {
  const std::filesystem::path folder = lenticular::profiles_folder(lenticular::user_data_folder());
  lenticular::ensure_profiles_folder(folder);
  return folder;
}

std::optional<lenticular::Profile> profile_option(const Args& args) {
  if (!args.has("profile")) return std::nullopt;
  return lenticular::find_profile(batch_profiles_folder(), args.text("profile"));
}

// Entries overwrite what the model holds unless args has their key, so a settings file must be
// loaded into the model before this call.
void fill_from_profile(lenticular::FormModel& model, const lenticular::Profile& profile, const Args& args) {
  for (const auto& [key, text] : lenticular::profile_entries(profile, model.table()))
    if (!args.has(key)) model.set_entry(key, text);
}

const char* const profile_option_help =
    "  --profile NAME  a lens and printer profile (korvane-batch profiles list): its numbers fill the "
    "settings it has, over a settings file; options given win\n";

}  // namespace cli
