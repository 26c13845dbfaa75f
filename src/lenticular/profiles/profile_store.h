// SPDX-License-Identifier: GPL-3.0-or-later
// The profiles folder: one profile per file, "<name>.txt", in the "profiles" folder of the
// data folder. The folder is made with a starter set of generic lenses the first time it
// is asked for; from then on it holds what the user keeps (a generic entry deleted stays
// deleted).
//
// Reading the folder never fails for one bad file: a file that cannot be read, holds a
// refused value or is not a profile at all is reported by name and skipped, and the others
// are listed. A name is unique in the folder: the first file (in file-name order) that
// gives it wins and a later one is reported.
//
// Errors of single operations (a missing profile, a name already taken, a file that cannot
// be written) throw ProfileError with a message that names the profile or file.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "lenticular/profiles/profile.h"

namespace lenticular {

/// The nominal pitches of the generic lens entries (lpi).
const std::vector<int>& starter_pitches();

/// The generic entry of a nominal pitch: "Generic 40 lpi", lens "40 lpi lenticular",
/// nominal pitch 40, no measurement.
Profile generic_profile(int lpi);

/// The profiles folder of a data folder.
std::filesystem::path profiles_folder(const std::filesystem::path& data_folder);

/// Makes `folder` with the generic entries when it does not exist yet. Throws ProfileError
/// when it cannot be made.
void ensure_profiles_folder(const std::filesystem::path& folder);

struct ProfileShelf {
  std::vector<Profile> profiles;  ///< by name
  std::vector<std::string> damaged;  ///< one message per file skipped, naming the file
};

/// Every profile of `folder` (a missing folder holds none).
ProfileShelf read_profiles(const std::filesystem::path& folder);

/// Reads one profile file (for import, or a file of the folder). Throws ProfileError naming
/// the file when it cannot be read, holds a refused value or is not a profile.
Profile read_profile_file(const std::filesystem::path& file);

/// Writes a profile file (export, and the folder's own files). Throws ProfileError.
void write_profile_file(const std::filesystem::path& file, const Profile& profile);

/// The profile called `name`. Throws ProfileError when there is none or its file is
/// damaged (the message says which).
Profile find_profile(const std::filesystem::path& folder, const std::string& name);

/// Whether a profile called `name` is in `folder`.
bool has_profile(const std::filesystem::path& folder, const std::string& name);

/// Writes `profile` into the folder, replacing its earlier self. When `old_name` is given
/// and differs (a rename), the file of the old name goes once the new one is written;
/// a rename onto a name another profile has is refused.
void save_profile(const std::filesystem::path& folder, const Profile& profile, const std::string& old_name = {});

/// Removes the profile called `name`. Throws ProfileError when there is none.
void delete_profile(const std::filesystem::path& folder, const std::string& name);

/// A name not used in the folder, for a copy of `name`: "<name> copy", "<name> copy 2", …
std::string copy_name(const std::filesystem::path& folder, const std::string& name);

/// Reads `file` and keeps it in the folder under the name it holds (or its file name).
/// A profile of that name is replaced only when `replace`; otherwise the import is refused.
/// Returns the profile kept.
Profile import_profile(const std::filesystem::path& folder, const std::filesystem::path& file, bool replace);

/// Writes the profile called `name` to `file`.
void export_profile(const std::filesystem::path& folder, const std::string& name, const std::filesystem::path& file);

}  // namespace lenticular
