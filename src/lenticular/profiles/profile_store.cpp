// SPDX-License-Identifier: GPL-3.0-or-later
#include "lenticular/profiles/profile_store.h"

#include <algorithm>

namespace lenticular {

namespace fs = std::filesystem;

namespace {

// Keeps profiles as text files in one folder and finds, saves, renames, copies, imports and
// deletes them by name. Folder contents are not held between calls: each operation that looks up a
// name reads the folder again, so changes made on disk count at the next call. That reading pairs
// each profile with the file it came from, because the two names may differ, and collects a
// message for each file it skips. Saving and importing first make sure the folder exists, then
// read it, choose the target file and write.
struct StoredProfile {
  Profile profile;
  fs::path file;
};

// As read_folder returns it, names in stored are unique and in list order, and damaged holds the
// messages for skipped files.
struct Folder {
  std::vector<StoredProfile> stored;
  std::vector<std::string> damaged;
};

// A failed file test counts as "not a regular file", so such an entry is passed over silently. The
// extension is compared with its case, so "a.TXT" is not a profile file.
bool is_profile_file(const fs::directory_entry& entry) {
  std::error_code error;
  const std::string name = entry.path().filename().string();
  // Hidden files include the temporary files of a write in progress.
  return entry.is_regular_file(error) && entry.path().extension() == ".txt" && !name.starts_with(".");
}

Folder read_folder(const fs::path& folder) {
  Folder result;
  std::error_code error;
  if (!fs::is_directory(folder, error)) return result;
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(folder, error))
    if (is_profile_file(entry)) files.push_back(entry.path());
  if (error) throw ProfileError("Cannot read the profiles folder " + folder.string() + ": " + error.message());
  // Directory order is unspecified. Sorting makes the rule for duplicate names repeatable: if
  // "a.txt" and "b.txt" both hold "Lens A", the one in "a.txt" is kept.
  std::sort(files.begin(), files.end());
  for (const fs::path& file : files) {
    try {
      Profile profile = read_profile_file(file);
      const auto same = std::find_if(result.stored.begin(), result.stored.end(),
                                     [&](const StoredProfile& s) { return s.profile.name() == profile.name(); });
      if (same != result.stored.end()) {
        result.damaged.push_back("Profile file " + file.string() + ": the name \"" + profile.name() +
                                 "\" is already used by " + same->file.filename().string());
        continue;
      }
      result.stored.push_back({std::move(profile), file});
    } catch (const ProfileError& e) {
      // One bad file becomes a message and the loop goes on, which relies on read_profile_file
      // reporting its failures as ProfileError.
      result.damaged.push_back(e.what());
    }
  }
  // The second sort is for display: by path "Generic 100 lpi.txt" precedes "Generic 15 lpi.txt",
  // by profile name it follows.
  std::sort(result.stored.begin(), result.stored.end(),
            [](const StoredProfile& a, const StoredProfile& b) { return profile_name_less(a.profile.name(), b.profile.name()); });
  return result;
}

// The pointer leads into the given Folder, so callers must keep that Folder alive while they use
// it. Names must match exactly, including case.
const StoredProfile* stored_named(const Folder& folder, const std::string& name) {
  for (const StoredProfile& stored : folder.stored)
    if (stored.profile.name() == name) return &stored;
  return nullptr;
}

// The file a profile of this name is kept in: its present file, else "<name>.txt". A
// damaged file that happens to bear the name is never overwritten: the user may still
// mend it.
fs::path file_for(const fs::path& folder, const Folder& read, const std::string& name) {
  // A profile "Shop A" read from "old.txt" is written back to "old.txt", so saving does not leave
  // a second file with the same name inside.
  if (const StoredProfile* stored = stored_named(read, name)) return stored->file;
  const fs::path file = folder / (name + ".txt");
  std::error_code error;
  if (fs::exists(file, error))
    throw ProfileError("Cannot keep the profile \"" + name + "\": " + file.string() +
                       " is in the way (a damaged profile or another file); rename or remove it first");
  return file;
}

// The messages name their files, so a search for "Lens A" also finds the complaint about a damaged
// "Lens A.txt" and can tell the user why the profile is absent.
std::string no_profile(const Folder& read, const std::string& name) {
  std::string message = "There is no profile named \"" + name + "\"";
  for (const std::string& damaged : read.damaged)
    if (damaged.find(name) != std::string::npos) return message + " that can be read (" + damaged + ")";
  return message;
}

}  // namespace

const std::vector<int>& starter_pitches() {
  static const std::vector<int> pitches{10, 15, 20, 25, 30, 40, 50, 60, 62, 75, 100};
  return pitches;
}

// The measured pitch stays empty, so forms get the nominal value and the status says "not
// measured".
Profile generic_profile(int lpi) {
  Profile profile("Generic " + std::to_string(lpi) + " lpi");
  profile.set_text("lens", std::to_string(lpi) + " lpi lenticular");
  profile.set_number("nominal_lpi", lpi);
  profile.set_text("notes", "Generic entry. Measure the pitch on your printer and save it here");
  return profile;
}

fs::path profiles_folder(const fs::path& data_folder) { return data_folder / "profiles"; }

void ensure_profiles_folder(const fs::path& folder) {
  std::error_code error;
  // An existing folder is left alone even when empty; otherwise deleted starter entries would
  // return.
  if (fs::exists(folder, error)) return;
  // create_directories also returns false when the folder is already there, so only a false result
  // with an error is a failure.
  if (!fs::create_directories(folder, error) && error)
    throw ProfileError("Cannot make the profiles folder " + folder.string() + ": " + error.message());
  for (const int lpi : starter_pitches()) {
    const Profile profile = generic_profile(lpi);
    write_profile_file(folder / (profile.name() + ".txt"), profile);
  }
}

ProfileShelf read_profiles(const fs::path& folder) {
  Folder read = read_folder(folder);
  ProfileShelf shelf;
  for (StoredProfile& stored : read.stored) shelf.profiles.push_back(std::move(stored.profile));
  shelf.damaged = std::move(read.damaged);
  return shelf;
}

// Turns settings file errors into ProfileError, so callers have one type to catch. The file name
// without its extension serves when the file gives no name.
Profile read_profile_file(const fs::path& file) {
  std::vector<SettingsLine> lines;
  try {
    lines = read_settings_file(file);
  } catch (const SettingsFileError& e) {
    throw ProfileError(std::string("Profile file ") + file.string() + " cannot be read: " + e.what());
  }
  return Profile::from_lines(lines, file.stem().string(), "Profile file " + file.string());
}

void write_profile_file(const fs::path& file, const Profile& profile) {
  try {
    write_settings_file(file, profile.lines());
  } catch (const SettingsFileError& e) {
    throw ProfileError(e.what());
  }
}

Profile find_profile(const fs::path& folder, const std::string& name) {
  const Folder read = read_folder(folder);
  if (const StoredProfile* stored = stored_named(read, name)) return stored->profile;
  throw ProfileError(no_profile(read, name));
}

bool has_profile(const fs::path& folder, const std::string& name) {
  return stored_named(read_folder(folder), name) != nullptr;
}

// With no old name, or the same one, this replaces the stored profile of that name or adds a new
// one.
void save_profile(const fs::path& folder, const Profile& profile, const std::string& old_name) {
  ensure_profiles_folder(folder);
  const Folder read = read_folder(folder);
  const bool renamed = !old_name.empty() && old_name != profile.name();
  // Tested before anything is written, so a refused rename leaves both profiles as they were.
  if (renamed && stored_named(read, profile.name()))
    throw ProfileError("There is a profile named \"" + profile.name() + "\" already");
  // The new file is written before the old one is removed, so a failed write still leaves the
  // profile under its old name.
  write_profile_file(file_for(folder, read, profile.name()), profile);
  if (!renamed) return;
  if (const StoredProfile* old = stored_named(read, old_name)) {
    std::error_code error;
    fs::remove(old->file, error);
    if (error) throw ProfileError("Cannot remove " + old->file.string() + ": " + error.message());
  }
}

void delete_profile(const fs::path& folder, const std::string& name) {
  const Folder read = read_folder(folder);
  const StoredProfile* stored = stored_named(read, name);
  if (!stored) throw ProfileError(no_profile(read, name));
  std::error_code error;
  // A file that has vanished since the folder was read is no error for remove, so the deletion
  // still succeeds.
  fs::remove(stored->file, error);
  if (error) throw ProfileError("Cannot remove " + stored->file.string() + ": " + error.message());
}

std::string copy_name(const fs::path& folder, const std::string& name) {
  const Folder read = read_folder(folder);
  std::string candidate = name + " copy";
  // Counting starts at 2 because the plain "copy" is the first: with "Lens A copy" taken, the
  // result is "Lens A copy 2".
  for (int n = 2; stored_named(read, candidate); ++n) candidate = name + " copy " + std::to_string(n);
  return candidate;
}

Profile import_profile(const fs::path& folder, const fs::path& file, bool replace) {
  // The file is read first, so an unreadable one fails before the folder is made or changed.
  const Profile profile = read_profile_file(file);
  ensure_profiles_folder(folder);
  const Folder read = read_folder(folder);
  if (const StoredProfile* stored = stored_named(read, profile.name())) {
    if (!replace) throw ProfileError("There is a profile named \"" + profile.name() + "\" already");
    std::error_code error;
    // When the chosen file is the stored one itself, perhaps by another path, there is nothing to
    // copy and the write is skipped.
    if (fs::equivalent(stored->file, file, error)) return profile;
  }
  write_profile_file(file_for(folder, read, profile.name()), profile);
  return profile;
}

void export_profile(const fs::path& folder, const std::string& name, const fs::path& file) {
  // The profile is found before writing starts, so an unknown name throws and leaves the target
  // file untouched.
  write_profile_file(file, find_profile(folder, name));
}

}  // namespace lenticular
