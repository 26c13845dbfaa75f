// SPDX-License-Identifier: GPL-3.0-or-later
// The flow Focus and Balance share. A failed measurement or shift (views that the shift
// cannot take, an out-of-range shift factor in the preferences) ends in its message and
// the active sequence shown again, unchanged.
#include "tools/seqedit/plane_shift.h"

#include "app/lifecycle.h"
#include "app/show_graphics.h"
#include "lenticular/seqedit/parallax_shift.h"
#include "tools/seqedit/panel_parts.h"
#include "tools/seqedit/parallax_measurement.h"

namespace tools {

void run_plane_shift(app::Data& data, const PlaneShift& tool) {
  data.logging.info(tool.launch_line);
  app::start_new(data);
  data.parallax_measurement = tool.measurement;
  imaging::Sequence shifted;
  try {
    const ParallaxResult measured = measure_parallaxes(data);
    if (measured.how == app::WaitResult::abandoned) return;
    if (measured.how == app::WaitResult::cancelled) {
      app::cancel_actions(data);
      return;
    }
    const lenticular::ShiftSettings settings{tool.shift(measured.parallaxes), data.preferences.sf};
    const imaging::Sequence& views = data.active_seq;
    shifted = app::run_long_work(
        data, work_status(data, "Shifting..."),
        [&](imaging::Progress& progress) { return lenticular::parallax_shifted(views, settings, progress); });
  } catch (const std::exception& error) {
    report_error(data, error);
    app::cancel_actions(data);
    return;
  }
  app::processed_actions(data, tool.step, std::move(shifted));
}

}  // namespace tools
