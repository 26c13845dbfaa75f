// SPDX-License-Identifier: GPL-3.0-or-later
#include "lenticular/settings/form_model.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/temp_path.h"

using namespace lenticular;
namespace fs = std::filesystem;

namespace {

FormTable one_field(const std::string& label, SettingValue default_value, const std::string& type, double min,
                    double max) {
  FormTable table;
  table.fields = {{"x", label, std::move(default_value), type, min, max}};
  return table;
}

// A picture form as the tools give it: sizes in millimetres, a lens field and "Fitting".
FormTable picture_form(const std::string& unit) {
  FormTable table;
  const double min = unit == "mm" ? 10 : 0.39;
  table.fields = {{"pictw", "Picture width (" + unit + ")", std::string(), "float", min, no_limit},
                  {"picth", "Picture height (" + unit + ")", std::string(), "float", min, no_limit},
                  {"lpi", "Lens lpi value (1/inch)", std::string(), "float", 10, no_limit},
                  {"comment", "Comment", std::string("none"), "text"}};
  table.groups = {{"Fitting",
                   {{"Fit height", std::string("fith")},
                    {"Fit width", std::string("fitv")},
                    {"No fit", std::string("no_fit")}},
                   std::string("fith")}};
  table.params.help_name = "Interlace";
  return table;
}

Picture picture_100_150() {
  Picture picture;
  picture.width = 100;
  picture.height = 150;
  picture.lpi = 40;
  picture.fitting = fit_vertical;
  picture.defined = true;
  return picture;
}

}  // namespace

TEST(FormModel, LiveValidationDrivesSubmit) {
  FormModel form(one_field("Value", std::string(), "float", 1, 10));
  form.fill_defaults();
  EXPECT_EQ(form.state("x"), "Invalid");
  EXPECT_TRUE(form.border("x"));
  EXPECT_FALSE(form.valid());

  form.set_entry("x", "5");
  EXPECT_EQ(form.state("x"), "OK    ");
  EXPECT_FALSE(form.border("x"));
  EXPECT_TRUE(form.valid());

  form.set_entry("x", "50");  // out of range: judged only on submit
  EXPECT_EQ(form.state("x"), "OK    ");
  EXPECT_TRUE(form.valid());
  const Conversion conversion = form.get_settings();
  EXPECT_TRUE(conversion.converted);
  EXPECT_FALSE(conversion.in_range);
  EXPECT_EQ(conversion.messages,
            (std::vector<FormMessage>{{"Input error", "Value of Value is out of range"}}));
  EXPECT_EQ(form.settings().number("x"), 50.0);  // still stored

  for (const char* text : {"1,5", "", "abc", "nan", "inf"}) {
    form.set_entry("x", text);
    EXPECT_EQ(form.state("x"), "Invalid") << text;
  }
}

TEST(FormModel, OutOfRangeDefaultStaysUnjudged) {
  FormModel form(one_field("Value", 50.0, "float", 1, 10));
  form.fill_defaults();
  EXPECT_EQ(form.state("x"), "");
  EXPECT_TRUE(form.border("x"));
  EXPECT_TRUE(form.valid());
}

TEST(FormModel, InchLengthsAreConvertedToMillimetres) {
  FormModel form(one_field("Picture width (inch)", 4.0, "float", 0.39, no_limit));
  form.fill_defaults();
  ASSERT_TRUE(form.get_settings().ok());
  EXPECT_EQ(form.settings().at("x"), SettingValue(4.0));
  EXPECT_DOUBLE_EQ(form.settings_converted().number("x"), 101.6);
}

TEST(FormModel, WholeNumberFieldRejectsDecimalsOnSubmit) {
  FormModel form(one_field("Count", 3.0, "integer", 1, 10));
  form.fill_defaults();
  EXPECT_EQ(form.entry("x"), "3.0");
  EXPECT_EQ(form.state("x"), "OK    ");
  const Conversion conversion = form.get_settings();
  EXPECT_FALSE(conversion.converted);
  EXPECT_EQ(conversion.messages,
            (std::vector<FormMessage>{{"Job error", "Enter numeric values in numeric fields"}}));
  EXPECT_TRUE(form.settings().empty());

  form.set_entry("x", " 7 ");
  ASSERT_TRUE(form.get_settings().ok());
  EXPECT_EQ(form.settings().at("x"), SettingValue(7LL));
}

TEST(FormModel, UnknownFieldTypeStopsConversion) {
  FormModel form(one_field("Odd", std::string("1"), "colour", 0, 1));
  form.fill_defaults();
  const Conversion conversion = form.get_settings();
  EXPECT_FALSE(conversion.converted);
  EXPECT_EQ(conversion.messages,
            (std::vector<FormMessage>{{"Job error", "Illegal field type specification"}}));
}

TEST(FormModel, GroupValuesFollowTheirType) {
  struct Case {
    std::optional<std::string> type;
    std::string text;
    SettingValue value;
  };
  for (const Case& c :
       {Case{std::nullopt, "3", 3.0}, Case{std::nullopt, "LR", std::string("LR")}, Case{"integer", "3", 3LL},
        Case{"text", "3", std::string("3")}, Case{"float", "3", 3.0}}) {
    FormTable table;
    table.groups = {
        {"g", {{"Three", std::string("3")}, {"LR", std::string("LR")}}, std::string("3"), c.type}};
    FormModel form(table);
    form.select("g", c.text);
    ASSERT_TRUE(form.get_settings().ok());
    EXPECT_EQ(form.settings().at("g"), c.value) << c.text;
  }
}

TEST(FormModel, PictureOverrideInBothUnits) {
  for (const auto& [inch, width, height, min, label] :
       {std::tuple{true, "3.94", "5.91", 0.39, "Picture width (inch)"},
        std::tuple{false, "100.0", "150.0", 10.0, "Picture width (mm)"}}) {
    FormModel form(picture_form("mm"), picture_100_150(), inch);
    form.fill_defaults();
    EXPECT_EQ(form.entry("pictw"), width);
    EXPECT_EQ(form.entry("picth"), height);
    EXPECT_EQ(form.entry("lpi"), "40.0");
    EXPECT_EQ(form.group_value("Fitting"), "fitv");
    EXPECT_EQ(form.selected_choice("Fitting")->label, "Fit width");
    EXPECT_EQ(form.table().field("pictw")->label, label);
    EXPECT_EQ(form.table().field("pictw")->min, min);
    EXPECT_EQ(form.table().field("picth")->min, min);
    EXPECT_EQ(form.table().field("lpi")->label, "Lens lpi value or pitch (1/inch)");
    EXPECT_EQ(form.table().field("lpi")->min, 5);
    // The tool's own labels still open its settings files.
    EXPECT_EQ(form.reversed_fields().at("Lens lpi value (1/inch)"), "lpi");
  }
  FormTable no_fitting = picture_form("mm");
  no_fitting.groups.clear();
  FormModel untouched(no_fitting, picture_100_150(), true);
  EXPECT_EQ(untouched.table().field("pictw")->label, "Picture width (mm)");
  Picture undefined = picture_100_150();
  undefined.defined = false;
  FormModel plain(picture_form("mm"), undefined, true);
  EXPECT_EQ(plain.table().field("pictw")->label, "Picture width (mm)");
}

TEST(FormModel, SavedFileOpensInTheOtherUnit) {
  const fs::path file = test_support::unique_temp_path("form_units.txt");
  FormModel mm_form(picture_form("mm"));
  mm_form.fill_defaults();
  mm_form.set_entry("pictw", "100");
  mm_form.set_entry("picth", "wide");  // not a number: kept, and shown invalid
  mm_form.set_entry("comment", "a:b");
  mm_form.select("Fitting", "no_fit");
  write_settings_file(file, mm_form.lines());

  FormModel inch_form(picture_form("inch"));
  inch_form.fill_defaults();
  inch_form.open(read_settings_file(file));
  EXPECT_EQ(inch_form.entry("pictw"), "3.94");
  EXPECT_EQ(inch_form.entry("picth"), "wide");
  EXPECT_EQ(inch_form.state("picth"), "Invalid");
  EXPECT_EQ(inch_form.entry("comment"), "a");  // read back up to the colon
  EXPECT_EQ(inch_form.group_value("Fitting"), "no_fit");

  write_settings_file(file, {{"Picture width (inch)", "4"}, {"Fitting", "sideways"}});
  FormModel back(picture_form("mm"));
  back.fill_defaults();
  back.open(read_settings_file(file));
  EXPECT_EQ(back.entry("pictw"), "102.0");
  EXPECT_EQ(back.entry("picth"), "");  // missing line: default
  EXPECT_EQ(back.group_value("Fitting"), "sideways");
  EXPECT_EQ(back.selected_choice("Fitting"), nullptr);  // no choice matches
  fs::remove(file);
}

TEST(FormModel, ClearThenResetRestoresDefaults) {
  FormModel form(picture_form("mm"), picture_100_150(), false);
  form.fill_defaults();
  form.select("Fitting", "fith");
  form.clear();
  EXPECT_EQ(form.entry("pictw"), "");
  EXPECT_EQ(form.entry("comment"), "");
  EXPECT_FALSE(form.valid());
  form.fill_defaults();
  EXPECT_EQ(form.entry("pictw"), "100.0");
  EXPECT_EQ(form.entry("comment"), "none");
  EXPECT_EQ(form.group_value("Fitting"), "fitv");
  EXPECT_TRUE(form.valid());
}

TEST(FormModel, SettingsDisplayListsTextFieldsFirst) {
  FormModel form(picture_form("mm"), picture_100_150(), false);
  form.fill_defaults();
  ASSERT_TRUE(form.get_settings().ok());
  EXPECT_EQ(form.settings_display(),
            "Interlace settings%_%Comment: none%Picture width (mm): 100.0%Picture height (mm): 150.0"
            "%Lens lpi value or pitch (1/inch): 40.0%Fitting: fitv");
}

TEST(FormModel, ConvertedSettingsFromAFileForTheCommandLine) {
  const fs::path file = test_support::unique_temp_path("form_batch.txt");
  write_settings_file(
      file,
      {{"Picture width (inch)", "4"}, {"Picture height (mm)", "150"}, {"Lens lpi value (1/inch)", "40"}});
  const Settings settings = read_converted_settings(picture_form("mm"), file);
  EXPECT_EQ(settings.number("pictw"), 102.0);
  EXPECT_EQ(settings.number("picth"), 150.0);
  EXPECT_EQ(settings.text("Fitting"), "fith");

  write_settings_file(file, {{"Picture width (mm)", "4"}});
  try {
    read_converted_settings(picture_form("mm"), file);
    FAIL() << "no error";
  } catch (const SettingsFileError& error) {
    EXPECT_EQ(std::string(error.what()), "Settings file " + file.string() +
                                             ": Value of Picture width (mm) is out of range."
                                             " Enter numeric values in numeric fields.");  // empty height
  }
  fs::remove(file);
}
