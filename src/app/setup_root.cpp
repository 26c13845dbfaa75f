// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/setup_root.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLayout>

#include "app/background_canvas.h"
#include "app/commands.h"
#include "app/data.h"
#include "app/exit_actions.h"
#include "app/icon.h"
#include "app/main_window.h"
#include "app/window_geometry.h"
#include "app/workflow_panel.h"

namespace app {

// Prepares the window's background, title, icon and close handler, computes its geometry, and then
// places the work area and the workflow panel side by side before showing it. `data.root` and the
// screen measures must be set beforehand. The close handler keeps a reference to `data`, which
// therefore has to outlive the window.
void setup_root(Data& data) {
  MainWindow* root = data.root;
  data.background_image = QImage(180, 100, QImage::Format_RGB32);
  data.background_image.fill(QColor(data.system_bg));

  root->setWindowTitle(data.root_title);
  root->setWindowIcon(app_icon());
  root->set_close_handler(guarded("Exit", [&data] { exit_actions(data); }));

  const WindowGeometry g = main_window_geometry(data.screen_width, data.screen_height,
                                                data.workflow_frame_width, data.background_image_aspect);
  data.root_width = g.width;
  data.root_height = g.height;

  auto* central = new QWidget(root);
  auto* layout = new QHBoxLayout(central);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  QFrame* panel = build_workflow_panel(data, central);
  data.bc = new BackgroundCanvas(data, central);
  // The stretch factor gives spare width to the work area, not to the panel.
  layout->addWidget(data.bc, 1);
  layout->addWidget(panel);
  root->setCentralWidget(central);

  // The window area below the menu bar is root_width × root_height; only Windows users
  // may resize it.
  if (data.OS == "Windo") {
    // Sizes the content first; adjustSize then fits the window around it.
    central->resize(g.width, g.height);
    root->adjustSize();
  } else {
    central->setFixedSize(g.width, g.height);
    // Ties the window to its layout's size hint, so the fixed content also fixes the window.
    root->layout()->setSizeConstraint(QLayout::SetFixedSize);
  }
  root->move(g.x, g.y);
  root->show();
}

}  // namespace app
