// SPDX-License-Identifier: GPL-3.0-or-later
#include "lenticular/interlace/interlace_form.h"

#include <stdexcept>

namespace lenticular {

FormTable interlace_table(const std::string& os, bool inch) {
  const std::vector<Field> picture_size = picture_size_fields(inch);
  FormTable table;
  table.fields = {
      {"hppi", "Horizontal printing density (pixels/inch)", std::string(), "float", 100, no_limit},
      {"lpi", "Measured pitch (1/inch)", std::string(), "float", 1, no_limit},
      picture_size[0],
      picture_size[1],
      {"marginh", std::string("Margin height") + (inch ? " (inch)" : " (mm)"),
       inch ? SettingValue(0.2) : SettingValue(5LL), "float", 0, no_limit},
  };
  table.groups = {
      {"Sequence direction", {{"Left to right", std::string("LR")}, {"Right to left", std::string("RL")}},
       std::string("LR")},
      {"Alignment pattern position",
       {{"External", std::string("ext")}, {"Internal", std::string("int")}, {"Edge-centered", std::string("ec")}},
       std::string("ext")},
      fitting_group(),
  };
  table.params = form_params(os, "Interlace");
  return table;
}

InterlacePrintSettings interlace_print_settings(const Settings& converted, imaging::Filter filter) {
  InterlacePrintSettings s;
  s.hppi = converted.number("hppi");
  s.lpi = converted.number("lpi");
  s.pictw = converted.number("pictw");
  s.picth = converted.number("picth");
  s.marginh = converted.number("marginh");
  const auto direction = direction_from_text(converted.text("Sequence direction"));
  if (!direction) throw std::invalid_argument("Sequence direction must be LR or RL");
  s.direction = *direction;
  const std::string tpos = converted.text("Alignment pattern position");
  if (tpos != "ext" && tpos != "int" && tpos != "ec")
    throw std::invalid_argument("Alignment pattern position must be ext, int or ec");
  s.tpos = target_position_from_text(tpos);
  s.filter = filter;
  return s;
}

}  // namespace lenticular
