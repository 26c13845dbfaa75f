// SPDX-License-Identifier: GPL-3.0-or-later
#include "lenticular/imageedit/resize.h"

#include <limits>

#include "lenticular/imageedit/each_view.h"
#include "lenticular/numbers.h"
#include "lenticular/units.h"

namespace lenticular {

// Works out a new pixel size for a sequence of views from the lens count across a picture, then
// resamples the views to it. resize_facts measures the first view against the present picture, and
// its result feeds both the form built by resize_table and the arithmetic in resize_plan. The
// converted form values become ResizeSettings, which redefined_picture applies to the picture
// before resize_plan counts lenses on it. Only the last step, resize_sequence, handles pixels, so
// an impossible size is refused before any view is resampled.
const char* pixel_aspect_option_label(PixelAspectOption option) {
  switch (option) {
    case PixelAspectOption::KeepOriginal: return "Keep original";
    case PixelAspectOption::MakeSquare: return "Make square";
    case PixelAspectOption::FreeChange: return "Free change";
  }
  return "";
}

double ResizeFacts::default_lpi_factor() const { return max_lpi_factor >= 2 ? 2 : 1; }

std::string ResizeFacts::lpi_factor_hint() const {
  // A factor forced to 1 reads as the plain number the user is told to use.
  return "Existing value: " + (oversampling ? std::string("1") : format_decimal(max_lpi_factor));
}

std::string ResizeFacts::vertical_dpi_hint() const {
  return "Existing value: " + std::to_string(round_to_int(max_ver_dpi));
}

namespace {

// Reads the optionals without testing them, so callers check first. The count stays fractional:
// 254 mm at 40 lpi gives 400 lenses, 100 mm about 157.48.
double lenses_across(const Picture& picture) { return *picture.width * *picture.lpi / mm_per_inch; }

/// A pixel count from a real value, truncated; refuses what cannot become an image side.
int pixel_count(double value, const char* what) {
  // The negated comparison also refuses NaN, which a plain "value < 1" would let through to the
  // conversion.
  if (!(value >= 1))
    throw ResizeError("The new view " + std::string(what) + " would be less than one pixel; choose a larger lpi "
                      "factor or density");
  // Must come before the cast, since converting a double beyond the range of int is undefined.
  if (value > std::numeric_limits<int>::max())
    throw ResizeError("The new view " + std::string(what) + " would be too large; choose a smaller lpi factor or "
                      "density");
  return static_cast<int>(truncate_to_int(value));
}

}  // namespace

ResizeFacts resize_facts(int nph, int npv, const Picture& picture) {
  if (nph < 1 || npv < 1) throw ResizeError("Cannot resize views without pixels");
  if (!picture.width || !picture.height || !picture.lpi)
    throw ResizeError("Resize needs a picture with a width, a height and an lpi value");
  if (!(*picture.width > 0 && *picture.height > 0 && *picture.lpi > 0))
    throw ResizeError("Resize needs a picture width, height and lpi value above 0");
  ResizeFacts facts;
  facts.npv = npv;
  facts.nph = nph;
  facts.nol = lenses_across(picture);
  // The cast prevents integer division: 600 x 400 pixels with PAR 1 give 1.5, not 1.
  facts.IAR = static_cast<double>(nph) / npv * picture.PAR.value;
  facts.pplh = nph / facts.nol;
  facts.max_lpi_factor = round_half_even(facts.pplh, 2);
  // Tested after rounding, so 0.996 pixels per lens becomes 1.00 and is not flagged, while 0.99 is
  // raised to 1 and flagged.
  if (facts.max_lpi_factor < 1) {
    facts.max_lpi_factor = 1;
    facts.oversampling = true;
  }
  // For example, 1500 rows on a height of 100 mm are 15 per mm, or 381 per inch.
  facts.max_ver_dpi = round_half_even(npv / *picture.height * mm_per_inch, 2);
  return facts;
}

FormTable resize_table(const std::string& os, bool inch, const ResizeFacts& facts, PixelAspectOption option) {
  FormTable table;
  table.params = form_params(os, "Resize");
  table.fields = picture_size_fields(inch);
  table.fields.push_back({"lpi", "Lens lpi value", std::string(), "float", 1, no_limit});
  // The cast loses nothing, because default_lpi_factor returns only 1 or 2.
  table.fields.push_back(
      {"lpi_factor", "lpi factor", static_cast<long long>(facts.default_lpi_factor()), "float", 1, no_limit});
  table.params.comments["lpi_factor"] = facts.lpi_factor_hint();
  if (option == PixelAspectOption::FreeChange) {
    table.fields.push_back({"vertical_dpi", "Vertical dpi (pixels/inch)", std::string(), "float", 1, no_limit});
    table.params.comments["vertical_dpi"] = facts.vertical_dpi_hint();
  }
  table.groups = {fitting_group()};
  return table;
}

ResizeSettings resize_settings(const Settings& converted, PixelAspectOption option, imaging::Filter filter) {
  ResizeSettings settings;
  settings.pictw = converted.number("pictw");
  settings.picth = converted.number("picth");
  settings.lpi = converted.number("lpi");
  settings.fitting = converted.text("Fitting");
  settings.option = option;
  settings.lpi_factor = converted.number("lpi_factor");
  // resize_table adds this field for FreeChange alone, so for the other options the key may be
  // absent and the optional stays empty.
  if (converted.contains("vertical_dpi")) settings.vertical_dpi = converted.number("vertical_dpi");
  settings.filter = filter;
  return settings;
}

Picture redefined_picture(const Picture& previous, const ResizeSettings& settings, int nph, int npv) {
  if (!(settings.pictw > 0 && settings.picth > 0 && settings.lpi > 0))
    throw ResizeError("Picture width, height and lpi value must be above 0");
  return define_picture_no_ui(previous, settings.pictw, settings.picth, settings.lpi, settings.fitting, nph, npv);
}

ResizePlan resize_plan(const ResizeFacts& facts, const Picture& picture, const ResizeSettings& settings) {
  if (!(settings.lpi_factor >= 1)) throw ResizeError("The lpi factor must be at least 1");
  if (!picture.width || !picture.height || !picture.lpi) throw ResizeError("Resize needs a defined picture");
  ResizePlan plan;
  plan.PAR = picture.PAR;
  // Comes first because every height below depends on it or is compared with it. A factor of 2
  // over 400 lenses gives 800.
  plan.width = pixel_count(settings.lpi_factor * lenses_across(picture), "width");
  switch (settings.option) {
    case PixelAspectOption::KeepOriginal:
      // With an unchanged PAR this reduces to width x npv / nph: 600 x 400 views widened to 800
      // become 533 high.
      plan.height = pixel_count(plan.width * picture.PAR.value / facts.IAR, "height");
      break;
    case PixelAspectOption::MakeSquare:
      // Dividing by the physical aspect absorbs the old PAR: 600 x 400 views with PAR 2 have IAR
      // 3, so a width of 800 gives 266 rows.
      plan.height = pixel_count(plan.width / facts.IAR, "height");
      plan.PAR = PixelAspect{};
      break;
    case PixelAspectOption::FreeChange: {
      if (!settings.vertical_dpi) throw ResizeError("\"Free change\" needs a vertical dpi value");
      if (!(*settings.vertical_dpi >= 1)) throw ResizeError("The vertical dpi must be at least 1");
      plan.height = pixel_count(*settings.vertical_dpi * *picture.height / mm_per_inch, "height");
      // Uses the truncated pixel counts, so the ratio describes the size really produced. With IAR
      // 1.5, 300 dpi over 100 mm gives 1181 rows, and at width 800 the PAR is 2.214. The width is
      // at least 1 here, as pixel_count guarantees.
      plan.PAR = PixelAspect::decimal(round_half_even(facts.IAR * plan.height / plan.width, 3));
      // The views are saved at (1000 / PAR, 1000) dpi: refused here, not at the save.
      if (!pixel_aspect_in_range(plan.PAR.value))
        throw ResizeError("The vertical dpi gives a pixel aspect ratio of " + format_decimal(plan.PAR.value) +
                          "; it must be " + pixel_aspect_range_text());
      break;
    }
  }
  return plan;
}

imaging::Sequence resize_sequence(const imaging::Sequence& views, const ResizePlan& plan, imaging::Filter filter,
                                  imaging::Progress& progress) {
  return each_view(views, "Resizing...", progress, [&](const imaging::Image& view) {
    return imaging::resize(view, plan.width, plan.height, filter);
  });
}

}  // namespace lenticular
