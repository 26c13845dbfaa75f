// SPDX-License-Identifier: GPL-3.0-or-later
// The true-size lenticular preview: every view reduced to one pixel column per lens
// (seq_lent), and the part of the picture around a clicked point enlarged with nearest-
// neighbour sampling so that one lens column is exactly as wide on the monitor as a lens
// on the print. The window (Sequence > "Preview") and `korvane-batch preview` share it.
//
// Rules shared by these functions:
// - Thumbnail pixels are those of the thumbnails of the active sequence (thumbnails.h),
//   view pixels those of the active sequence, lens pixels those of seq_lent.
// - Lengths are in millimetres, the monitor density d in pixels per millimetre.
// - "int" truncates toward zero after snapping values within 1e-9 of a whole number, so a
//   size that is mathematically the thumbnail's is not one pixel short; "rounded" is to
//   the nearest whole pixel, ties to even.
// - Failures a user can cause throw PreviewError with a readable message.
#pragma once

#include <optional>
#include <span>
#include <stdexcept>
#include <string>

#include "imaging/image.h"
#include "imaging/progress.h"
#include "imaging/resample/resample.h"
#include "lenticular/display/thumbnails.h"
#include "lenticular/imageedit/crop.h"
#include "lenticular/settings/form_table.h"
#include "lenticular/settings/setting_value.h"

namespace lenticular {

class PreviewError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// The Preview form ("Preview settings"): pictw and picth (≥ 10 mm or 0.39 inch when
/// `inch`, empty), lpi "Lens lpi value" (≥ 1, empty) and the group "Fitting" (fith).
/// Labels 28 characters wide when `os` is "macOS", 32 elsewhere; entries 10; help name
/// "Preview" (the help text is the GUI's to add).
FormTable preview_table(const std::string& os, bool inch);

/// The submitted form: picture size in mm, lens density, fitting rule.
struct PreviewSettings {
  double pictw = 0;
  double picth = 0;
  double lpi = 0;
  std::string fitting = "fith";
  bool operator==(const PreviewSettings&) const = default;
};
/// From converted form settings (lengths in mm). Throws SettingsError for a missing key.
PreviewSettings preview_settings(const Settings& converted);

/// One column per lens across the picture: mm2pix(picture_width_mm, lpi); 300 mm at 40 lpi
/// gives 472. Throws PreviewError unless both are positive and the count is at least 1.
long long preview_lens_columns(double picture_width_mm, double lpi);

/// True when a view `view_width` pixels wide is reduced to `columns` (fewer columns than
/// it has); otherwise it is used as it is.
inline bool reduced_by_lens(int view_width, long long columns) { return columns < view_width; }

/// One view resized to `columns` × its own height with `filter` (the "Resize
/// interpolation" preference). Needs reduced_by_lens(view.width(), columns).
imaging::Image preview_lens_view(const imaging::Image& view, long long columns, imaging::Filter filter);

/// seq_lent: every view reduced with preview_lens_view when the first view is wider than
/// `columns`; empty when the views are to be used as they are (they are not copied).
/// Reports "Sampling by the lens..." and one step per view; stops with imaging::Cancelled.
std::optional<imaging::Sequence> preview_seq_lent(std::span<const imaging::Image> views, long long columns,
                                                  imaging::Filter filter,
                                                  imaging::Progress& progress = imaging::no_progress());

/// A monitor: its place on the desktop and size in pixels, and its physical width in mm
/// (0 when the system does not know it).
struct Monitor {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  double width_mm = 0;
};

/// The density d (pixels per mm) of the monitor a window with its top-left corner at
/// (window_x, window_y) lies on: the last monitor m with m.x ≤ x + 10 < m.x + m.width and
/// m.y ≤ y + 10 < m.y + m.height; d = m.width / m.width_mm. Empty when no monitor matches
/// or the matching one does not know its physical width.
std::optional<double> monitor_density(std::span<const Monitor> monitors, int window_x, int window_y);

/// The room for each of the two panels in a work area of area_width × area_height:
/// (area_width / 2 − 30) × (area_height − 150).
ViewerRoom preview_room(int area_width, int area_height);

/// The work area of the main window on a 1920 × 1080 screen, for korvane-batch, which has
/// no window: its preview room is the default thumbnail window there.
inline constexpr int reference_area_width = 1570;
inline constexpr int reference_area_height = 880;

/// What the right panel shows for thumbnails of tw × th on a monitor of density d, for a
/// picture `picture_width` mm wide.
struct PreviewGeometry {
  int thumbnail_width = 0;    ///< tw
  int thumbnail_height = 0;   ///< th
  double picture_width = 0;   ///< W, mm
  double picture_height = 0;  ///< Hp = W / (tw / th), mm
  /// Physical size of a thumbnail-sized panel on this monitor: tw / d and th / d, mm.
  double rectangle_width_mm = 0;
  double rectangle_height_mm = 0;
  /// The picture region the panel shows at 1:1, thumbnail pixels:
  /// rectangle_width_mm / W × tw and rectangle_height_mm / Hp × th.
  double rectangle_width = 0;
  double rectangle_height = 0;
  /// W / rectangle_width_mm: thumbnail pixels of the region per panel pixel.
  double scale_factor = 0;
  /// int(scale_factor × rectangle_width) × int(scale_factor × rectangle_height): the
  /// thumbnail's size.
  int extract_width = 0;
  int extract_height = 0;
};
/// 800 × 533 thumbnails, 4 pixels per mm and a 300 mm picture: a 200 mm panel showing
/// 533.3 thumbnail pixels, scale factor 1.5, extract 800 × 533. Throws PreviewError unless
/// the sizes, the picture width and the density are positive.
PreviewGeometry preview_geometry(int thumbnail_width, int thumbnail_height, double picture_width,
                                 double density);

/// From thumbnail pixels to lens pixels: × scale / f on each axis.
struct PreviewMapping {
  ThumbnailScale scale;  ///< view pixels per thumbnail pixel: sf twice, or sfx and sfy
  double fx = 1;         ///< view pixels per lens pixel, horizontally
  double fy = 1;         ///< the same vertically
};
/// The mapping of thumbnails with geometry `thumbnails` (made with `PAR`) of views of
/// view_width × view_height whose seq_lent views are lens_width × lens_height.
PreviewMapping preview_mapping(const ThumbnailGeometry& thumbnails, double PAR, int view_width,
                               int view_height, int lens_width, int lens_height);

/// A click on the left panel.
struct PreviewClick {
  /// (cx − rectangle_width / 2, cy − rectangle_height / 2, cx + …, cy + …), thumbnail
  /// pixels: the green rectangle.
  RectD rectangle;
  /// The rectangle in lens pixels, each corner rounded; at least one pixel wide and high.
  imaging::Box crop_box;
};
/// The click at (cx, cy). Throws PreviewError when the point is not on the thumbnail or
/// the rectangle lies too far outside the picture to address (an absurd density).
PreviewClick preview_click(const PreviewGeometry& geometry, const PreviewMapping& mapping, double cx,
                           double cy);

/// The 1:1 extract of one lens view: the crop box cut out (opaque black where it leaves
/// the view)
/// and enlarged with nearest-neighbour sampling to extract_width × extract_height.
imaging::Image preview_extract(const imaging::Image& lens_view, const PreviewClick& click,
                               const PreviewGeometry& geometry);

/// A copy of a thumbnail with the rectangle as a green (0, 128, 0) outline 2 pixels wide,
/// in RGB (RGBA stays RGBA). The pixel rule: the corners are rounded to whole pixels
/// (left, top, right, bottom, right and bottom excluded) and the outline is the two
/// outermost rows and columns inside that box, clipped to the thumbnail.
imaging::Image thumbnail_with_rectangle(const imaging::Image& thumbnail, const RectD& rectangle);
/// The same written into `marked`, whose buffer is kept when it already has the size and
/// mode.
void thumbnail_with_rectangle_into(const imaging::Image& thumbnail, const RectD& rectangle, imaging::Image& marked);

/// What the panels show for every view after a click.
struct PreviewImages {
  imaging::Sequence thumbnails_with_rectangle;
  imaging::Sequence cropped_images;
};
/// Both images for every view at once (views in parallel), so that the slider then only
/// switches images. `lens_views` has one view per thumbnail.
PreviewImages prepare_preview(std::span<const imaging::Image> thumbnails,
                              std::span<const imaging::Image> lens_views, const PreviewClick& click,
                              const PreviewGeometry& geometry);
/// The same written into `images`: the buffers of an earlier click are written in place
/// (same thumbnails, same geometry), so a click costs the pixels and not fresh memory.
void prepare_preview_into(std::span<const imaging::Image> thumbnails, std::span<const imaging::Image> lens_views,
                          const PreviewClick& click, const PreviewGeometry& geometry, PreviewImages& images);

/// The right panel before the first click: a white width × height RGB image with
/// "Click on image on the left to display a preview" and, below, "in this window." in
/// black at (10, 10), Arial 15 pixels.
imaging::Image preview_hint(int width, int height);

}  // namespace lenticular
