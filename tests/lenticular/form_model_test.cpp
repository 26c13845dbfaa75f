// SPDX-License-Identifier: GPL-3.0-or-later
#include "lenticular/settings/form_model.h"

#include "lenticular/settings/field_check.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/temp_path.h"

using namespace lenticular;
namespace fs = std::filesystem;

namespace {

// Exercises the form behind the settings dialogs without any window. A table of fields and radio
// groups supplies defaults, the entries are held as text and checked as they change, and
// get_settings turns them into typed settings only when nothing is refused. Labels matter beyond
// display: they carry the unit and identify the lines of a settings file, so changing one affects
// conversion and reading. The tests cover that path from entry to stored value, the override by a
// defined picture, and files written in either unit.
FormTable one_field(const std::string& label, SettingValue default_value, const std::string& type, double min,
                    double max) {
  FormTable table;
  table.fields = {{"x", label, std::move(default_value), type, min, max}};
  return table;
}

// A picture form as the tools give it: sizes in millimetres, a lens field and "Fitting".
FormTable picture_form(const std::string& unit) {
  FormTable table;
  // The two minimums are the same length, as 10 mm is about 0.39 inch.
  const double min = unit == "mm" ? 10 : 0.39;
  // The unit stands only in the label, which is where conversion between millimetres and inches
  // finds it.
  table.fields = {{"pictw", "Picture width (" + unit + ")", std::string(), "float", min, no_limit},
                  {"picth", "Picture height (" + unit + ")", std::string(), "float", min, no_limit},
                  {"lpi", "Lens lpi value (1/inch)", std::string(), "float", 10, no_limit},
                  {"comment", "Comment", std::string("none"), "text"}};
  // The group has no type, so its values are read by their content, and "fith" is the default
  // unless a picture overrides it.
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
  // This differs from the table's own default "fith", so a test can tell whether the picture's
  // fitting was applied.
  picture.fitting = fit_vertical;
  picture.defined = true;
  return picture;
}

}  // namespace

// One rule for every value, whatever its source: the sentence names the field by its label,
// says what it accepts and repeats what was given.
TEST(FieldRule, RefusesWithTheLabelWhatItAcceptsAndWhatWasEntered) {
  const Field height{"picth", "Picture height (mm)", std::string(), "float", 10, no_limit};
  const Field sf{"sf", "Shift interpolation factor", 2LL, "integer", 1, 5};
  const Field scale{"scale", "Pitch scale (1/inch/division)", 0.1, "float", 0.0001, 1};
  // With no_limit at both ends the refusal names no range, and with it at one end only the other
  // bound is named.
  const Field free{"x", "Offset", std::string(), "float", -no_limit, no_limit};
  const Field below{"x", "Minimum g value", std::string(), "float", -no_limit, 1};
  const Field comment{"comment", "Comment", std::string(), "text"};
  struct Case {
    // A reference, so the fields declared above must outlive the cases.
    const Field& field;
    std::string text;
    std::string refusal;  // "" when accepted
  };
  // The refusal has two forms. A number of the right kind but out of range is repeated bare, as in
  // "5 was entered"; text that does not read as the required kind is quoted and the sentence adds
  // what kind is needed. A comma decimal, "inf" and "3.0" in a whole number field all fall in the
  // second form.
  const Case cases[] = {
      {height, "10", ""},
      {height, " 250.5 ", ""},
      {height, "5", "Picture height (mm) must be at least 10; 5 was entered"},
      {height, "9.999", "Picture height (mm) must be at least 10; 9.999 was entered"},
      {height, "", "Picture height (mm) must be a number, at least 10; nothing was entered"},
      {height, "abc", "Picture height (mm) must be a number, at least 10; \"abc\" was entered"},
      {height, "1,5", "Picture height (mm) must be a number, at least 10; \"1,5\" was entered"},
      {height, "inf", "Picture height (mm) must be a number, at least 10; \"inf\" was entered"},
      {sf, "1", ""},
      {sf, "5", ""},
      {sf, "0", "Shift interpolation factor must be between 1 and 5; 0 was entered"},
      {sf, "7", "Shift interpolation factor must be between 1 and 5; 7 was entered"},
      {sf, "2.5", "Shift interpolation factor must be a whole number between 1 and 5; \"2.5\" was entered"},
      {sf, "3.0", "Shift interpolation factor must be a whole number between 1 and 5; \"3.0\" was entered"},
      {scale, "0.0001", ""},
      {scale, "3", "Pitch scale (1/inch/division) must be between 0.0001 and 1; 3 was entered"},
      {free, "-1e300", ""},
      {free, "x", "Offset must be a number; \"x\" was entered"},
      {below, "2", "Minimum g value must be at most 1; 2 was entered"},
      {comment, "anything: at all", ""},
  };
  // An accepted value returns no refusal, which value_or turns into the empty text used in the
  // table.
  for (const Case& c : cases)
    EXPECT_EQ(field_refusal(c.field, c.text).value_or(""), c.refusal) << c.field.label << " / " << c.text;

  const RadioGroup direction{
      "Sequence direction", {{"Left to right", std::string("LR")}, {"Right to left", std::string("RL")}},
      std::string("LR")};
  // A group is matched against the stored value of a choice, here "RL", while the refusal lists
  // the labels beside the values.
  EXPECT_EQ(group_refusal(direction, "RL"), std::nullopt);
  EXPECT_EQ(group_refusal(direction, "up").value_or(""),
            "Sequence direction must be one of LR (Left to right), RL (Right to left); \"up\" was entered");
  EXPECT_EQ(group_refusal(direction, "").value_or(""),
            "Sequence direction must be one of LR (Left to right), RL (Right to left); nothing was entered");
}

TEST(FormModel, LiveValidationMarksWhatTheRuleRefuses) {
  FormModel form(one_field("Value", std::string(), "float", 1, 10));
  form.fill_defaults();
  // An empty entry in a number field counts as unreadable, so the form starts out not valid until
  // something is typed.
  EXPECT_EQ(form.state("x"), "Invalid");
  EXPECT_TRUE(form.border("x"));
  EXPECT_FALSE(form.valid());
  EXPECT_EQ(form.refusal("x").value_or(""), "Value must be a number between 1 and 10; nothing was entered");

  form.set_entry("x", "5");
  // The trailing spaces are part of the state text, so a comparison with a bare "OK" fails.
  EXPECT_EQ(form.state("x"), "OK    ");
  EXPECT_FALSE(form.border("x"));
  EXPECT_TRUE(form.valid());
  EXPECT_EQ(form.refusal("x"), std::nullopt);

  // A number the rule refuses is marked, over the maximum as under the minimum; Submit
  // stays enabled so that pressing it says why.
  for (const char* text : {"50", "0"}) {
    form.set_entry("x", text);
    EXPECT_EQ(form.state("x"), "Refused") << text;
    EXPECT_TRUE(form.border("x")) << text;
    EXPECT_TRUE(form.valid()) << text;
  }
  const Conversion conversion = form.get_settings();
  EXPECT_FALSE(conversion.ok());
  EXPECT_EQ(conversion.refusals,
            (std::vector<Refusal>{{"x", "Input error", "Value must be between 1 and 10; 0 was entered"}}));
  EXPECT_TRUE(form.settings().empty());  // nothing stored

  // "nan" and "inf" are names of floating-point values, yet the form treats them like any other
  // text that is not a number.
  for (const char* text : {"1,5", "", "abc", "nan", "inf"}) {
    form.set_entry("x", text);
    EXPECT_EQ(form.state("x"), "Invalid") << text;
  }
}

TEST(FormModel, OutOfRangeDefaultIsMarked) {
  // Defaults pass through the same check as typed text, so a table can open with a marked field.
  FormModel form(one_field("Value", 50.0, "float", 1, 10));
  form.fill_defaults();
  EXPECT_EQ(form.state("x"), "Refused");
  EXPECT_TRUE(form.border("x"));
  EXPECT_TRUE(form.valid());
}

TEST(FormModel, InchLengthsAreConvertedToMillimetres) {
  FormModel form(one_field("Picture width (inch)", 4.0, "float", 0.39, no_limit));
  form.fill_defaults();
  ASSERT_TRUE(form.get_settings().ok());
  // The stored settings keep the number in the unit of the form, and only settings_converted
  // multiplies by 25.4: 4 inches become 101.6 mm.
  EXPECT_EQ(form.settings().at("x"), SettingValue(4.0));
  EXPECT_DOUBLE_EQ(form.settings_converted().number("x"), 101.6);
}

TEST(FormModel, WholeNumberFieldRefusesDecimals) {
  FormModel form(one_field("Count", 3.0, "integer", 1, 10));
  form.fill_defaults();
  // The default is a double, so it is shown with a decimal point, and that text is what the whole
  // number rule then refuses.
  EXPECT_EQ(form.entry("x"), "3.0");
  // The state is "Refused" and not "Invalid" because the text does read as a number.
  EXPECT_EQ(form.state("x"), "Refused");
  const Conversion conversion = form.get_settings();
  EXPECT_EQ(conversion.refusals,
            (std::vector<Refusal>{
                {"x", "Input error", "Count must be a whole number between 1 and 10; \"3.0\" was entered"}}));
  EXPECT_TRUE(form.settings().empty());

  // Surrounding blanks are ignored, and the stored value is an integer rather than 7.0.
  form.set_entry("x", " 7 ");
  ASSERT_TRUE(form.get_settings().ok());
  EXPECT_EQ(form.settings().at("x"), SettingValue(7LL));
}

TEST(FormModel, UnknownFieldTypeIsRefused) {
  // The value "1" lies within the range, so the type alone causes the refusal.
  FormModel form(one_field("Odd", std::string("1"), "colour", 0, 1));
  form.fill_defaults();
  const Conversion conversion = form.get_settings();
  // Stops the test before the first element is read from an empty list.
  ASSERT_EQ(conversion.refusals.size(), 1u);
  EXPECT_EQ(conversion.refusals[0].text, "Odd has a type this program does not know (colour)");
}

TEST(FormModel, GroupValuesFollowTheirType) {
  struct Case {
    std::optional<std::string> type;
    std::string text;
    SettingValue value;
  };
  // Without a type, text that reads as a number becomes a double and other text stays text. A
  // given type decides instead, so "3" can be stored as 3.0, 3 or "3".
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
  // The picture is 100 by 150 mm. In inches that is 3.937 and 5.906, shown as 3.94 and 5.91.
  for (const auto& [inch, width, height, min, label] :
       {std::tuple{true, "3.94", "5.91", 0.39, "Picture width (inch)"},
        std::tuple{false, "100.0", "150.0", 10.0, "Picture width (mm)"}}) {
    // The table is written in millimetres in both rounds. The flag makes the form rewrite labels,
    // minimums and values together, so that entry and range stay in one unit.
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
    // The picture also lowers the lens minimum from 10 to 5, along with the wider label.
    EXPECT_EQ(form.table().field("lpi")->min, 5);
    // The tool's own labels still open its settings files.
    EXPECT_EQ(form.reversed_fields().at("lens lpi value (1/inch)"), "lpi");
  }
  FormTable no_fitting = picture_form("mm");
  // The override needs both a "Fitting" group in the table and a defined picture. Without either
  // one the labels stay in millimetres even though inches are asked for.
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
  // The lines are the entries as they stand, without a successful get_settings first, which is how
  // "wide" reaches the file.
  write_settings_file(file, mm_form.lines());

  FormModel inch_form(picture_form("inch"));
  inch_form.fill_defaults();
  inch_form.open(read_settings_file(file));
  // The file says 100 mm and this form has an inch label, so the value is converted on opening and
  // shown rounded.
  EXPECT_EQ(inch_form.entry("pictw"), "3.94");
  EXPECT_EQ(inch_form.entry("picth"), "wide");
  EXPECT_EQ(inch_form.state("picth"), "Invalid");
  EXPECT_EQ(inch_form.entry("comment"), "a");  // read back up to the colon
  EXPECT_EQ(inch_form.group_value("Fitting"), "no_fit");

  write_settings_file(file, {{"Picture width (inch)", "4"}, {"Fitting", "sideways"}});
  FormModel back(picture_form("mm"));
  back.fill_defaults();
  back.open(read_settings_file(file));
  // 4 inches are 101.6 mm, but opening a file rounds the converted entry to 102. Converting stored
  // settings, as in the inch test above, keeps 101.6.
  EXPECT_EQ(back.entry("pictw"), "102.0");
  EXPECT_EQ(back.entry("picth"), "");  // missing line: default
  EXPECT_EQ(back.group_value("Fitting"), "sideways");
  EXPECT_EQ(back.selected_choice("Fitting"), nullptr);  // no choice matches
  fs::remove(file);
}

TEST(FormModel, ClearThenResetRestoresDefaults) {
  FormModel form(picture_form("mm"), picture_100_150(), false);
  form.fill_defaults();
  // Moves the choice away from the picture's "fitv", so that the reset has something to restore.
  form.select("Fitting", "fith");
  form.clear();
  // Clearing empties the entries and does not go back to defaults. The empty number fields then
  // make the form not valid.
  EXPECT_EQ(form.entry("pictw"), "");
  EXPECT_EQ(form.entry("comment"), "");
  EXPECT_FALSE(form.valid());
  form.fill_defaults();
  // The restored values are those of the picture, which replaced the empty defaults and the "fith"
  // of the table.
  EXPECT_EQ(form.entry("pictw"), "100.0");
  EXPECT_EQ(form.entry("comment"), "none");
  EXPECT_EQ(form.group_value("Fitting"), "fitv");
  EXPECT_TRUE(form.valid());
}

// The display showed the code a settings file keeps ("Fitting: fitv") where the form showed
// the choice's label.
TEST(FormModel, SettingsDisplayListsTextFieldsFirstAndChoicesByLabel) {
  FormModel form(picture_form("mm"), picture_100_150(), false);
  form.fill_defaults();
  // Stores the settings first, so that the display is checked on a form whose values were
  // accepted.
  ASSERT_TRUE(form.get_settings().ok());
  // The title comes from help_name and is followed by "%_%", and a single "%" separates the
  // entries. The comment moves ahead of the numbers although it is the last field in the table.
  EXPECT_EQ(form.settings_display(),
            "Interlace settings%_%Comment: none%Picture width (mm): 100.0%Picture height (mm): 150.0"
            "%Lens lpi value or pitch (1/inch): 40.0%Fitting: Fit width");
}

TEST(FormModel, ConvertedSettingsFromAFileForTheCommandLine) {
  const fs::path file = test_support::unique_temp_path("form_batch.txt");
  // Each line carries its own unit, so one file may mix inches and millimetres. The missing
  // "Fitting" line falls back to the default of the table.
  write_settings_file(
      file,
      {{"Picture width (inch)", "4"}, {"Picture height (mm)", "150"}, {"Lens lpi value (1/inch)", "40"}});
  const Settings settings = read_converted_settings(picture_form("mm"), file);
  // The width goes through the same rounding as an opened form, so 4 inches give 102 and not
  // 101.6.
  EXPECT_EQ(settings.number("pictw"), 102.0);
  EXPECT_EQ(settings.number("picth"), 150.0);
  EXPECT_EQ(settings.text("Fitting"), "fith");

  write_settings_file(file, {{"Picture width (mm)", "4"}});
  // The exception is caught here so that its whole text can be compared.
  try {
    read_converted_settings(picture_form("mm"), file);
    FAIL() << "no error";
  } catch (const SettingsFileError& error) {
    // One error collects all refusals, in the order of the fields and behind the path of the file,
    // so a user of the command line sees every bad line at once.
    EXPECT_EQ(std::string(error.what()),
              "Settings file " + file.string() +
                  ": Picture width (mm) must be at least 10; 4 was entered."
                  " Picture height (mm) must be a number, at least 10; nothing was entered."
                  " Lens lpi value (1/inch) must be a number, at least 10; nothing was entered.");
  }
  fs::remove(file);
}
