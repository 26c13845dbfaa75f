// SPDX-License-Identifier: GPL-3.0-or-later
// The preview adjusts thumbnails with the same function that adjusts the full-size views
// on "Set", so each thumbnail's contrast turns around its own mean, as a view's does.
#include "tools/imageedit/enhance_bc.h"

#include "app/data.h"
#include "app/lifecycle.h"
#include "app/show_graphics.h"
#include "lenticular/imageedit/enhance_bc.h"
#include "tools/imageedit/adjustment_panel.h"
#include "tools/imageedit/apply_views.h"

namespace tools {

namespace {

lenticular::EnhanceSettings settings_of(int brightness, int contrast) {
  return {lenticular::factor_from_slider(brightness), lenticular::factor_from_slider(contrast)};
}

}  // namespace

void enhance_bc(app::Data& data) {
  data.logging.info("Adjust brightness/contrast tool launched");
  app::start_new(data);

  AdjustmentPanelSpec spec;
  spec.first = {"Brightness adjustment", "brightness", 0, 200, 100};
  spec.second = {"Contrast adjustment", "contrast", 0, 200, 100};
  spec.help_text = enhance_bc_help();
  spec.PAR = data.picture.PAR.value;  // the preview shows the views in their true shape
  const AdjustmentChoice choice = ask_adjustment(
      data, data.active_seq, spec,
      [](const imaging::Sequence& thumbnails, int brightness, int contrast, std::size_t index) {
        return lenticular::enhance_view(thumbnails[index], settings_of(brightness, contrast));
      });
  if (choice.how == app::WaitResult::abandoned) return;
  if (choice.how == app::WaitResult::cancelled) {
    app::cancel_actions(data);
    return;
  }

  std::optional<imaging::Sequence> enhanced =
      compute_views(data, "Adjusting...", [&views = data.active_seq, choice](imaging::Progress& report) {
        return lenticular::enhance_sequence(views, settings_of(choice.first, choice.second), report);
      });
  if (enhanced) apply_views(data, std::move(*enhanced), "Enhanced");
}

}  // namespace tools
