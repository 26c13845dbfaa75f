// SPDX-License-Identifier: GPL-3.0-or-later
#include "lenticular/settings/settings_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "lenticular/settings/text_file.h"
#include "support/file_size_limit.h"
#include "support/temp_dir.h"
#include "support/temp_path.h"

using namespace lenticular;
namespace fs = std::filesystem;

namespace {

// A small form with two lengths or densities, a text and a choice. It has a picture width but no
// height, which matters for the lens labels it recognises. A choice has a label and a stored
// value, and the default is given as the value.
FormTable picture_table() {
  FormTable table;
  table.fields = {{"pictw", "Picture width (mm)", 100.0, "float", 10, no_limit},
                  {"lpi", "Lens lpi value (1/inch)", 40.0, "float", 5, no_limit},
                  {"name", "Name", std::string("view"), "text"}};
  table.groups = {{"Fitting",
                   {{"Fit height", std::string("fith")}, {"Fit width", std::string("fitv")}},
                   std::string("fith")}};
  return table;
}

fs::path temp_file(const std::string& name) { return test_support::unique_temp_path(name); }

}  // namespace

TEST(SettingsFile, LinesSplitAtTheFirstTwoColons) {
  // The input mixes a byte order mark, both line endings, stray spaces and a line without a colon,
  // which is skipped. Text after a second colon is dropped, so "Name:a:b:c" gives "a", while an
  // empty value is kept as an entry.
  const auto lines = parse_settings_text(
      "\xEF\xBB\xBFPicture width (mm):  100 \r\n"
      "no colon here\n"
      "Name:a:b:c\n"
      "Empty:\n"
      "Fitting:fitv");
  const std::vector<SettingsLine> expected{
      {"Picture width (mm)", "100"}, {"Name", "a"}, {"Empty", ""}, {"Fitting", "fitv"}};
  EXPECT_EQ(lines, expected);
  // A file whose lines end in a carriage return alone (an old Mac editor) has lines too.
  EXPECT_EQ(parse_settings_text("Picture width (mm):100\rName:a\r\rEmpty:\rFitting:fitv\r"), expected);
  // Writing is not the exact reverse of reading: it puts out the trimmed name and value with a
  // plain line feed, so dropped text doesn't come back.
  EXPECT_EQ(settings_text(expected), "Picture width (mm):100\nName:a\nEmpty:\nFitting:fitv\n");
}

TEST(SettingsFile, FieldsAreFoundByKeyAndEveryLabelTheyHad) {
  FormTable table = picture_table();
  // The extra label has to be set before the lookup is built from the table on the next line.
  table.fields[2].other_labels = {"Prefix"};
  const auto reversed = reversed_fields_dict(table);
  for (const auto& [name, key] : std::vector<std::pair<std::string, std::string>>{
           {"Picture width (mm)", "pictw"},
           {"Picture width (inch)", "pictw"},
           {"picture width (mm) ", "pictw"},  // case and spaces do not matter
           {"Picture  Width (INCH)", "pictw"},
           {"pictw", "pictw"},  // the key itself
           {"Lens lpi value (1/inch)", "lpi"},
           {"Name", "name"},
           {"prefix", "name"}})
    EXPECT_EQ(field_key(reversed, name).value_or("none"), key) << name;
  EXPECT_EQ(field_key(reversed, "Lens lpi value (1/mm)"), std::nullopt);  // "(1/inch)" is a density
  // Another form's lens label is only a lens label in a form that asks for the picture.
  EXPECT_EQ(field_key(reversed, "Lens lpi value or pitch (1/inch)"), std::nullopt);
  // With a height beside the width the form asks for the picture, so lens labels from other forms
  // now lead to lpi. The lookup is rebuilt below, as the earlier one was made from the table
  // without this field.
  table.fields.push_back({"picth", "Picture height (mm)", 100.0, "float", 10, no_limit});
  for (const char* label : {"Lens lpi value or pitch (1/inch)", "Measured pitch (1/inch)", "Lens lpi value"})
    EXPECT_EQ(field_key(reversed_fields_dict(table), label).value_or("none"), "lpi") << label;
}

TEST(SettingsFile, OpenMatchesLabelsAndFillsDefaults) {
  const FormTable table = picture_table();
  const auto opened = open_settings(table, reversed_fields_dict(table),
                                    {{"picture width (INCH) ", "4"},
                                     {"Lens lpi value or pitch (1/inch)", "60"},  // not a picture form
                                     {"Unknown field", "1"},
                                     {"fitting", "Fit width"}});  // a choice by its label
  // Opening keeps the text as written and notes the label's unit beside it; conversion to the
  // form's unit is a separate step, tested below.
  EXPECT_EQ(opened.values.at("pictw"), "4");
  EXPECT_EQ(opened.units.at("pictw"), LengthUnit::Inch);
  EXPECT_EQ(opened.values.at("lpi"), "40.0");  // default, shown with its point
  // A unit is noted for a length read from the file, not for a field filled from its default.
  EXPECT_FALSE(opened.units.contains("lpi"));
  EXPECT_EQ(opened.values.at("name"), "view");
  EXPECT_EQ(opened.values.at("Fitting"), "fitv");
  // The three fields and the group are present, and the unknown field has left no entry.
  EXPECT_EQ(opened.values.size(), 4u);
  EXPECT_EQ(open_settings(table, reversed_fields_dict(table), {{"Fitting", "FITV"}}).values.at("Fitting"), "fitv");
  // A choice that matches nothing is passed on unchanged rather than replaced by the default,
  // whereas "FITV" above is turned into the form's own spelling.
  EXPECT_EQ(open_settings(table, reversed_fields_dict(table), {{"Fitting", "up"}}).values.at("Fitting"), "up");
}

// Conversion rounds: 100 mm / 25.4 = 3.937, shown as 3.94, and 4 inch = 101.6 mm, shown as 102.0.
// With equal units, or no unit on either side, the text is left alone, so "100" doesn't become
// "100.0".
TEST(SettingsFile, OpenedLengthsConvertToTheFormsUnit) {
  struct Case {
    const char* value;
    LengthUnit file, form;
    const char* entry;
  };
  const auto mm = LengthUnit::Millimetre, inch = LengthUnit::Inch, none = LengthUnit::None;
  for (const Case& c :
       {Case{"100", mm, inch, "3.94"}, Case{"4", inch, mm, "102.0"}, Case{"0.5", inch, mm, "13.0"},  // 12.7
        Case{"100", mm, mm, "100"}, Case{"4", inch, none, "4"}, Case{"4", none, mm, "4"},
        Case{"wide", mm, inch, "wide"},  // not a number: left for the form to mark
        Case{"", inch, mm, ""}})
    EXPECT_EQ(opened_entry_text(c.value, c.file, c.form), c.entry) << c.value;
}

TEST(SettingsFile, UnreadableFileNamesFileAndCause) {
  const fs::path missing = temp_file("no_such_settings.txt");
  // Makes sure the file is absent, since the expected message depends on that cause.
  fs::remove(missing);
  try {
    read_settings_file(missing);
    FAIL() << "no error";
  } catch (const SettingsFileError& error) {
    EXPECT_EQ(std::string(error.what()),
              "Cannot read settings file " + missing.string() + ": No such file or directory");
  }
  // A folder is refused as well, though the path exists.
  EXPECT_THROW(read_settings_file(fs::temp_directory_path()), SettingsFileError);
  // The parent folder doesn't exist, so the write has nowhere to go and must report it.
  EXPECT_THROW(write_settings_file(missing / "sub" / "x.txt", {}), SettingsFileError);
}

TEST(SettingsFile, WriteThenReadGivesTheLinesBack) {
  const fs::path file = temp_file("roundtrip_settings.txt");
  const std::vector<SettingsLine> lines{{"Picture width (mm)", "100"}, {"Fitting", "fith"}};
  write_settings_file(file, lines);
  EXPECT_EQ(read_settings_file(file), lines);
  // The path is not inside a TempDir, so the test removes the file itself.
  fs::remove(file);
}

// A disk that fills up half way through saving settings, preferences or the paths file
// keeps the file as it was: the new text goes to a temporary file renamed into place.
TEST(SettingsFile, WriteFailingHalfWayKeepsTheOldFile) {
  test_support::TempDir dir;
  const fs::path settings = dir / "settings.txt", paths = dir / "paths.txt";
  const std::vector<SettingsLine> old_lines{{"Picture width (mm)", "100"}};
  // Both files are written before the limit applies, so there is old content to lose.
  write_settings_file(settings, old_lines);
  write_text(paths, "in:/data\n", "paths file");
  // Each line takes 7 + 1 + 100 + 1 = 109 bytes, about 21,800 in all, so the write passes the
  // 1000-byte limit part way.
  const std::vector<SettingsLine> long_lines(200, {"Comment", std::string(100, 'x')});
  {
    // The braces end this object's life before the checks below, which read the files back without
    // it.
    const test_support::FileSizeLimit full_disk(1000);
    try {
      write_settings_file(settings, long_lines);
      ADD_FAILURE() << "written";
    } catch (const SettingsFileError& e) {
      EXPECT_EQ(std::string(e.what()), "Cannot write settings file " + settings.string() + ": File too large");
    }
    try {
      write_text(paths, std::string(5000, 'x'), "paths file");
      ADD_FAILURE() << "written";
    } catch (const SettingsFileError& e) {
      EXPECT_EQ(std::string(e.what()), "Cannot write the paths file " + paths.string() + ": File too large");
    }
  }
  EXPECT_EQ(read_settings_file(settings), old_lines);
  EXPECT_EQ(read_lines(paths, "paths file"), std::vector<std::string>{"in:/data"});
  // The settings and paths files are the two entries; a temporary file left by a failed write
  // would make the count larger.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);  // no temporary files
}

// Preferences kept elsewhere and linked into the data folder stay linked when saved.
TEST(SettingsFile, WritingThroughALinkKeepsTheLink) {
  test_support::TempDir dir;
  const fs::path real = dir / "real.txt", link = dir / "link.txt";
  write_settings_file(real, {{"Fitting", "fith"}});
  fs::create_symlink(real, link);
  const std::vector<SettingsLine> lines{{"Fitting", "fitv"}};
  // Renaming a new file onto the link's own path would replace the link with a plain file, so the
  // write has to reach the file it points to.
  write_settings_file(link, lines);
  EXPECT_TRUE(fs::is_symlink(link));
  // Reads the real file, not the link, which shows that the target itself was changed.
  EXPECT_EQ(read_settings_file(real), lines);
}
