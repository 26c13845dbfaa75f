// SPDX-License-Identifier: GPL-3.0-or-later
// The workflow panel on the right of the main window: the picture summary, "Workflow" and
// the history of the views on show (the state on show marked, undone steps greyed until a
// new step replaces them, a line where older steps were let go), the outputs made
// meanwhile (with the file each was saved to), and the "Undo", "Redo" and "Reset" buttons.
// It only draws the session's history and outputs (lenticular/session/history.h).
//
// Children found by name: "picture", "header", "steps" (a scroll area of labels named
// "step", each with the property "place": "done", "current" or "undone", and "let_go"),
// "outputs_header" and "outputs" (labels named "output"), "ubutton", "redobutton",
// "rbutton". No child takes the keyboard: a key press never reaches Undo, Redo or Reset
// by accident. Ctrl+Z and Ctrl+Shift+Z undo and redo (a text entry keeps them for its
// own text while it has the keyboard).
#pragma once

class QFrame;
class QWidget;

namespace app {

struct Data;

/// Builds the panel (workflow_frame_width wide, as tall as the window, grooved border) with
/// its children; the buttons and keys run the tool entries "Undo", "Redo" and "Reset".
/// Stores the panel and buttons in `data`.
QFrame* build_workflow_panel(Data& data, QWidget* parent);

/// Redraws the history and the outputs from data.history and data.outputs.
void display_workflow(Data& data);

}  // namespace app
