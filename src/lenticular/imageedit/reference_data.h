// SPDX-License-Identifier: GPL-3.0-or-later
// The register tool's reference data file ("ref.txt" in the results folder): the reference
// measurement and the path of the reference image, in a small versioned text format so a
// person can read it and a later version can tell it apart:
//
//   Korvane register points 1
//   tl 102 87
//   tr 1890 95
//   bl 110 1312
//   br 1875 1330
//   image /data/shoot1/view007.png
//
// The same format without the image line is a point file: one view's measurement, which
// the batch command replays. Lines end in "\n" ("\r\n" is read too); the image path is the
// rest of its line, UTF-8, spaces allowed. Files are written whole or not at all (a
// temporary file renamed into place). Failures throw RegisterError naming the file and
// the line.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "lenticular/imageedit/register_points.h"

namespace lenticular {

/// The file name of the reference data in a results folder.
inline constexpr const char* reference_file_name = "ref.txt";

struct ReferenceData {
  Measurement points;
  std::filesystem::path image;  // the reference image file
  bool operator==(const ReferenceData&) const = default;
};

/// The text of a point file, or of a reference data file when `image` is given. Throws
/// RegisterError for an image path that holds a line break.
std::string format_points(const Measurement& points, const std::optional<std::filesystem::path>& image = {});

/// Parses a point file's or reference data file's text; `name` names it in messages. The
/// image line is optional here; a reference data file must have one (read_reference_data).
struct ParsedPoints {
  Measurement points;
  std::optional<std::filesystem::path> image;
};
ParsedPoints parse_points(const std::string& text, const std::string& name);

/// Writes the reference data to `file` (normally folder / reference_file_name),
/// replacing an earlier file only once the new one is complete.
void write_reference_data(const std::filesystem::path& file, const ReferenceData& data);

/// Reads a reference data file. Throws RegisterError when it cannot be read, is not in
/// this format, or has no image line.
ReferenceData read_reference_data(const std::filesystem::path& file);

/// Reads a point file (an image line, if any, is ignored).
Measurement read_point_file(const std::filesystem::path& file);

}  // namespace lenticular
