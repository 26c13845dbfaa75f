// SPDX-License-Identifier: GPL-3.0-or-later
// The life cycle of the views on show, and the protocol every tool follows.
//
// The views on show are one state of data.history (lenticular/session/history.h): every
// step that changes them records the state after it, so "Undo", "Redo" and "Reset" (a step
// of its own) lose nothing, and no tool asks to save before it starts. Unsaved work is a
// fact: the views on show are not those last saved or imported. Only leaving them behind
// for good (Exit, the window's close box, importing another sequence) asks "Save / Don't
// save / Cancel".
//
// The tool protocol:
// 1. Log the launch line, set data.softname, call start_new(data) (it clears the work
//    area; set data.general.clear_on_new = false first to keep it for this call).
// 2. Ask (a forms::Job form or the tool's own panel). On cancel: cancel_actions(data), stop.
// 3. Compute new views from data.active_seq (never write into data.active_seq; share the
//    views a step does not change: imaging::Image::share).
// 4. End with processed_actions(data, "Cropped", std::move(views)): the views become the
//    state on show, recorded under the step's name. A step that also changes the pixel
//    aspect ratio or the folder of the views passes a Step with its picture or folder.
// A tool that makes something without changing the views (a print, a pattern, a GIF, an
// analysis) never records a step: it ends with record_output(data, "Interlaced", file),
// `file` being what it wrote (empty when nothing was written).
//
// Window titles: "Korvane 10" before any views, then root_title_with_path ("Korvane 10
// [folder]", the folder of the views on show), or root_title_with_path_unsaved ("Korvane
// 10*   [folder]") while they are unsaved.
#pragma once

#include <QString>
#include <filesystem>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "imaging/image.h"
#include "imaging/progress.h"
#include "lenticular/picture/picture.h"
#include "lenticular/session/history.h"

namespace app {

struct Data;
struct PreparedThumbnails;

/// First call of every tool that works in the work area: clears it (unless
/// data.general.clear_on_new was switched off for this call) and drops the views cached
/// from the active sequence.
void start_new(Data& data);

/// What a tool that changed the views records.
struct Step {
  /// The step's name in the workflow panel ("Cropped").
  QString name{};
  /// The new views.
  imaging::Sequence views{};
  /// The picture the views imply when the step changed it (a new pixel aspect ratio, a
  /// picture the tool's form defined); data.picture otherwise. It is fitted to the views.
  std::optional<lenticular::Picture> picture{};
  /// The views' folder when the step put them elsewhere; the folder of the views it
  /// changed otherwise.
  std::optional<std::filesystem::path> folder{};
  /// The step wrote the views to `folder`: they count as saved.
  bool saved = false;
};

/// Last call of every tool that changed the views: records the step in the history and
/// shows its views (nothing while the preferences load without a window).
void processed_actions(Data& data, Step step);
/// The same for the common step: new views under `name`, picture and folder as they are.
void processed_actions(Data& data, const QString& name, imaging::Sequence views);

/// Lists something a tool made without changing the views, with the file it was written
/// to (empty when none), in the workflow panel's outputs.
void record_output(Data& data, const QString& name, const std::filesystem::path& file = {});

/// A new history on imported views (File > "Import sequence"): they are the state on show,
/// the original and saved; shown with the thumbnails made while they were read.
void start_history(Data& data, lenticular::SessionState imported, PreparedThumbnails prepared);

/// The "Undo" and "Redo" buttons (Ctrl+Z, Ctrl+Shift+Z): one state back or forward.
void undo_actions(Data& data);
void redo_actions(Data& data);
/// The "Reset" button: the imported views, with their pixel aspect ratio, as a new step.
void reset_actions(Data& data);

/// Applies the "History memory" preference to the history (the oldest states go when it
/// was lowered) and redraws the workflow panel.
void apply_history_budget(Data& data);

/// Asks `title`: `text` with "Save", "Don't save" and "Cancel" when the views on show are
/// unsaved. True when the caller may go on: nothing unsaved, saved, or "Don't save".
/// "Cancel", closing the question, and a save dialog cancelled or failed give false.
bool offer_to_save(Data& data, const QString& title, const QString& text);

/// File > "Save active sequence": one image with the print densities, or a numbered
/// sequence at (1000 / PAR, 1000) dpi. True when written. A failed write shows "Error"
/// with the cause and leaves the work unsaved; files written before it stay.
bool save_graphics(Data& data);
/// Writes the numbered files of a sequence, all or nothing, off the GUI thread.
using SequenceWrite =
    std::function<void(const std::vector<std::filesystem::path>& files, imaging::Progress& progress)>;

/// Saves `sequence` as numbered files named after a file the user chooses. Returns whether
/// it saved and the chosen path. `write` writes the files (default: the views at (1000 /
/// PAR, 1000) dpi with the sequence's profile; the interpolate tool adds its resume file to
/// the set). Throws lenticular::SequenceError for a failed write.
std::pair<bool, QString> save_sequence(Data& data, const imaging::Sequence& sequence, const SequenceWrite& write = {});
/// "Active sequence saved", then the views on show count as saved.
void saved_actions(Data& data);

/// Rebuilds the picture summary of the workflow panel from data.picture and the length
/// unit preference.
void make_pictdata_text(Data& data);
/// Fits the picture to the first view of the active sequence and rebuilds the summary.
void fit_picture(Data& data);

/// The window title for the views on show (see above).
void update_title(Data& data);

/// Lets the main window repaint between the stages of a long tool.
void redraw(Data& data);

}  // namespace app
