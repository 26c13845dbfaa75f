// SPDX-License-Identifier: GPL-3.0-or-later
// Depth analysis: the form defines the picture; the panel overlays the first and the last
// view and reads the slide as a depth in the print. The views stay as they are: the
// analysis is listed among the outputs, never as a step.
#include "tools/seqedit/depth_analysis.h"

#include <optional>

#include "app/background_canvas.h"
#include "app/data.h"
#include "app/lifecycle.h"
#include "app/show_graphics.h"
#include "forms/job.h"
#include "lenticular/seqedit/depth_analysis.h"
#include "tools/seqedit/panel_parts.h"
#include "tools/seqedit/parallax_measurement.h"
#include "tools/seqedit/seqedit_help.h"

namespace tools {

namespace {

/// The form; what the panel derives from the picture it defines, or nothing when the form
/// was cancelled or a value was refused.
std::optional<lenticular::DepthQuantities> ask_quantities(app::Data& data) {
  lenticular::FormTable table =
      lenticular::depth_table(data.OS.toStdString(), data.preferences.Length_units == "inch");
  table.params.help_text = depth_analysis_help();
  return read_picture_form(data, std::move(table), [&data](const forms::Job& job, const lenticular::Picture& picture) {
    const lenticular::DepthSettings settings = lenticular::depth_settings(job.settings_converted());
    // The picture as defined and fitted, not the entries as typed.
    return lenticular::depth_quantities(*picture.width, *picture.lpi, settings.viewing_angle,
                                        settings.Nr,
                                        data.active_seq.empty() ? 0 : data.active_seq.front().width());
  });
}

}  // namespace

void depth_analysis(app::Data& data) {
  data.softname = "Depth analysis";
  data.general.clear_on_new = false;
  app::start_new(data);
  const std::optional<lenticular::DepthQuantities> quantities = ask_quantities(data);
  data.logging.info("Depth analysis tool launched");
  if (!quantities) return;
  try {
    // The sequence shown behind the form makes way for the panel.
    app::clear_desktop(data);
    const ParallaxResult closed = (new ParallaxPanel(data, *quantities))->run();
    if (closed.how == app::WaitResult::abandoned) return;
    app::record_output(data, "Depth analysis");
  } catch (const std::exception& error) {
    report_error(data, error);
  }
  app::cancel_actions(data);
}

}  // namespace tools
