// SPDX-License-Identifier: GPL-3.0-or-later
// The workflow panel on the right of the main window: the picture summary, "Workflow",
// one label per step applied to the active sequence, and the "Undo" and "Reset" buttons.
// The four fixed children are named "picture", "header", "ubutton" and "rbutton".
#pragma once

class QFrame;
class QWidget;

namespace app {

struct Data;

/// Builds the panel (workflow_frame_width wide, as tall as the window, grooved border) with
/// its four named children; "Undo" and "Reset" run the tool entries of those names. Stores
/// the panel and buttons in `data`.
QFrame* build_workflow_panel(Data& data, QWidget* parent);

/// Redraws the step labels from data.workflow, oldest first, under "Workflow".
void display_workflow(Data& data);

}  // namespace app
