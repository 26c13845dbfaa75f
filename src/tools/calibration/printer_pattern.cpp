// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/calibration/printer_pattern.h"

#include "app/data.h"
#include "app/lifecycle.h"
#include "app/show_graphics.h"
#include "app/showsave_pattern.h"
#include "forms/job.h"
#include "lenticular/calibration/printer_pattern.h"
#include "tools/calibration/calibration_help.h"
#include "tools/calibration/test_tool.h"

namespace tools {

// Takes the printer pattern from its form to the shown result, ending early when the form or the
// computation yields nothing. start_new runs before the form, so its effect remains even when the
// form is cancelled. The settings accepted by the form are the ones the pattern is made from.
void make_pattern(app::Data& data) {
  app::start_new(data);
  lenticular::FormTable table = lenticular::printer_pattern_table(data.OS.toStdString());
  table.params.help_text = printer_test_pattern_help();
  const auto settings =
      test_form(data, "Printer resolution pattern", std::move(table), [](const lenticular::Settings& converted) {
        const lenticular::PrinterPatternSettings s = lenticular::printer_pattern_settings(converted);
        // Called only for its exceptions, which keep the form open for correction; the layout it
        // returns is discarded.
        lenticular::printer_pattern_layout(s);  // refuses what cannot be built, before any pixel
        return s;
      });
  if (!settings) return;

  const auto pattern = run_test_work(data, [&settings](imaging::Progress& progress) {
    return lenticular::make_printer_pattern(*settings, progress);
  });
  if (!pattern) return;
  data.hppi = settings->pden;
  data.vppi = settings->pden;
  const std::filesystem::path saved = app::showsave_pattern(data, *pattern, "printer pattern");
  app::record_output(data, "Printer pattern", saved);
}

}  // namespace tools
