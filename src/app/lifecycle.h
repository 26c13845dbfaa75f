// SPDX-License-Identifier: GPL-3.0-or-later
// The life cycle of the active sequence. A sequence tool starts with start_new (which
// offers to save unsaved work and keeps one level of undo), asks for its settings, puts
// its result into data.active_seq, appends its step name to data.workflow and ends with
// processed_actions (marks the work unsaved, redraws the workflow panel, refits the
// picture, shows the result). "Undo" restores the state at the start of the last tool,
// once; "Reset" returns to the original sequence.
//
// Window titles: "Korvane 10" before an import, root_title_with_path while the work is
// saved, root_title_with_path_unsaved while a tool's result is unsaved.
#pragma once

#include <QString>
#include <utility>

#include "imaging/image.h"

namespace app {

struct Data;

/// First call of every tool that works in the work area.
void start_new(Data& data);
/// Last call of every tool that replaced the active sequence (nothing while the
/// preferences load without a window).
void processed_actions(Data& data);
/// The "Undo" button.
void undo_actions(Data& data);
/// The "Reset" button.
void reset_actions(Data& data);

/// File > "Save active sequence": one image with the print densities, or a numbered
/// sequence at (1000 / PAR, 1000) dpi. A failed write shows "Error" with the cause and
/// leaves the work unsaved; files written before it stay.
void save_graphics(Data& data);
/// Saves `sequence` as numbered files named after a file the user chooses. Returns whether
/// it saved and the chosen path. Throws lenticular::SequenceError for a failed write.
std::pair<bool, QString> save_sequence(Data& data, const imaging::Sequence& sequence);
/// "Active sequence saved", then marks the work saved.
void saved_actions(Data& data);
/// Marks the work saved without writing anything and remembers `out_dir`.
void save_actions(Data& data, const QString& out_dir);

/// Rebuilds the picture summary of the workflow panel from data.picture and the length
/// unit preference.
void make_pictdata_text(Data& data);
/// Fits the picture to the first view of the active sequence and rebuilds the summary.
void fit_picture(Data& data);

/// Lets the main window repaint between the stages of a long tool.
void redraw(Data& data);

}  // namespace app
