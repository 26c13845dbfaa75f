// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/imageedit/apply_views.h"

#include "app/data.h"
#include "app/lifecycle.h"
#include "app/show_graphics.h"

namespace tools {

void report_failure(app::Data& data, const std::exception& failure) {
  // The cause is decoded as UTF-8, so messages must be in that encoding.
  data.dialogs->error("Error", QString::fromUtf8(failure.what()));
  app::cancel_actions(data);
}

void apply_views(app::Data& data, imaging::Sequence views, const QString& step) {
  // Moved on, not copied: callers give up their views.
  app::processed_actions(data, step, std::move(views));
}

}  // namespace tools
