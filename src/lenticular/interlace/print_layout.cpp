// SPDX-License-Identifier: GPL-3.0-or-later
#include "lenticular/interlace/print_layout.h"

#include <cmath>
#include <map>
#include <sstream>

#include "lenticular/interlace/interlace.h"
#include "lenticular/numbers.h"
#include "lenticular/setting_error.h"
#include "lenticular/units.h"

namespace lenticular {

namespace {

// The finite test also turns away NaN and infinity, which would otherwise reach the pixel
// arithmetic. `key` goes into the message in braces, the form in which these errors name a
// setting.
void require_length(double value, const char* key) {
  if (std::isfinite(value) && value >= 0) return;
  throw SettingError("{" + std::string(key) + "} must be zero or positive, not " + format_decimal(value));
}

/// x rounded up to a whole number, a value within 1e-9 of one counting as that one.
double whole_up(double x) { return std::ceil(snap_whole(x)); }

}  // namespace

std::string orientation_text(LensOrientation orientation) {
  return orientation == LensOrientation::Horizontal ? "horizontal" : "vertical";
}

std::optional<LensOrientation> orientation_from_text(std::string_view text) {
  if (text == "vertical") return LensOrientation::Vertical;
  if (text == "horizontal") return LensOrientation::Horizontal;
  return std::nullopt;
}

// Stops at the first bad value, so one error is reported at a time. Both sheet sides are reported
// under the one name "sheet".
void check_layout(const PrintLayout& layout) {
  require_length(layout.bleed, "bleed");
  require_length(layout.gutter, "gutter");
  require_length(layout.sheet_width, "sheet");
  require_length(layout.sheet_height, "sheet");
  for (const int copies : {layout.copies_across, layout.copies_down})
    if (copies < 1 || copies > max_copies)
      throw SettingError("{copies} must be 1 to " + std::to_string(max_copies) + " each way, not " +
                         std::to_string(copies));
}

// parse_lens_grid reads this text back, so the field names must match there and no value may
// contain a space.
std::string lens_grid_text(const LensGrid& grid) {
  return "cell=" + format_decimal(grid.cell) + " origin=" + format_decimal(grid.origin) +
         " views=" + std::to_string(grid.views) + " lpi=" + format_decimal(grid.lpi) +
         " direction=" + direction_text(grid.direction) + " orientation=" + orientation_text(grid.orientation);
}

// Collects the fields into a map first, which is what lets them come in any order. A repeated name
// keeps its last value and an unknown name is ignored.
std::optional<LensGrid> parse_lens_grid(std::string_view text) {
  std::map<std::string, std::string> fields;
  std::istringstream in{std::string(text)};
  std::string item;
  while (in >> item) {
    const auto equals = item.find('=');
    // One item without an equals sign rejects the whole text, not just that item.
    if (equals == std::string::npos) return std::nullopt;
    fields[item.substr(0, equals)] = item.substr(equals + 1);
  }
  // A missing field reads as empty text, which no parser accepts.
  const auto cell = parse_decimal(fields["cell"]);
  const auto origin = parse_decimal(fields["origin"]);
  const auto lpi = parse_decimal(fields["lpi"]);
  const auto views = parse_whole(fields["views"]);
  const auto direction = direction_from_text(fields["direction"]);
  const auto orientation = orientation_from_text(fields["orientation"]);
  if (!cell || !origin || !lpi || !views || !direction || !orientation) return std::nullopt;
  // The upper bound on `views` also guarantees that the cast to int below keeps the value.
  if (*cell <= 0 || *views < 1 || *views > 1'000'000) return std::nullopt;
  return LensGrid{*cell, *origin, static_cast<int>(views.value_or(1)), *lpi, *direction, *orientation};
}

// Turns the file's copy counts into lens-frame counts and the gutter into pixels. At 40 lpi with
// 18-pixel cells, a 5 mm gutter across the lenses is 7.87 cells, raised to 8, so 144 pixels.
SheetGeometry sheet_geometry(const PrintLayout& layout, int copy_width, int copy_height, int cs, double lpi,
                             double ppi) {
  // The lens frame is the print before its quarter turn, so copies lying side by side in the file
  // lie along the lenses here: 3 across by 2 down gives across 2, along 3.
  const bool turned = layout.orientation == LensOrientation::Horizontal;
  SheetGeometry sheet;
  sheet.across = turned ? layout.copies_down : layout.copies_across;
  sheet.along = turned ? layout.copies_across : layout.copies_down;
  sheet.copy_width = copy_width;
  sheet.copy_height = copy_height;
  // Across the lenses the gutter is whole cells, so every copy starts on a cell boundary
  // and all of them lie on one lens grid; along the lenses whole pixels do.
  const double gap_across = sheet.across > 1 ? whole_up(layout.gutter / mm_per_inch * lpi) * cs : 0;
  // With a single copy in a direction there is nothing to separate, so the gap is 0 and even an
  // enormous gutter is not refused on its account.
  const double gap_along = sheet.along > 1 ? whole_up(layout.gutter / mm_per_inch * ppi) : 0;
  // Checked while the gaps are still doubles, because converting a double beyond the range of int
  // is undefined.
  if (gap_across > max_canvas_side || gap_along > max_canvas_side)
    throw SettingError("{gutter} " + format_decimal(layout.gutter) + " mm is wider than the largest canvas (" +
                       std::to_string(max_canvas_side) + " pixels a side)");
  sheet.gap_across = static_cast<int>(gap_across);
  sheet.gap_along = static_cast<int>(gap_along);
  return sheet;
}

}  // namespace lenticular
