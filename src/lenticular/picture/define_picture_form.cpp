// SPDX-License-Identifier: GPL-3.0-or-later
#include "lenticular/picture/define_picture_form.h"

#include "lenticular/numbers.h"
#include "lenticular/units.h"

namespace lenticular {

namespace {

// Fills the form's table from the picture record and writes a submitted form back into that
// record. The record holds millimetres, so inches exist only in the defaults, labels and minimums
// chosen here. A length that is not set yet becomes an empty text default instead of a number.
SettingValue length_default(const std::optional<double>& mm, bool inch) {
  if (!mm) return std::string();
  // 100 mm is offered as 3.94 inch; millimetres are offered unrounded.
  return inch ? round_half_even(*mm / mm_per_inch, 2) : *mm;
}

}  // namespace

FormTable define_picture_table(const Picture& picture, const std::string& os, bool inch) {
  const std::string unit = inch ? " (inch)" : " (mm)";
  const double min_w = inch ? picture.pictwmin_inch : picture.pictwmin;
  const double min_h = inch ? picture.picthmin_inch : picture.picthmin;
  FormTable table;
  table.fields = {
      {"pictw", "Picture width" + unit, length_default(picture.width, inch), "float", min_w, no_limit},
      {"picth", "Picture height" + unit, length_default(picture.height, inch), "float", min_h, no_limit},
      {"lpi", "Lens lpi value (1/inch)", picture.lpi ? SettingValue(*picture.lpi) : SettingValue(std::string()),
       "float", 1, no_limit},
  };
  table.groups = {
      {"Fitting",
       {{"Fit to height", std::string(fit_vertical)},
        {"Fit to width", std::string(fit_horizontal)},
        {"Fit to frame", std::string(fit_frame)}},
       std::string(fit_horizontal)},
  };
  table.params = form_params(os, "Define picture");
  return table;
}

void assign_picture(Picture& picture, const Settings& settings, const Settings& converted) {
  picture.defined = true;
  picture.width = converted.number("pictw");
  picture.height = converted.number("picth");
  // The lens density is per inch in both unit modes, so it is taken as entered, unlike the two
  // lengths above.
  picture.lpi = settings.number("lpi");
  picture.fitting = settings.text("Fitting");
}

}  // namespace lenticular
