// SPDX-License-Identifier: GPL-3.0-or-later
#include "lenticular/imageedit/reference_data.h"

#include <fstream>
#include <sstream>
#include <vector>

#include "imaging/errors.h"
#include "imaging/io/temp_file.h"
#include "lenticular/numbers.h"

namespace lenticular {

namespace {

// Converts four measured points and an optional reference image path to and from a line-based text
// format, and moves that text to and from disk. Writing formats the whole text first and then
// hands it to a temporary file that is committed at the end. Reading loads the file, splits it
// into lines and checks them strictly in order: version line, four points in the order of
// point_names, then the image line. Both readers share parse_points; only read_reference_data
// insists on an image.
constexpr const char* header = "Korvane register points 1";
// Matched before the full header, so that a file of another kind and a file with a different
// version get different messages.
constexpr const char* header_prefix = "Korvane register points ";
constexpr const char* image_key = "image ";

// Only trailing blank lines are dropped. Those in between stay, so an index plus one is still the
// line number shown in messages.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

PixelPoint parse_point_line(const std::string& line, PointName name, const std::string& where) {
  // The trailing space belongs to the key: "tl 102 87" matches, "tlx 102 87" does not.
  const std::string key = std::string(point_name_text(name)) + " ";
  if (line.compare(0, key.size(), key) != 0)
    throw RegisterError(where + ": expected the point " + point_name_text(name) + ", found \"" + line + "\"");
  std::istringstream values(line.substr(key.size()));
  std::string x_text, y_text, extra;
  // A third value lands in extra and makes the line invalid instead of being ignored.
  values >> x_text >> y_text >> extra;
  const auto x = parse_whole(x_text);
  const auto y = parse_whole(y_text);
  // The bound of one thousand million keeps both casts to a 32-bit int lossless.
  if (!x || !y || !extra.empty() || *x < -1'000'000'000 || *x > 1'000'000'000 || *y < -1'000'000'000 ||
      *y > 1'000'000'000)
    throw RegisterError(where + ": the point " + point_name_text(name) + " needs two whole numbers, found \"" +
                        line + "\"");
  return {static_cast<int>(*x), static_cast<int>(*y)};
}

std::string read_text(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw RegisterError("Cannot read " + file.string() + ": the file cannot be opened");
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) throw RegisterError("Cannot read " + file.string() + ": read error");
  return text.str();
}

}  // namespace

std::string format_points(const Measurement& points, const std::optional<std::filesystem::path>& image) {
  std::string text = std::string(header) + "\n";
  for (std::size_t i = 0; i < points.size(); ++i)
    text += std::string(point_name_text(point_names[i])) + " " + std::to_string(points[i].x) + " " +
            std::to_string(points[i].y) + "\n";
  if (image) {
    const std::string path = image->string();
    // The reader takes one line as one path, so a break inside it would cut the path short and
    // leave a stray line.
    if (path.find_first_of("\r\n") != std::string::npos)
      throw RegisterError("The reference image path holds a line break: " + path);
    text += image_key + path + "\n";
  }
  return text;
}

ParsedPoints parse_points(const std::string& text, const std::string& name) {
  const auto lines = lines_of(text);
  if (lines.empty() || lines[0].compare(0, std::string(header_prefix).size(), header_prefix) != 0)
    throw RegisterError("Cannot read " + name + ": not a register point file");
  if (lines[0] != header)
    throw RegisterError("Cannot read " + name + ": written by a newer version (\"" + lines[0] + "\")");
  // The header plus four points make five lines; the loop below indexes lines[1] to lines[4] on
  // the strength of this check.
  if (lines.size() < 5) throw RegisterError("Cannot read " + name + ": it holds fewer than four points");
  ParsedPoints parsed;
  for (std::size_t i = 0; i < point_names.size(); ++i)
    parsed.points[i] = parse_point_line(lines[i + 1], point_names[i], name + " line " + std::to_string(i + 2));
  for (std::size_t i = 5; i < lines.size(); ++i) {
    // Only the first image line is accepted; a second one falls through to the error below, while
    // blank lines are skipped.
    if (lines[i].compare(0, std::string(image_key).size(), image_key) == 0 && !parsed.image) {
      parsed.image = std::filesystem::path(lines[i].substr(std::string(image_key).size()));
    } else if (!lines[i].empty()) {
      throw RegisterError(name + " line " + std::to_string(i + 1) + ": unexpected \"" + lines[i] + "\"");
    }
  }
  return parsed;
}

void write_reference_data(const std::filesystem::path& file, const ReferenceData& data) {
  // Formatting comes before the temporary file is created, so a rejected image path leaves the
  // disk untouched.
  const std::string text = format_points(data.points, data.image);
  try {
    imaging::detail::TempFile temp(file);
    temp.write(text.data(), text.size());
    temp.commit();
  } catch (const imaging::ImageIoError& e) {
    throw RegisterError(e.what());
  }
}

ReferenceData read_reference_data(const std::filesystem::path& file) {
  ParsedPoints parsed = parse_points(read_text(file), file.string());
  // A line holding just the key and its space parses as an empty path, hence the second test.
  if (!parsed.image || parsed.image->empty())
    throw RegisterError("Cannot read " + file.string() + ": it names no reference image");
  return {parsed.points, *parsed.image};
}

Measurement read_point_file(const std::filesystem::path& file) {
  return parse_points(read_text(file), file.string()).points;
}

}  // namespace lenticular
