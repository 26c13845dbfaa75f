// SPDX-License-Identifier: GPL-3.0-or-later
#include "lenticular/settings/settings_file.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "imaging/errors.h"
#include "imaging/io/file_write.h"
#include "lenticular/numbers.h"
#include "lenticular/settings/text_file.h"
#include "lenticular/units.h"

namespace lenticular {

namespace {

// Turns settings files into name and value lines, matches those lines to a form, and writes lines
// back as text. Reading goes from read_settings_file to parse_settings_text; the lines then go to
// require_form_lines, which only checks them, or to open_settings, which fills values and units.
// opened_entry_text converts one such value when the file and the form use different length units.
// Failures to open, read or write leave as SettingsFileError with the path and a cause.
std::string cause(int error) { return error != 0 ? std::strerror(error) : "input/output error"; }

}  // namespace

std::vector<SettingsLine> parse_settings_text(std::string_view text) {
  // A file saved by a Windows editor may start with a byte-order mark; it is not part of
  // the first label.
  constexpr std::string_view bom = "\xEF\xBB\xBF";
  // substr shortens its result when fewer than three bytes are left, so a very short text compares
  // unequal instead of throwing.
  if (text.substr(0, bom.size()) == bom) text.remove_prefix(bom.size());
  std::vector<SettingsLine> lines;
  while (!text.empty()) {
    // Lines end in a line feed, a carriage return and a line feed (Windows editors) or a
    // carriage return alone (old Mac editors).
    const auto end = text.find_first_of("\r\n");
    const std::string_view line = text.substr(0, end);
    if (end == std::string_view::npos) {
      text = {};
    } else {
      // The size test comes before the look at the next byte, so a carriage return that ends the
      // text is not read past.
      const bool crlf = text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n';
      text.remove_prefix(end + (crlf ? 2 : 1));
    }
    const auto first = line.find(':');
    if (first == std::string_view::npos) continue;
    const std::string_view rest = line.substr(first + 1);
    // The name is kept untrimmed, and without a second colon find gives npos, which takes all of
    // rest. "Width : 4 : x" gives the name "Width " and the value "4".
    lines.push_back({std::string(line.substr(0, first)), trimmed(rest.substr(0, rest.find(':')))});
  }
  return lines;
}

std::string settings_text(const std::vector<SettingsLine>& lines) {
  std::string text;
  for (const auto& line : lines) text += line.name + ":" + line.value + "\n";
  return text;
}

std::vector<SettingsLine> read_settings_file(const std::filesystem::path& path) {
  std::error_code error;
  // With an error code this call does not throw; for a missing path it returns false, and opening
  // the stream then reports the failure.
  if (std::filesystem::is_directory(path, error))
    throw SettingsFileError("Cannot read settings file " + path.string() + ": it is a folder");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw SettingsFileError("Cannot read settings file " + path.string() + ": " + cause(errno));
  // A settings file is a few hundred bytes; a picture or a device chosen by mistake is
  // refused instead of being read whole.
  constexpr std::size_t largest = 1 << 20;
  // One byte more than the limit is requested, so a file of exactly 1048576 bytes passes and a
  // longer one shows itself by filling the buffer.
  std::string text(largest + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  // A file shorter than the buffer sets the end and fail flags in normal use, so only bad() marks
  // a real read error.
  if (in.bad()) throw SettingsFileError("Cannot read settings file " + path.string() + ": " + cause(errno));
  // Cuts off the zero bytes that the read did not overwrite, before they can reach the parser.
  text.resize(static_cast<std::size_t>(in.gcount()));
  if (text.size() > largest)
    throw SettingsFileError("Cannot read settings file " + path.string() + ": it is larger than a settings file can be");
  return parse_settings_text(text);
}

void write_settings_file(const std::filesystem::path& path, const std::vector<SettingsLine>& lines) {
  try {
    imaging::write_file(path, settings_text(lines));
  } catch (const imaging::ImageIoError& e) {
    throw SettingsFileError("Cannot write settings file " + path.string() + ": " + e.cause());
  }
}

OpenedSettings open_settings(const FormTable& table,
                             const std::map<std::string, std::string>& reversed_fields,
                             const std::vector<SettingsLine>& lines) {
  OpenedSettings opened;
  for (const SettingsLine& line : lines) {
    if (const auto key = field_key(reversed_fields, line.name)) {
      // Assignment through the map lets a later line for the same field replace an earlier one.
      // Fields are tried before groups, so a name matching both fills the field.
      opened.values[*key] = line.value;
      opened.units[*key] = label_unit(settings_name(line.name));
    } else if (const RadioGroup* group = named_group(table, line.name)) {
      opened.values[group->name] = group_value_text(*group, line.value);
    }
  }
  // Runs after the lines so that defaults fill only the gaps. A defaulted field gets no entry in
  // units, which tells it apart from one read from the file.
  for (const Field& field : table.fields)
    if (!opened.values.contains(field.key)) opened.values[field.key] = value_text(field.default_value);
  for (const RadioGroup& group : table.groups)
    if (!opened.values.contains(group.name)) opened.values[group.name] = value_text(group.default_value);
  return opened;
}

void require_form_lines(const FormTable& table, const std::vector<SettingsLine>& lines,
                        const std::filesystem::path& path) {
  const auto reversed = reversed_fields_dict(table);
  // One matching line is enough to accept the file; an empty list of lines always throws.
  for (const SettingsLine& line : lines)
    if (field_key(reversed, line.name) || named_group(table, line.name) != nullptr) return;
  throw SettingsFileError("Settings file " + path.string() + " holds none of the settings of this form");
}

std::string opened_entry_text(const std::string& value, LengthUnit file_unit, LengthUnit form_unit) {
  const bool to_inch = form_unit == LengthUnit::Inch && file_unit == LengthUnit::Millimetre;
  const bool to_mm = form_unit == LengthUnit::Millimetre && file_unit == LengthUnit::Inch;
  // Equal units, or a label without a unit on either side, leave the text exactly as it was typed.
  if (!to_inch && !to_mm) return value;
  const auto number = parse_decimal(value);
  if (!number) return value;
  // 50 mm gives 1.9685 and so 1.97; going back, 1.97 inches gives 50.038 and so 50.0.
  if (to_inch) return format_decimal(round_half_even(*number / mm_per_inch, 2));
  return format_decimal(round_half_even(*number * mm_per_inch));
}

}  // namespace lenticular
