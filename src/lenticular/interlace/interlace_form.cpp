// SPDX-License-Identifier: GPL-3.0-or-later
#include "lenticular/interlace/interlace_form.h"

#include <stdexcept>

namespace lenticular {

namespace {

// No bleed, gutter or sheet; written as the unit writes its lengths, so a file converted
// between units reads back as the form shows it.
SettingValue no_length(bool inch) { return inch ? SettingValue(0.0) : SettingValue(0LL); }

// Only the visible label carries the unit; the field's key is the same in both units, so lookups
// by key don't depend on it.
std::string length_label(const std::string& name, bool inch) { return name + (inch ? " (inch)" : " (mm)"); }

}  // namespace

// Builds the form from literal keys, group titles and choice values that interlace_print_settings
// looks up again by the same text. Change both together: a renamed layout key would not fail
// there, it would be taken as absent and its default used.
FormTable interlace_table(const std::string& os, bool inch) {
  // Elements 0 and 1 are read below without a size check, so at least two fields must come back.
  const std::vector<Field> picture_size = picture_size_fields(inch);
  FormTable table;
  // The densities start as empty text because they have no sensible default. The margin defaults
  // are round numbers in each unit, not conversions of each other: 0.2 inch is 5.08 mm, not 5.
  table.fields = {
      {"hppi", "Horizontal printing density (pixels/inch)", std::string(), "float", 100, no_limit},
      {"lpi", "Measured pitch (1/inch)", std::string(), "float", 1, no_limit},
      picture_size[0],
      picture_size[1],
      {"marginh", std::string("Margin height") + (inch ? " (inch)" : " (mm)"),
       inch ? SettingValue(0.2) : SettingValue(5LL), "float", 0, no_limit},
      {"bleed", length_label("Bleed", inch), no_length(inch), "float", 0, no_limit},
      {"copiesw", "Copies across", SettingValue(1LL), "integer", 1, max_copies},
      {"copiesh", "Copies down", SettingValue(1LL), "integer", 1, max_copies},
      {"gutter", length_label("Gutter between copies", inch), no_length(inch), "float", 0, no_limit},
      {"sheetw", length_label("Sheet width", inch), no_length(inch), "float", 0, no_limit},
      {"sheeth", length_label("Sheet height", inch), no_length(inch), "float", 0, no_limit},
  };
  // Each choice pairs the text shown with the value stored, and the group's last entry is the
  // stored value preselected.
  table.groups = {
      {"Sequence direction", {{"Left to right", std::string("LR")}, {"Right to left", std::string("RL")}},
       std::string("LR")},
      {"Alignment pattern position",
       {{"External", std::string("ext")}, {"Internal", std::string("int")}, {"Edge-centered", std::string("ec")}},
       std::string("ext")},
      fitting_group(),
      {"Lens orientation",
       {{"Vertical (3D)", std::string("vertical")}, {"Horizontal (flip, animation)", std::string("horizontal")}},
       std::string("vertical")},
      {"Crop marks and slug", {{"No", std::string("no")}, {"Yes", std::string("yes")}}, std::string("no")},
  };
  // Assigned whole, so the comments have to be set after it or they would be overwritten.
  table.params = form_params(os, "Interlace");
  table.params.comments = {{"sheetw", "0: no sheet"}, {"sheeth", "0: no sheet"}};
  // Refers to fields by key and to groups by title, so these strings must match the entries above
  // exactly.
  table.sections = {{"Layout",
                     {"bleed", "copiesw", "copiesh", "gutter", "sheetw", "sheeth"},
                     {"Lens orientation", "Crop marks and slug"}}};
  return table;
}

// Copies values by key and checks only the choices and the copy counts; number ranges are left to
// plan_print, which refuses a zero density, for example.
InterlacePrintSettings interlace_print_settings(const Settings& converted, imaging::Filter filter) {
  InterlacePrintSettings s;
  s.hppi = converted.number("hppi");
  s.lpi = converted.number("lpi");
  s.pictw = converted.number("pictw");
  s.picth = converted.number("picth");
  s.marginh = converted.number("marginh");
  const auto direction = direction_from_text(converted.text("Sequence direction"));
  if (!direction) throw std::invalid_argument("Sequence direction must be LR or RL");
  s.direction = *direction;
  const std::string tpos = converted.text("Alignment pattern position");
  // Checked before converting because target_position_from_text takes any unknown text as ext, so
  // a misspelt "itn" would silently move the targets outside the frame.
  if (tpos != "ext" && tpos != "int" && tpos != "ec")
    throw std::invalid_argument("Alignment pattern position must be ext, int or ec");
  s.tpos = target_position_from_text(tpos);
  s.filter = filter;
  // The layout's keys are optional: a record without them (a file saved before layouts, a
  // tool's own record) makes the print as before.
  if (converted.contains("Lens orientation")) {
    const auto orientation = orientation_from_text(converted.text("Lens orientation"));
    if (!orientation) throw std::invalid_argument("Lens orientation must be vertical or horizontal");
    s.layout.orientation = *orientation;
  }
  if (converted.contains("Crop marks and slug")) {
    const std::string marks = converted.text("Crop marks and slug");
    if (marks != "yes" && marks != "no") throw std::invalid_argument("Crop marks and slug must be yes or no");
    s.layout.marks = marks == "yes";
  }
  // Leaves the layout's own default in place when the key is missing.
  const auto optional_number = [&](const char* key, double& value) {
    if (converted.contains(key)) value = converted.number(key);
  };
  optional_number("bleed", s.layout.bleed);
  optional_number("gutter", s.layout.gutter);
  optional_number("sheetw", s.layout.sheet_width);
  optional_number("sheeth", s.layout.sheet_height);
  const auto copies = [&](const char* key, int& value) {
    if (!converted.contains(key)) return;
    const long long n = converted.whole(key);
    // The range is tested on the long long before narrowing: 4294967297 cast straight to a 32-bit
    // int would typically become 1 and pass.
    if (n < 1 || n > max_copies) throw std::invalid_argument(std::string(key) + " must be 1 to " +
                                                             std::to_string(max_copies));
    value = static_cast<int>(n);
  };
  copies("copiesw", s.layout.copies_across);
  copies("copiesh", s.layout.copies_down);
  return s;
}

}  // namespace lenticular
