// SPDX-License-Identifier: GPL-3.0-or-later
// Resizing a sequence for its picture. The new width is a chosen multiple (the "lpi
// factor") of the lenses across the picture, since the lens limits the horizontal
// resolution anyway; the new height follows one of three pixel-aspect options.
//
// Lengths in millimetres, densities per inch. New pixel counts are truncated toward zero;
// the displayed factors and densities are rounded ties to even. Failures throw
// ResizeError with a message naming the value and the cause.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>

#include "imaging/image.h"
#include "imaging/progress.h"
#include "imaging/resample/resample.h"
#include "lenticular/picture/picture.h"
#include "lenticular/settings/form_table.h"
#include "lenticular/settings/setting_value.h"

namespace lenticular {

class ResizeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// How the vertical pixel count follows the new width.
enum class PixelAspectOption { KeepOriginal, MakeSquare, FreeChange };

/// "Keep original", "Make square", "Free change".
const char* pixel_aspect_option_label(PixelAspectOption option);

/// The information box shown when the views have less than one pixel per lens.
inline constexpr const char* oversampling_title = "Horizontal oversampling";
inline constexpr const char* oversampling_text =
    "Your image horizontal pixel size is too small.\nSetting recommended lpi factor value to 1";

/// What the tool reads from the first view and the picture before it asks anything.
struct ResizeFacts {
  int npv = 0;                // first view height, pixels
  int nph = 0;                // first view width, pixels
  double nol = 0;             // lenses across the picture (real)
  double IAR = 0;             // nph / npv × PAR: the views' physical aspect
  double pplh = 0;            // view pixels per lens
  double max_lpi_factor = 0;  // pplh rounded to two decimals, 1 when that is below 1
  bool oversampling = false;  // pplh rounded was below 1: show the oversampling box
  double max_ver_dpi = 0;     // present vertical density, rounded to two decimals

  /// The form's default lpi factor: 2 when max_lpi_factor ≥ 2, else 1.
  double default_lpi_factor() const;
  /// "Existing value: 6.35" ("Existing value: 1" when the factor was set to 1).
  std::string lpi_factor_hint() const;
  /// "Existing value: 381": max_ver_dpi rounded to a whole number.
  std::string vertical_dpi_hint() const;
};

/// The facts for a first view of nph × npv pixels and a picture with width, height and
/// lpi set. Throws ResizeError when the picture lacks one of them or a size is not positive.
ResizeFacts resize_facts(int nph, int npv, const Picture& picture);

/// The tool's settings: the picture as entered in the form and the resize choices.
struct ResizeSettings {
  double pictw = 0;                       // mm
  double picth = 0;                       // mm
  double lpi = 0;                         // lenses per inch
  std::string fitting = fit_horizontal;   // fith, fitv, no_fit
  PixelAspectOption option = PixelAspectOption::KeepOriginal;
  double lpi_factor = 1;                  // at least 1
  std::optional<double> vertical_dpi;     // "Free change" only, at least 1
  imaging::Filter filter = imaging::Filter::Bicubic;  // the "Resize interpolation" preference
  bool operator==(const ResizeSettings&) const = default;
};

/// The Resize form ("Resize settings"): picture width and height (mm, or inches when
/// `inch`; at least 10 mm / 0.39 inch), "Lens lpi value" (at least 1), "lpi factor" (at
/// least 1, default and hint from `facts`) and, with "Free change" only, "Vertical dpi
/// (pixels/inch)" (at least 1, hint from `facts`); radio group "Fitting". Label column 28
/// characters when `os` starts with "macOS", else 32; entries 10 wide.
FormTable resize_table(const std::string& os, bool inch, const ResizeFacts& facts, PixelAspectOption option);

/// The typed settings from the form's converted record (lengths in mm). The option and
/// the filter are chosen outside the form. Throws SettingsError for a missing key.
ResizeSettings resize_settings(const Settings& converted, PixelAspectOption option, imaging::Filter filter);

/// The picture as the form redefines it: `previous` with width, height, lpi and fitting
/// from the settings, fitted to a first view of nph × npv pixels (PAR kept).
Picture redefined_picture(const Picture& previous, const ResizeSettings& settings, int nph, int npv);

/// The new view size and pixel aspect.
struct ResizePlan {
  int width = 0;
  int height = 0;
  PixelAspect PAR;
  bool operator==(const ResizePlan&) const = default;
};

/// The new size for views of facts.nph × facts.npv, `picture` being the picture as
/// redefined and fitted from the form (redefined_picture). The lenses across the picture
/// are counted on that picture, so a width or lpi changed in the form counts.
///  - width = T(lpi_factor × nol);
///  - "Keep original": height = T(width × PAR / IAR), PAR unchanged;
///  - "Make square": height = T(width / IAR), PAR 1;
///  - "Free change": height = T(vertical_dpi × picture height / 25.4), PAR = IAR × height /
///    width rounded to three decimals.
/// Throws ResizeError for an lpi factor or vertical density below 1, a missing vertical
/// density with "Free change", a vertical density that gives a pixel aspect ratio outside
/// 0.016 … 1000 (no saved view could carry it), or a size below one pixel.
ResizePlan resize_plan(const ResizeFacts& facts, const Picture& picture, const ResizeSettings& settings);

/// Every view resized to plan.width × plan.height with `filter`; reports one step per
/// view and stops with imaging::Cancelled when asked.
imaging::Sequence resize_sequence(const imaging::Sequence& views, const ResizePlan& plan, imaging::Filter filter,
                                  imaging::Progress& progress = imaging::no_progress());

}  // namespace lenticular
