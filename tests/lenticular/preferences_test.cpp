// SPDX-License-Identifier: GPL-3.0-or-later
#include "lenticular/settings/preferences.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "lenticular/settings/form_model.h"
#include "support/temp_path.h"

using namespace lenticular;
namespace fs = std::filesystem;

namespace {

// Checks how a settings file becomes typed preferences, and how the warp order, resize filter and
// history budget are derived from them. Each test gets its own temporary path and, where it needs
// a file, writes it there before loading, so a test that writes nothing sees a missing file. The
// clean-up removes whatever is at the path, be it a file, a directory or nothing.
struct PreferencesFile : ::testing::Test {
  fs::path file = test_support::unique_temp_path("preferences.txt");
  void TearDown() override { fs::remove_all(file); }
};

}  // namespace

TEST_F(PreferencesFile, DefaultFileHasSixLines) {
  FormModel form(preferences_table("Linux"));
  form.fill_defaults();
  // The text has one name:value line per field, in the order of the form; the load reports its
  // refusals in that same order.
  EXPECT_EQ(settings_text(form.lines()),
            "de-Ghosting coefficient g:0.06\nShift interpolation factor:2\nHistory memory (% of RAM):25\n"
            "Resize interpolation:3\nWarp interpolation:1\nLength units:mm\n");
  EXPECT_EQ(preferences_table("macOS").params.label_width, 28);
  EXPECT_EQ(preferences_table("Windo").params.label_width, 32);
}

TEST_F(PreferencesFile, MissingFileGivesFactoryValues) {
  EXPECT_EQ(load_preferences(file), Preferences{});
  EXPECT_FALSE(fs::exists(file));
}

TEST_F(PreferencesFile, LoadTypesTheValues) {
  write_settings_file(file, {{"de-Ghosting coefficient g", "0.1"},
                             {"length units", "Inches"},  // a choice by its label, the name in any case
                             {"Warp interpolation", "4"},
                             {"Colour", "blue"}});
  // Passing this list is optional; the load adds one message to it for each value it refuses.
  std::vector<std::string> refused;
  const Preferences loaded = load_preferences(file, &refused);
  EXPECT_EQ(loaded.gamma, 0.1);
  EXPECT_EQ(loaded.Length_units, "inch");
  EXPECT_EQ(loaded.Warp_interpolation, 4);
  EXPECT_EQ(loaded.sf, 2);                    // missing line: factory value
  EXPECT_EQ(loaded.Resize_interpolation, 3);  // missing line: factory value
  // Neither the unknown name "Colour" nor the missing lines count as refused values.
  EXPECT_TRUE(refused.empty());
}

// A value the form refused used to be written to the file anyway and read back at the next
// start without a check; the load now checks by the form's rule and keeps the factory value.
TEST_F(PreferencesFile, RefusedValuesKeepTheirFactoryValues) {
  // Three lines break their field's rule in different ways: a number out of range, text that is no
  // number, and "5.0", which is not accepted for code 5. The valid last line must still be loaded,
  // so a refusal affects its own field only.
  write_settings_file(file, {{"Shift interpolation factor", "7"},
                             {"de-Ghosting coefficient g", "strong"},
                             {"Resize interpolation", "5.0"},
                             {"Warp interpolation", "2"}});
  std::vector<std::string> refused;
  const Preferences loaded = load_preferences(file, &refused);
  EXPECT_EQ(loaded.sf, 2);
  EXPECT_EQ(loaded.gamma, 0.06);
  EXPECT_EQ(loaded.Resize_interpolation, 3);
  EXPECT_EQ(loaded.Warp_interpolation, 2);
  // The messages follow the form, not the file: the coefficient comes first although the file has
  // the shift factor first.
  EXPECT_EQ(refused, (std::vector<std::string>{
                         "de-Ghosting coefficient g must be a number between 0.01 and 0.2; \"strong\" was "
                         "entered; the factory value 0.06 is used",
                         "Shift interpolation factor must be between 1 and 5; 7 was entered; the factory value 2 is used",
                         "Resize interpolation must be one of 0 (Nearest neighbors), 1 (Lanczos), 2 (Bi-linear), "
                         "3 (Bi-cubic), 4 (Box), 5 (Hamming); \"5.0\" was entered; the factory value 3 is used"}));
}

TEST_F(PreferencesFile, UnreadableFileIsAnError) {
  // A directory exists at the path but cannot be read as a settings file, so the load throws
  // instead of treating it as missing and returning the factory values.
  fs::create_directory(file);
  EXPECT_THROW(load_preferences(file), SettingsFileError);
}

TEST(Preferences, RecordConversionsNameFieldsWithUnderscores) {
  // Spaces inside a name become underscores, and each text takes the type it reads as: " 3 " gives
  // an integer despite its spaces, "0.06" a floating-point number, and "mm" stays text.
  const Settings typed =
      dict2struct_text2integer_float_text({{"Length units", "mm"}, {"sf", " 3 "}, {"gamma", "0.06"}});
  EXPECT_EQ(typed.at("Length_units"), SettingValue(std::string("mm")));
  EXPECT_EQ(typed.at("sf"), SettingValue(3LL));
  EXPECT_EQ(typed.at("gamma"), SettingValue(0.06));
  // These values are typed already, so only the names need converting before the record can fill
  // the fields.
  Settings submitted;
  submitted.set("Resize interpolation", 1LL);
  submitted.set("gamma", 0.2);
  const Preferences preferences = preferences_from_record(dict2struct(submitted));
  EXPECT_EQ(preferences.Resize_interpolation, 1);
  EXPECT_EQ(preferences.gamma, 0.2);
}

TEST(Preferences, OrdersAndFiltersOutsideTheirRangeFallBackToTheFactoryValues) {
  struct Case {
    int code;
    int order;
    imaging::Filter filter;
  };
  // 0 and 5 are the ends of the accepted range; 6 and -1 lie just outside it, where the order
  // becomes 1 and the filter Bicubic.
  const Case cases[] = {{0, 0, imaging::Filter::Nearest},
                        {5, 5, imaging::Filter::Hamming},
                        {6, 1, imaging::Filter::Bicubic},
                        {-1, 1, imaging::Filter::Bicubic}};
  for (const Case& c : cases) {
    // The codes are set directly, without the load's check, so the two functions must handle a bad
    // code themselves.
    Preferences p;
    p.Warp_interpolation = c.code;
    p.Resize_interpolation = c.code;
    EXPECT_EQ(warp_order(p), c.order) << c.code;
    EXPECT_EQ(resize_filter(p), c.filter) << c.code;
  }
}

TEST_F(PreferencesFile, FilesWithoutTheHistoryMemoryLoadWithAQuarterOfTheMemory) {
  // A file written before the history memory was a preference.
  write_settings_file(file, {{"de-Ghosting coefficient g", "0.06"},
                             {"Shift interpolation factor", "3"},
                             {"Resize interpolation", "3"},
                             {"Warp interpolation", "1"},
                             {"Length units", "mm"}});
  const Preferences loaded = load_preferences(file);
  EXPECT_EQ(loaded.sf, 3);
  EXPECT_EQ(loaded.history_memory, 25);
  // A quarter of 16,000,000,000 bytes is 4,000,000,000.
  EXPECT_EQ(history_budget(loaded, 16'000'000'000ULL), 4'000'000'000ULL);

  write_settings_file(file, {{"History memory (% of RAM)", "10"}});
  // With 10 in the file the share is a tenth, 1,600,000,000 bytes, so the loaded value is used and
  // not the factory one.
  EXPECT_EQ(history_budget(load_preferences(file), 16'000'000'000ULL), 1'600'000'000ULL);
  // The zero never passes through the load, so the budget calculation has to catch it; taken as it
  // stands, it would leave no memory for the history.
  Preferences hand_edited;
  hand_edited.history_memory = 0;  // out of range: the factory quarter
  EXPECT_EQ(history_budget(hand_edited, 16'000'000'000ULL), 4'000'000'000ULL);
}
