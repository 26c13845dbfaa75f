// SPDX-License-Identifier: GPL-3.0-or-later
#include "lenticular/profiles/profile.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <ctime>

#include "lenticular/numbers.h"
#include "lenticular/settings/text_file.h"
#include "lenticular/units.h"

namespace lenticular {

namespace {

// Holds a lens and printer profile in memory as checked text, and turns it into file lines,
// messages and form entries. A table of items drives nearly everything: it gives the file order,
// the labels written, and the type and range that a value is checked against. Values enter through
// set_text, which looks up the item, trims and checks the text and only then stores it;
// from_lines, set_number and record_pitch all go that way. Numbers stay as text and are parsed
// again when asked for. File lines that match no item are carried along untouched and written back
// last.
const std::string empty_text;

// A line's name as it is compared: lower case, runs of spaces and underscores one space,
// so "Measured pitch (1/inch)", "measured  PITCH (1/inch)" and "measured_pitch" all
// compare as their own spelling does.
std::string compared_name(std::string_view name) {
  // A separator is only remembered when met and written before the next other character, so a run
  // gives one space. "Measured__ pitch" becomes "measured pitch".
  std::string out;
  bool space = false;
  for (const char c : trimmed(name)) {
    if (c == ' ' || c == '\t' || c == '_') {
      space = true;
      continue;
    }
    if (space && !out.empty()) out += ' ';
    space = false;
    // The cast to unsigned char is needed because std::tolower is undefined for negative values,
    // which bytes above 127 can have as plain char.
    out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return out;
}

// Matches a file's line by key or label, both put through compared_name; the first item in table
// order wins. The pointer stays good because the table is static.
const Field* item_named(std::string_view line_name) {
  const std::string name = compared_name(line_name);
  for (const Field& item : profile_items())
    if (name == compared_name(item.key) || name == compared_name(item.label)) return &item;
  return nullptr;
}

// Whole items are rounded before set_text checks them, so the range applies to the rounded number:
// 12.4 views are stored as "12".
std::string number_text(const Field& item, double value) {
  if (item.type == "integer") return std::to_string(static_cast<long long>(std::llround(value)));
  return format_decimal(value);
}

// Whole bounds print without a fraction, so a message says "180" and not "180.0". The 1e15 limit
// keeps the cast within the range of long long.
std::string bound_text(double bound) {
  return bound == std::floor(bound) && std::abs(bound) < 1e15 ? std::to_string(static_cast<long long>(bound))
                                                              : format_decimal(bound);
}

}  // namespace

// The labels are what lines() writes and item_named looks for, so after a label changes, lines
// with the old label match no item and are only kept as other lines. Keys and labels must stay
// distinct when compared without case and spacing.
const std::vector<Field>& profile_items() {
  static const std::vector<Field> items{
      {"name", "Name", std::string(), "text"},
      {"printer", "Printer", std::string(), "text"},
      {"hppi", "Horizontal printing density (pixels/inch)", std::string(), "float", 1, no_limit},
      {"vppi", "Vertical printing density (pixels/inch)", std::string(), "float", 1, no_limit},
      {"lens", "Lens", std::string(), "text"},
      {"nominal_lpi", "Nominal pitch (1/inch)", std::string(), "float", 1, no_limit},
      {"lpi", "Measured pitch (1/inch)", std::string(), "float", 1, no_limit},
      {"lpi_date", "Pitch measured on", std::string(), "text"},
      {"lpi_pattern", "Pitch measured with", std::string(), "text"},
      {"viewing_angle", "Viewing angle (degree)", std::string(), "float", 1, 180},
      {"viewing_distance", "Viewing distance (mm)", std::string(), "float", 10, no_limit},
      {"views", "Number of resolvable images", std::string(), "integer", 1, no_limit},
      {"gamma", "de-Ghosting coefficient g", std::string(), "float", 0, 1},
      {"notes", "Notes", std::string(), "text"},
  };
  return items;
}

// Finds an item by its exact key, unlike item_named, which forgives case and spacing in files.
const Field* profile_item(std::string_view key) {
  for (const Field& item : profile_items())
    if (item.key == key) return &item;
  return nullptr;
}

// Expects trimmed text, as set_text passes it. The order of the tests matters: empty input is
// settled first, so the name test may look at the first character and numbers are never parsed
// from nothing.
std::optional<std::string> profile_refusal(const Field& item, std::string_view value) {
  if (value.empty()) {
    if (item.key == "name") return item.label + " must not be empty";
    return std::nullopt;
  }
  if (item.type == "text") {
    // A settings value ends at the next colon and its line at a line break.
    const bool control = std::any_of(value.begin(), value.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
    if (control || value.find(':') != std::string_view::npos)
      return item.label + " must not hold \":\", a line break or another control character";
    // The name becomes a file name in the profiles folder, so it may not hold a path separator or
    // make a hidden file. The limit counts bytes, so accented letters in UTF-8 use more than one.
    if (item.key == "name" &&
        (value.find_first_of("/\\") != std::string_view::npos || value.front() == '.' || value.size() > 100))
      return item.label + " must not hold \"/\" or \"\\\", start with \".\" or be longer than 100 characters; \"" +
             std::string(value) + "\" was entered";
    return std::nullopt;
  }
  const std::string refusal = item.label + " must be " + profile_accepts(item) + "; " + std::string(value) + " was entered";
  // Whole items go through parse_whole, and the result is widened to double so that both types
  // share the range test below.
  const auto number = item.type == "integer" ? [&]() -> std::optional<double> {
    const auto whole = parse_whole(value);
    return whole ? std::optional<double>(static_cast<double>(*whole)) : std::nullopt;
  }()
                                             : parse_decimal(value);
  // Both bounds are inclusive: a viewing angle of 180 passes, while 181 is refused with "must be a
  // number between 1 and 180; 181 was entered".
  if (!number || *number < item.min || *number > item.max) return refusal;
  return std::nullopt;
}

// An item whose maximum is no_limit is described by its lower bound alone; with a real maximum
// both are named, as in "a number between 0 and 1".
std::string profile_accepts(const Field& item) {
  if (item.type == "text") return "text";
  return std::string(item.type == "integer" ? "a whole number" : "a number") +
         (item.max < no_limit ? " between " + bound_text(item.min) + " and " + bound_text(item.max)
                              : ", at least " + bound_text(item.min));
}

bool profile_name_less(const std::string& a, const std::string& b) {
  // Runs of digits compare as numbers, so "Generic 15 lpi" comes before "Generic 100 lpi".
  std::size_t i = 0, j = 0;
  const auto digit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
  while (i < a.size() && j < b.size()) {
    if (digit(a[i]) && digit(b[j])) {
      std::size_t i_end = i, j_end = j;
      while (i_end < a.size() && digit(a[i_end])) ++i_end;
      while (j_end < b.size() && digit(b[j_end])) ++j_end;
      // Digit runs are compared as text, not converted, so a run of any length cannot overflow.
      // Without leading zeros the longer run is the larger number, and runs of equal length
      // compare digit by digit: "15" is shorter than "100" and comes first.
      const std::string_view x = std::string_view(a).substr(i, i_end - i), y = std::string_view(b).substr(j, j_end - j);
      const auto x_digits = x.find_first_not_of('0'), y_digits = y.find_first_not_of('0');
      // A run of zeros alone becomes empty, which is shorter than any other number, so 0 sorts
      // first.
      const std::string_view xs = x_digits == std::string_view::npos ? "" : x.substr(x_digits);
      const std::string_view ys = y_digits == std::string_view::npos ? "" : y.substr(y_digits);
      if (xs.size() != ys.size()) return xs.size() < ys.size();
      if (xs != ys) return xs < ys;
      i = i_end;
      j = j_end;
    } else {
      if (a[i] != b[j]) return a[i] < b[j];
      ++i;
      ++j;
    }
  }
  // At least one name is used up here, and the one with nothing left comes first: "Lens" before
  // "Lens A". When both end together, plain text order separates names such as "Lens 07" and "Lens
  // 7", so different names never count as equal.
  return a.size() - i < b.size() - j || (a.size() - i == b.size() - j && a < b);
}

Profile::Profile(const std::string& name) { set_text("name", name); }

// An item without a value gives the shared empty string, so a reference can be returned in both
// cases. A reference to a stored value lasts only until that item is cleared.
const std::string& Profile::text(std::string_view key) const {
  const auto it = m_values.find(key);
  return it == m_values.end() ? empty_text : it->second;
}

std::optional<double> Profile::number(std::string_view key) const {
  const std::string& value = text(key);
  if (value.empty()) return std::nullopt;
  return parse_decimal(value);
}

// All checks come before the map is touched, so a refused value leaves the profile as it was.
void Profile::set_text(std::string_view key, std::string_view value) {
  const Field* item = profile_item(key);
  if (!item) throw ProfileError("A profile has no item " + std::string(key));
  const std::string text = trimmed(value);
  if (const auto refusal = profile_refusal(*item, text)) throw ProfileError(*refusal);
  // An empty value is erased, not stored, so an item has one form of "not known" and two profiles
  // with the same values compare equal.
  if (text.empty())
    m_values.erase(item->key);
  else
    m_values[item->key] = text;
}

void Profile::set_number(std::string_view key, double value) {
  const Field* item = profile_item(key);
  if (!item) throw ProfileError("A profile has no item " + std::string(key));
  set_text(key, number_text(*item, value));
}

std::vector<SettingsLine> Profile::lines() const {
  std::vector<SettingsLine> lines;
  for (const Field& item : profile_items())
    if (const std::string& value = text(item.key); !value.empty()) lines.push_back({item.label, value});
  lines.insert(lines.end(), m_other_lines.begin(), m_other_lines.end());
  return lines;
}

// The reverse of lines(). When an item occurs twice, the later line replaces the earlier one, and
// an empty later value clears it.
Profile Profile::from_lines(const std::vector<SettingsLine>& lines, const std::string& fallback_name,
                            const std::string& what) {
  Profile profile;
  bool any_item = false;
  for (const SettingsLine& line : lines) {
    const Field* item = item_named(line.name);
    if (!item) {
      profile.m_other_lines.push_back(line);
      continue;
    }
    any_item = true;
    try {
      // A name line with an empty value is refused here, so the fallback name serves only files
      // with no name line.
      profile.set_text(item->key, line.value);
    } catch (const ProfileError& e) {
      throw ProfileError(what + ": " + e.what());
    }
  }
  // Without this test any text file could become a profile called after its file, holding nothing
  // but unknown lines.
  if (!any_item) throw ProfileError(what + " is not a profile: it names none of a profile's items");
  if (profile.name().empty()) {
    try {
      // The fallback passes the same check as a typed name, so a file name that holds ":" is
      // refused.
      profile.set_text("name", fallback_name);
    } catch (const ProfileError& e) {
      throw ProfileError(what + ": " + e.what());
    }
  }
  return profile;
}

std::optional<double> Profile::pitch() const {
  if (const auto measured = number("lpi")) return measured;
  return number("nominal_lpi");
}

// The pitch is set first, so a refused number leaves the old date and pattern in place. An empty
// pattern clears the earlier one, which described another measurement.
void Profile::record_pitch(double lpi, const std::string& pattern, const std::string& date) {
  set_number("lpi", lpi);
  set_text("lpi_date", date.empty() ? profile_today() : date);
  set_text("lpi_pattern", pattern);
}

// Uses local time, so the date is the user's own day. The buffer has room for the ten characters
// and the closing null.
std::string profile_today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &local);
  return text;
}

std::string pitch_status(const Profile& profile) {
  if (const auto measured = profile.number("lpi")) {
    std::string status = format_decimal(*measured) + " lpi, measured";
    if (const std::string& date = profile.text("lpi_date"); !date.empty()) status += " " + date;
    return status;
  }
  if (const auto nominal = profile.number("nominal_lpi")) return format_decimal(*nominal) + " lpi nominal, not measured";
  return "not measured";
}

// Each part present brings its own comma, so a profile without printer and lens reads "Shop A: not
// measured".
std::string profile_summary(const Profile& profile) {
  std::string summary = profile.name() + ":";
  for (const char* key : {"printer", "lens"})
    if (const std::string& value = profile.text(key); !value.empty()) summary += " " + value + ",";
  return summary + " " + pitch_status(profile);
}

std::string profile_description(const Profile& profile) {
  std::string description;
  for (const Field& item : profile_items()) {
    std::string value = profile.text(item.key);
    if (value.empty()) value = item.key == "lpi" ? "not measured" : "-";
    description += item.label + ": " + value + "\n";
  }
  const auto lines = profile.lines();
  for (const SettingsLine& line : lines)
    if (!item_named(line.name)) description += line.name + ": " + line.value + "\n";
  return description;
}

// Every key on the left must be one of profile_items(), because profile_entries uses the item
// found for it without a null test.
const std::map<std::string, std::vector<std::string>>& profile_form_keys() {
  // The pitch fills both the lens density of picture forms and the measured pitch of the
  // print forms: a lens never measured gets its nominal pitch there (see Profile::pitch).
  static const std::map<std::string, std::vector<std::string>> keys{
      {"hppi", {"hppi", "ppi", "pden"}},
      {"vppi", {"vppi"}},
      {"lpi", {"lpi", "lpic", "center_lpi"}},
      {"viewing_angle", {"viewing_angle", "angle"}},
      {"viewing_distance", {"distance"}},
      {"views", {"Nr", "nim_av"}},
      {"gamma", {"gamma"}},
  };
  return keys;
}

std::map<std::string, std::string> profile_entries(const Profile& profile, const FormTable& table) {
  std::map<std::string, std::string> entries;
  for (const auto& [item_key, form_keys] : profile_form_keys()) {
    // Only the pitch has a substitute: with no measured value, a nominal 40 fills the form. Other
    // numbers are taken as they stand.
    const auto value = item_key == "lpi" ? profile.pitch() : profile.number(item_key);
    if (!value) continue;
    const Field& item = *profile_item(item_key);
    for (const std::string& form_key : form_keys) {
      const Field* field = table.field(form_key);
      if (!field) continue;
      // Lengths are held in millimetres, so a viewing distance of 300 fills an inch field with 300
      // / 25.4, rounded to 11.81.
      entries[form_key] = label_unit(field->label) == LengthUnit::Inch
                              ? format_decimal(round_half_even(*value / mm_per_inch, 2))
                              : number_text(item, *value);
    }
  }
  return entries;
}

// Looks at the form alone, so it can be true for a form that a particular profile has no values
// for.
bool takes_profile(const FormTable& table) {
  for (const auto& [item_key, form_keys] : profile_form_keys())
    for (const std::string& form_key : form_keys)
      if (table.field(form_key)) return true;
  return false;
}

}  // namespace lenticular
