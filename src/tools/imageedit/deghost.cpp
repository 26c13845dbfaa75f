// SPDX-License-Identifier: GPL-3.0-or-later
// The preview shows the simulated print of one thumbnail (what the viewer will see of it)
// from the same arithmetic that corrects the full-size views on "Set"; clipping is not
// reported, it shows there as artefacts the user removes with the levels.
#include "tools/imageedit/deghost.h"

#include "app/data.h"
#include "app/lifecycle.h"
#include "app/show_graphics.h"
#include "lenticular/imageedit/deghost.h"
#include "tools/imageedit/adjustment_panel.h"
#include "tools/imageedit/apply_views.h"

namespace tools {

void deghost(app::Data& data) {
  data.logging.info("Deghost tool launched");
  app::start_new(data);

  lenticular::DeghostSettings settings;
  settings.gamma = data.preferences.gamma;
  try {
    // A coefficient edited in the preferences file is read without a range check.
    lenticular::check_deghost_settings(settings);
  } catch (const lenticular::DeghostError& e) {
    report_failure(data, e);
    return;
  }

  AdjustmentPanelSpec spec;
  spec.first = {"Black level adjustment", "black", 0, 100, settings.black_level};
  spec.second = {"White level adjustment", "white", 100, 250, settings.white_level};
  spec.PAR = data.picture.PAR.value;
  spec.help_text = deghost_help();
  const Eigen::MatrixXd gm = lenticular::calc_gm(static_cast<int>(data.active_seq.size()), settings.gamma);
  const AdjustmentChoice choice = ask_adjustment(
      data, data.active_seq, spec,
      [gm](const imaging::Sequence& thumbnails, int black, int white, std::size_t index) {
        return lenticular::simulated_view(gm, thumbnails, black, white, static_cast<int>(index));
      });
  if (choice.how == app::WaitResult::abandoned) return;
  if (choice.how == app::WaitResult::cancelled) {
    app::cancel_actions(data);
    return;
  }

  settings.black_level = choice.first;
  settings.white_level = choice.second;
  std::optional<imaging::Sequence> corrected =
      compute_views(data, "De-ghosting...", [&views = data.active_seq, settings](imaging::Progress& report) {
        return lenticular::deghost_sequence(views, settings, report).corrected;
      });
  if (corrected) apply_views(data, std::move(*corrected), "de-Ghosted");
}

}  // namespace tools
