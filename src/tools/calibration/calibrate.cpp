// SPDX-License-Identifier: GPL-3.0-or-later
// Every check and "Note" of the pattern comes from its layout, which is cheap, so the user
// sees them before the pattern (over a hundred megapixels at 1200 ppi) is made.
#include "tools/calibration/calibrate.h"

#include "app/data.h"
#include "app/showsave_pattern.h"
#include "app/lifecycle.h"
#include "forms/job.h"
#include "lenticular/calibration/pitch_pattern.h"
#include "lenticular/settings/preferences.h"
#include "tools/calibration/calibration_help.h"
#include "tools/calibration/test_tool.h"

namespace tools {

void calibrate(app::Data& data) {
  lenticular::FormTable table =
      lenticular::pitch_pattern_table(data.preferences.Length_units == "inch", data.OS.toStdString());
  table.params.help_text = calibration_help();
  const auto settings = test_form(data, "Calibrate", std::move(table), [&data](const lenticular::Settings& converted) {
    lenticular::PitchPatternSettings s = lenticular::pitch_pattern_settings(converted);
    s.warp_interpolation = lenticular::warp_order(data.preferences);
    show_tool_messages(data, lenticular::pitch_pattern_layout(s).notes);
    return s;
  });
  if (!settings) return;

  const auto pattern = run_test_work(data, [&settings](imaging::Progress& progress) {
    return lenticular::make_pitch_pattern(*settings, progress);
  });
  if (!pattern) return;
  data.hppi = pattern->hppi;
  data.vppi = pattern->vppi;
  const std::filesystem::path saved = app::showsave_pattern(data, pattern->image, pattern->title);
  app::record_output(data, QString::fromStdString(pattern->workflow_step), saved);
}

}  // namespace tools
