// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/display/panel_status.h"

#include <QFont>
#include <QLabel>
#include <QVBoxLayout>

#include "app/background_canvas.h"
#include "app/data.h"
#include "app/lifecycle.h"

namespace tools {

// Empties the work area, then puts a single label into the frame and returns it as the first
// member of the progress view. The frame owns the label, so the view must not outlive it.
app::ProgressView panel_status(app::Data& data) {
  app::clear_desktop(data);
  QFrame* frame = data.bc->get_frame();
  auto* layout = new QVBoxLayout(frame);
  layout->setContentsMargins(5, 5, 5, 5);
  auto* label = new QLabel(frame);
  label->setObjectName("status");
  label->setFont(QFont("Arial", 16));
  label->setMinimumWidth(300);
  layout->addWidget(label, 0, Qt::AlignTop);
  app::redraw(data);
  return {label, nullptr, nullptr};
}

}  // namespace tools
