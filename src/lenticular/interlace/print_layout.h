// SPDX-License-Identifier: GPL-3.0-or-later
// The layout of a print for production: the lens orientation, a bleed around the picture,
// crop marks and a slug in a white border, and copies stepped and repeated on one sheet
// under one lens sheet. Everything here is decided before calibration, in the lens frame:
// the print as made for vertical lenses, x across the lenses. A print for horizontal
// lenses is that print turned a quarter clockwise.
//
// Units: lengths in millimetres, densities per inch, positions in pixels. Rounding to
// whole pixels is to nearest, ties to even, after snapping values within 1e-9 of a whole
// number; gutters are rounded up (across the lenses to whole cells).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "imaging/image.h"
#include "lenticular/direction.h"

namespace lenticular {

/// How the lenses run on the print: vertical (3D: each eye sees another view) or
/// horizontal (flips, animations, zooms: both eyes see the same view).
enum class LensOrientation { Vertical, Horizontal };

/// "vertical" or "horizontal".
std::string orientation_text(LensOrientation orientation);
/// The orientation named by "vertical" or "horizontal"; empty for any other text.
std::optional<LensOrientation> orientation_from_text(std::string_view text);

/// A print's production layout. The defaults make the print as it was before layouts.
/// Copies and the sheet are counted in the file's orientation (across = side by side).
struct PrintLayout {
  LensOrientation orientation = LensOrientation::Vertical;
  double bleed = 0;        ///< mm of picture added on every side beyond the trim box
  bool marks = false;      ///< a white border with crop marks and a slug line
  int copies_across = 1;   ///< copies side by side on the sheet
  int copies_down = 1;     ///< copies one above the other
  double gutter = 0;       ///< mm between neighbouring copies
  double sheet_width = 0;  ///< paper, mm; 0 = not checked
  double sheet_height = 0;
  bool operator==(const PrintLayout&) const = default;

  /// True when the print is one copy for vertical lenses without marks: the engine's own
  /// print (of the picture with its bleed).
  bool is_single_vertical() const {
    return orientation == LensOrientation::Vertical && !marks && copies_across == 1 && copies_down == 1;
  }
};

/// Crop marks, mm: a white border marks_border_mm wide around the print holds lines
/// crop_mark_width_mm wide (at least one pixel) and crop_mark_length_mm long, starting
/// crop_mark_offset_mm outside the print on the extensions of the trim boxes' edges, and
/// the slug line, slug_height_mm high, between the print and the marks below it.
inline constexpr double marks_border_mm = 10;
inline constexpr double crop_mark_width_mm = 0.25;
inline constexpr double crop_mark_length_mm = 5;
inline constexpr double crop_mark_offset_mm = 3;
inline constexpr double slug_height_mm = 2.5;

/// What the slug line names besides the print's own figures: the file the print is saved
/// as and the date it is made ("2025-03-14").
struct SlugLabels {
  std::string file_name;
  std::string date;
};

/// Most copies a sheet may hold in each direction.
inline constexpr int max_copies = 1000;

/// Throws SettingError naming the setting ({bleed}, {gutter}, {copies}, {sheet}) unless
/// bleed, gutter and the sheet are finite and not negative, and the copies are 1 to
/// max_copies each way.
void check_layout(const PrintLayout& layout);

/// The key of the lens-grid record in a print file's metadata.
inline const std::string lens_grid_key = "Korvane lens grid";

/// Where the lenses lie on a print file, so that a tool reading the file later finds every
/// lens from the file alone.
struct LensGrid {
  double cell = 0;    ///< file pixels per lens across the lenses (the realised cell)
  double origin = 0;  ///< file pixel position across the lenses of the cell boundary nearest the print's centre
  int views = 0;
  double lpi = 0;     ///< the pitch the print realises
  Direction direction = Direction::LR;
  LensOrientation orientation = LensOrientation::Vertical;
  bool operator==(const LensGrid&) const = default;
};

/// "cell=18.0 origin=1575.0 views=12 lpi=40.0 direction=LR orientation=vertical", the
/// numbers in their shortest exact decimal form.
std::string lens_grid_text(const LensGrid& grid);
/// The grid of such a text (fields in any order, separated by spaces); empty when a field
/// is missing or does not read.
std::optional<LensGrid> parse_lens_grid(std::string_view text);

/// One copy on a print file: its trim box (the picture without its bleed, file pixels,
/// right and bottom excluded) and the file position across the lenses of the cell
/// boundary nearest its centre, a whole number of cells from the grid's origin.
struct PrintCopy {
  imaging::Box trim;
  double origin = 0;
};

/// Copies on one canvas in the lens frame, before calibration: `across` × `along` copies
/// of a canvas copy_width × copy_height, `gap_across` (whole cells) and `gap_along`
/// pixels apart.
struct SheetGeometry {
  int across = 1;
  int along = 1;
  int copy_width = 0;
  int copy_height = 0;
  int gap_across = 0;
  int gap_along = 0;
  long long pitch_across() const { return static_cast<long long>(copy_width) + gap_across; }
  long long pitch_along() const { return static_cast<long long>(copy_height) + gap_along; }
  long long width() const { return across * pitch_across() - gap_across; }
  long long height() const { return along * pitch_along() - gap_along; }
};

/// The sheet of `layout` in the lens frame for copies of a canvas copy_width ×
/// copy_height with cells of `cs` pixels at `lpi` lenses and `ppi` pixels per inch along
/// the lenses. Horizontal lenses exchange the copies' directions.
SheetGeometry sheet_geometry(const PrintLayout& layout, int copy_width, int copy_height, int cs, double lpi,
                             double ppi);

}  // namespace lenticular
