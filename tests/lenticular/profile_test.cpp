// SPDX-License-Identifier: GPL-3.0-or-later
#include "lenticular/profiles/profile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "lenticular/display/lens_simulation_form.h"
#include "lenticular/interlace/interlace_form.h"
#include "lenticular/profiles/profile_store.h"
#include "lenticular/settings/form_model.h"
#include "support/temp_dir.h"

using namespace lenticular;
namespace fs = std::filesystem;

namespace {

// Checks how lens profiles are built, validated, written to text and read back, and how a folder
// of them is managed. The Profile tests work in memory: values go in by key, come out as label and
// value lines, and are turned into status texts or entries for a form. The ProfileStore tests run
// the same data through files in a temporary folder that each test makes for itself. Both groups
// share one fully measured profile, so expected texts such as "40.12 lpi" depend on the values set
// here.
Profile measured_profile() {
  Profile profile("Shop 720 A");
  profile.set_text("printer", "Epson 7900");
  profile.set_number("hppi", 720);
  profile.set_number("vppi", 720);
  profile.set_text("lens", "Lens A 40");
  profile.set_number("nominal_lpi", 40);
  // The measurement is kept apart from the nominal 40 set above. Because the two differ, a test
  // can tell which of them was used. The date given here returns in the pitch status.
  profile.record_pitch(40.12, "Calibrate 720 ppi, centre 40.0, 0.1 per division", "2026-12-18");
  profile.set_number("viewing_angle", 32);
  profile.set_number("viewing_distance", 600);
  profile.set_number("views", 12);
  profile.set_number("gamma", 0.09);
  profile.set_text("notes", "sheet 2 of the box");
  return profile;
}

// Binary mode keeps line ends and control bytes exactly as given on every platform. The temporary
// stream closes at the end of the statement, so the file is complete before a test reads it.
void write(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

}  // namespace

TEST(Profile, FileKeepsEveryItemAndUnknownLines) {
  Profile profile = measured_profile();
  // The indexes checked below pin the order of the items in the file; moving an item in that order
  // breaks them.
  std::vector<SettingsLine> lines = profile.lines();
  EXPECT_EQ(lines.front(), (SettingsLine{"Name", "Shop 720 A"}));
  EXPECT_EQ(lines[6], (SettingsLine{"Measured pitch (1/inch)", "40.12"}));
  EXPECT_EQ(lines[11], (SettingsLine{"Number of resolvable images", "12"}));
  // A line a later version writes, or one the user adds, survives a rewrite.
  lines.insert(lines.begin() + 2, {"Coating", "matte"});
  // One unknown line now sits among the known items and one at the end, so both positions are
  // covered.
  lines.push_back({"Shop code", "R7"});
  const Profile read = Profile::from_lines(lines, "ignored", "test");
  EXPECT_EQ(read.pitch(), 40.12);
  const auto rewritten = read.lines();
  // Unknown lines lose their place: the rewrite puts them after all known items, in the order in
  // which they were read. "Coating" therefore moves from index 2 to the second last line.
  EXPECT_EQ(std::vector<SettingsLine>(rewritten.end() - 2, rewritten.end()),
            (std::vector<SettingsLine>{{"Coating", "matte"}, {"Shop code", "R7"}}));
  // Reading the rewritten lines gives an equal profile, so a second round trip loses nothing.
  EXPECT_EQ(Profile::from_lines(rewritten, "ignored", "test"), read);
}

TEST(Profile, LinesAreFoundByLabelOrKeyInAnyCase) {
  // Labels match despite case, outer spaces and repeated inner spaces. The values are then asked
  // for by key: "lpi" returns what stood under the measured pitch label.
  const Profile profile = Profile::from_lines(
      {{"measured_PITCH (1/inch)", "40.5"}, {"HPPI", "600"}, {"  viewing   angle (DEGREE) ", "30"}}, "From file", "test");
  EXPECT_EQ(profile.name(), "From file");  // a file without a Name line is named after the file
  EXPECT_EQ(profile.number("lpi"), 40.5);
  EXPECT_EQ(profile.number("hppi"), 600.0);
  EXPECT_EQ(profile.number("viewing_angle"), 30.0);
}

TEST(Profile, RefusedValuesNameTheItem) {
  struct Case {
    const char* key;
    const char* value;
    const char* message;
  };
  const Case cases[] = {
      {"lpi", "forty", "Measured pitch (1/inch) must be a number, at least 1; forty was entered"},
      {"lpi", "0", "Measured pitch (1/inch) must be a number, at least 1; 0 was entered"},
      {"viewing_angle", "190", "Viewing angle (degree) must be a number between 1 and 180; 190 was entered"},
      {"views", "7.5", "Number of resolvable images must be a whole number, at least 1; 7.5 was entered"},
      {"gamma", "1.5", "de-Ghosting coefficient g must be a number between 0 and 1; 1.5 was entered"},
      {"notes", "see: box", "Notes must not hold \":\", a line break or another control character"},
      {"name", "", "Name must not be empty"},
      {"name", "a/b", "Name must not hold \"/\" or \"\\\", start with \".\" or be longer than 100 characters; \"a/b\" was entered"},
      {"name", ".hidden", "Name must not hold \"/\" or \"\\\", start with \".\" or be longer than 100 characters; \".hidden\" was entered"},
  };
  // A fresh profile with a known pitch for each case keeps one refusal from influencing the next
  // and gives the check after the catch something to compare with.
  for (const Case& c : cases) {
    Profile profile("p");
    profile.set_number("lpi", 40);
    try {
      profile.set_text(c.key, c.value);
      // Reached only when set_text did not throw. The failure is recorded without ending the loop,
      // so the remaining cases still run.
      ADD_FAILURE() << c.key << " accepted " << c.value;
    } catch (const ProfileError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
    EXPECT_EQ(profile.number("lpi"), 40.0) << "a refusal changes nothing";
  }
  // Empty numbers are allowed: not known yet.
  Profile profile("p");
  // A blank counts as no value, not as a malformed number, and leaves the pitch unmeasured.
  profile.set_text("lpi", " ");
  EXPECT_FALSE(profile.pitch_measured());
}

TEST(Profile, PitchStatusSaysWhetherItWasMeasured) {
  // A whole pitch is shown with one decimal, 40 as "40.0", while 40.12 keeps both of its decimals.
  EXPECT_EQ(pitch_status(generic_profile(40)), "40.0 lpi nominal, not measured");
  EXPECT_EQ(pitch_status(Profile("bare")), "not measured");
  EXPECT_EQ(pitch_status(measured_profile()), "40.12 lpi, measured 2026-12-18");
  EXPECT_EQ(profile_summary(measured_profile()), "Shop 720 A: Epson 7900, Lens A 40, 40.12 lpi, measured 2026-12-18");
  const std::string description = profile_description(generic_profile(62));
  // The line break in the searched text makes sure that nothing follows the value on its line.
  EXPECT_NE(description.find("Measured pitch (1/inch): not measured\n"), std::string::npos) << description;
  EXPECT_NE(description.find("Nominal pitch (1/inch): 62.0\n"), std::string::npos) << description;
}

TEST(Profile, EntriesFillTheFieldsOfAForm) {
  // The interlace form asks the density and the pitch: a lens never measured gives its
  // nominal pitch, a measured one its measurement.
  const FormTable interlace = interlace_table("", false);
  ASSERT_TRUE(takes_profile(interlace));
  EXPECT_EQ(profile_entries(generic_profile(40), interlace), (std::map<std::string, std::string>{{"lpi", "40.0"}}));
  // Just the items this form has fields for are returned. Viewing angle, number of views and gamma
  // are set in the profile but absent here, and the generic profile above gives no "hppi" entry
  // instead of an empty one.
  EXPECT_EQ(profile_entries(measured_profile(), interlace),
            (std::map<std::string, std::string>{{"hppi", "720.0"}, {"lpi", "40.12"}}));
  // Lengths follow the form's unit.
  const auto mm = profile_entries(measured_profile(), lens_simulation_table("", false, 40, false));
  // The profile holds 600 mm; the inch form receives 600 / 25.4 = 23.62. The angle has no length
  // unit and stays 32.0.
  const auto inch = profile_entries(measured_profile(), lens_simulation_table("", true, 40, false));
  EXPECT_EQ(mm.at("distance"), "600.0");
  EXPECT_EQ(inch.at("distance"), "23.62");
  EXPECT_EQ(inch.at("angle"), "32.0");
  FormTable keystone;
  // No item of a profile belongs in a form whose sole field is a focal length, so such a form
  // takes none.
  keystone.fields = {{"cfl", "Camera focal length (mm)"}};
  EXPECT_FALSE(takes_profile(keystone));
}

TEST(Profile, FilledFormEqualsTypedForm) {
  const FormTable table = interlace_table("", false);
  FormModel typed(table), filled(table);
  for (FormModel* form : {&typed, &filled}) {
    form->fill_defaults();
    form->set_entry("pictw", "100");
    form->set_entry("picth", "150");
  }
  typed.set_entry("hppi", "720");
  typed.set_entry("lpi", "40.12");
  // The profile supplies "720.0" where the user typed "720". Comparing the converted settings
  // rather than the entry texts lets the two forms be equal.
  for (const auto& [key, text] : profile_entries(measured_profile(), table)) filled.set_entry(key, text);
  ASSERT_TRUE(typed.get_settings().ok());
  ASSERT_TRUE(filled.get_settings().ok());
  EXPECT_EQ(typed.settings_converted(), filled.settings_converted());
}

TEST(ProfileStore, FirstUseGivesTheGenericLensesOnce) {
  test_support::TempDir dir;
  const fs::path folder = profiles_folder(dir.path());
  ensure_profiles_folder(folder);
  ProfileShelf shelf = read_profiles(folder);
  // Asserted, not just expected, because the loop below uses the same index for both lists.
  ASSERT_EQ(shelf.profiles.size(), starter_pitches().size());
  EXPECT_TRUE(shelf.damaged.empty());
  for (std::size_t i = 0; i < shelf.profiles.size(); ++i)  // listed by pitch, not as text
    EXPECT_EQ(shelf.profiles[i].name(), "Generic " + std::to_string(starter_pitches()[i]) + " lpi");
  for (const Profile& profile : shelf.profiles) {
    EXPECT_FALSE(profile.pitch_measured()) << profile.name();
    EXPECT_NE(pitch_status(profile).find("not measured"), std::string::npos);
  }
  EXPECT_EQ(find_profile(folder, "Generic 62 lpi").number("nominal_lpi"), 62.0);
  // A generic entry the user deleted stays deleted.
  delete_profile(folder, "Generic 10 lpi");
  // A second call on a folder that already exists must not add the starter lenses again.
  ensure_profiles_folder(folder);
  EXPECT_FALSE(has_profile(folder, "Generic 10 lpi"));
  EXPECT_THROW(delete_profile(folder, "Generic 10 lpi"), ProfileError);
}

TEST(ProfileStore, DamagedAndForeignFilesAreNamedAndSkipped) {
  test_support::TempDir dir;
  const fs::path folder = dir / "profiles";
  fs::create_directory(folder);
  write_profile_file(folder / "good.txt", measured_profile());
  write(folder / "bad number.txt", "Name:Bad\nMeasured pitch (1/inch):forty\n");
  write(folder / "interlace settings.txt", "Picture width (mm):100\nFitting:fith\n");
  write(folder / "twin.txt", "Name:Shop 720 A\nHPPI:600\n");
  // The explicit length is needed because the text holds zero bytes: built from the bare literal,
  // the string would end at the first of them and lose the "Name:" part.
  write(folder / "binary.txt", std::string("\x89PNG\r\n\x1a\n\0\0Name:\x01\x02", 18));
  // A directory with the .txt ending and a file with another ending are neither read as profiles
  // nor reported as damaged, which is why four messages are expected below.
  fs::create_directory(folder / "folder.txt");
  write(folder / "readme.md", "not a profile, not read");
  const ProfileShelf shelf = read_profiles(folder);
  ASSERT_EQ(shelf.profiles.size(), 1u);
  EXPECT_EQ(shelf.profiles[0], measured_profile());
  ASSERT_EQ(shelf.damaged.size(), 4u);
  // Returns the first message that mentions the file. The fallback text makes a missing report
  // readable in the test output.
  const auto damaged = [&](const std::string& file) {
    for (const std::string& message : shelf.damaged)
      if (message.find(file) != std::string::npos) return message;
    return std::string("(not reported)");
  };
  // The reader puts the file's path in front of the same refusal text that set_text gives for this
  // value.
  EXPECT_EQ(damaged("bad number.txt"), "Profile file " + (folder / "bad number.txt").string() +
                                            ": Measured pitch (1/inch) must be a number, at least 1; forty was entered");
  EXPECT_NE(damaged("interlace settings.txt").find("is not a profile"), std::string::npos);
  EXPECT_NE(damaged("twin.txt").find("already used by good.txt"), std::string::npos);
  EXPECT_NE(damaged("binary.txt").find("is not a profile"), std::string::npos);
  // A damaged file is never overwritten by a profile of its name.
  EXPECT_THROW(save_profile(folder, Profile("bad number")), ProfileError);
  // Still four damaged files: the refused save neither replaced nor repaired the bad one.
  EXPECT_EQ(read_profiles(folder).damaged.size(), 4u);
}

TEST(ProfileStore, SaveRenameDuplicateImportExport) {
  test_support::TempDir dir;
  const fs::path folder = dir / "profiles";
  Profile profile = measured_profile();
  save_profile(folder, profile);  // makes the folder with the generic lenses first
  EXPECT_TRUE(has_profile(folder, "Generic 40 lpi"));
  EXPECT_EQ(find_profile(folder, profile.name()), profile);

  Profile clash = profile;
  clash.set_text("name", "Generic 40 lpi");
  // The third argument is the name the profile had before. It allows that one entry to be
  // replaced, not a different profile that already has the new name.
  EXPECT_THROW(save_profile(folder, clash, profile.name()), ProfileError) << "a rename onto another profile";
  profile.set_text("name", "Shop 720 B");
  // Saving under a new name with the old one given moves the profile: the old name is gone
  // afterwards.
  save_profile(folder, profile, "Shop 720 A");
  EXPECT_FALSE(has_profile(folder, "Shop 720 A"));
  EXPECT_EQ(find_profile(folder, "Shop 720 B"), profile);
  EXPECT_EQ(copy_name(folder, "Generic 40 lpi"), "Generic 40 lpi copy");

  const fs::path exported = dir / "out.txt";
  export_profile(folder, "Shop 720 B", exported);
  EXPECT_THROW(import_profile(folder, exported, false), ProfileError) << "the name is taken";
  // Deleting the stored profile frees its name, so the import refused just before now succeeds
  // without permission to replace.
  delete_profile(folder, "Shop 720 B");
  EXPECT_EQ(import_profile(folder, exported, false), profile);
  profile.set_number("gamma", 0.12);
  write_profile_file(exported, profile);
  // With true, the import replaces the stored profile of the same name; the changed gamma shows
  // that the file's values won.
  import_profile(folder, exported, true);
  EXPECT_EQ(find_profile(folder, "Shop 720 B").number("gamma"), 0.12);
  try {
    find_profile(folder, "Nothing");
    ADD_FAILURE();
  } catch (const ProfileError& e) {
    EXPECT_EQ(std::string(e.what()), "There is no profile named \"Nothing\"");
  }
}
