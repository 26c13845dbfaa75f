// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/lifecycle.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <filesystem>

#include "app/background_canvas.h"
#include "app/data.h"
#include "app/long_work.h"
#include "app/main_window.h"
#include "app/menus.h"
#include "app/progress_frame.h"
#include "app/show_graphics.h"
#include "app/workflow_panel.h"
#include "imaging/errors.h"
#include "imaging/io/codec.h"
#include "imaging/memory.h"
#include "lenticular/picture/picture.h"
#include "lenticular/sequence/sequence_files.h"
#include "lenticular/sequence/sequence_names.h"
#include "lenticular/settings/paths_file.h"
#include "lenticular/settings/preferences.h"

namespace fs = std::filesystem;

namespace app {

namespace {

// Moves the session from one state of its views to another and saves the state on show. A step,
// undo, redo or reset first stores the session's picture with the state being left, then changes
// data.history, and then calls show_state, which sets the active sequence and the picture from the
// history and redraws. The history therefore leads and the other fields follow it. Saving writes
// the active sequence and marks the history as saved, which decides both the title's star and
// whether offer_to_save asks.
void set_title(Data& data, const QString& title) {
  if (data.root) data.root->setWindowTitle(title);
}

void remember_out(Data& data, const std::string& folder) {
  data.paths["out"] = folder;
  lenticular::savepaths(data.paths, data.paths_file);
}

/// The folder of a chosen file, as the paths file keeps it.
std::string folder_of(const QString& file) { return fs::path(file.toStdString()).parent_path().string(); }

/// The folder of the views a step starts from.
fs::path folder_on_show(const Data& data) {
  if (!data.history.empty()) return data.history.current().folder;
  // With no history yet, the folder of the imported sequence serves; without that the path is
  // empty.
  return data.imseq.seqpath.value_or(fs::path());
}

/// Before the state on show changes: a picture defined while it was on show stays with it.
void leave_state(Data& data) { data.history.keep_picture(data.picture); }

/// Puts the history's current state on show: its views become the active sequence, its
/// picture the session's; the title, the buttons, the panel follow, and the views are
/// shown (with `prepared` thumbnails when given).
void show_state(Data& data, std::optional<PreparedThumbnails> prepared = std::nullopt) {
  clear_desktop(data);
  // These cached views were derived from the sequence about to be replaced and would be out of
  // date.
  data.active_seq_view.reset();
  if (data.history.empty()) {
    data.active_seq.clear();
  } else {
    const lenticular::SessionState& state = data.history.current();
    data.active_seq = imaging::share_sequence(state.views);
    data.picture = state.picture;
  }
  if (data.picture.defined)
    make_pictdata_text(data);
  else
    data.picture_data.set("");
  // A state with a single view, such as an interlaced image, does not switch the sequence tools
  // on.
  if (data.active_seq.size() > 1) seqmenu_switch_state(data);
  update_title(data);
  update_actions(data);
  display_workflow(data);
  if (prepared)
    show_graphics(data, data.active_seq, std::move(*prepared));
  else
    show_graphics(data, data.active_seq);
  redraw(data);
}

}  // namespace

void redraw(Data& data) {
  if (data.root) data.root->repaint();
  // Clicks and keys stay in the queue, so none of them can start another command in the middle of
  // the one that is redrawing.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void make_pictdata_text(Data& data) {
  data.picture_data.set(lenticular::make_pictdata_text(data.picture, data.preferences.Length_units == "inch"));
}

void fit_picture(Data& data) {
  // Without a view there is no pixel size to fit the picture to.
  if (data.active_seq.empty()) return;
  const imaging::Image& first = data.active_seq.front();
  lenticular::fit_picture(data.picture, first.width(), first.height());
  make_pictdata_text(data);
}

void update_title(Data& data) {
  if (data.history.empty()) {
    set_title(data, data.root_title);
    return;
  }
  const QString folder = QString::fromStdString(data.history.current().folder.string());
  // Both titles are rebuilt on each call and one is chosen below. For the folder /prints they read
  // "Korvane 10    [/prints]" and, with unsaved work, "Korvane 10*   [/prints]".
  data.root_title_with_path = data.root_title + "    [" + folder + "]";
  data.root_title_with_path_unsaved = data.root_title + "*   [" + folder + "]";
  set_title(data, data.history.unsaved() ? data.root_title_with_path_unsaved : data.root_title_with_path);
}

void start_new(Data& data) {
  if (data.general.clear_on_new) clear_desktop(data);
  redraw(data);
  // The switch holds for one call only: a tool that turned it off keeps the work area this time,
  // and the next start_new clears it again.
  data.general.clear_on_new = true;
  data.active_seq_view.reset();
}

void processed_actions(Data& data, Step step) {
  if (data.general.run_as_function) return;
  // Has to run before the new state is recorded, while the history's current state is still the
  // one the picture belongs to.
  leave_state(data);
  lenticular::SessionState state;
  state.picture = step.picture.value_or(data.picture);
  // The picture is fitted only when its width and height are both set and the step made several
  // views; a single view leaves it as it was given.
  if (state.picture.width && state.picture.height && step.views.size() > 1)
    lenticular::fit_picture(state.picture, step.views.front().width(), step.views.front().height());
  // The views are moved out only now, after the first one's size has been read above.
  state.views = std::move(step.views);
  // Read before recording, because afterwards the history's current state is the new one and its
  // folder would be the answer.
  state.folder = step.folder.value_or(folder_on_show(data));
  state.step = step.name.toStdString();
  apply_history_budget(data);
  data.history.record(std::move(state));
  // Comes after record, so that the mark concerns the new state, and before show_state, whose
  // title depends on it.
  if (step.saved) data.history.mark_saved();
  show_state(data);
}

void processed_actions(Data& data, const QString& name, imaging::Sequence views) {
  processed_actions(data, Step{.name = name, .views = std::move(views)});
}

void record_output(Data& data, const QString& name, const fs::path& file) {
  data.outputs.push_back({name.toStdString(), file});
  display_workflow(data);
}

void start_history(Data& data, lenticular::SessionState imported, PreparedThumbnails prepared) {
  apply_history_budget(data);
  // No picture is stored with an earlier state here, unlike in the steps below, because the import
  // begins a new history.
  data.history.start(std::move(imported));
  show_state(data, std::move(prepared));
}

void undo_actions(Data& data) {
  if (!data.history.can_undo()) return;
  leave_state(data);
  data.history.undo();
  show_state(data);
}

void redo_actions(Data& data) {
  if (!data.history.can_redo()) return;
  leave_state(data);
  data.history.redo();
  show_state(data);
}

void reset_actions(Data& data) {
  // Does nothing when there is no original to return to or when it is already on show.
  if (!data.history.original() || data.history.shows_original()) return;
  leave_state(data);
  apply_history_budget(data);
  data.history.reset(data.picture);
  show_state(data);
}

void apply_history_budget(Data& data) {
  data.history.set_budget(lenticular::history_budget(data.preferences, imaging::physical_memory_bytes()));
  // The panel and the actions depend on the history, so they are brought up to date with whatever
  // the new budget changed in it.
  display_workflow(data);
  update_actions(data);
}

// True means the caller may go on: nothing was unsaved, the work has been saved, or the user gave
// it up. A save that is cancelled or fails gives false, so the caller stops and the views are not
// lost.
bool offer_to_save(Data& data, const QString& title, const QString& text) {
  if (!data.history.unsaved()) return true;
  switch (data.dialogs->ask_save(title, text)) {
    case SaveChoice::save:
      return save_graphics(data);
    case SaveChoice::discard:
      return true;
    case SaveChoice::cancel:
      return false;
  }
  return false;
}

// Writes a single view as one image file and anything else as a numbered sequence. Cancelling
// returns false without a message; sequence and image errors are shown in a dialog and also return
// false, while other exceptions pass to the caller.
bool save_graphics(Data& data) {
  try {
    if (data.active_seq.size() == 1) {
      FileRequest request;
      request.title = "Save interlaced image";
      request.initialdir = QString::fromStdString(data.paths["out"]);
      request.filetypes = {{"All files", {"*.*"}}};
      request.defaultextension = ".png";
      const QString file = data.dialogs->save_file(request);
      if (file.isEmpty()) return false;
      std::optional<imaging::Resolution> resolution;
      // The file gets a resolution only when both densities are known.
      if (data.hppi && data.vppi) resolution = imaging::Resolution{*data.hppi, *data.vppi};
      imaging::write_image(file.toStdString(), data.active_seq.front(), resolution,
                           {.drop_alpha = true, .profile = data.imseq.profile.profile});
      // Reached only after the write succeeded, so a failed save leaves the remembered folder
      // alone.
      remember_out(data, folder_of(file));
      saved_actions(data);
      return true;
    }
    // False here means the user cancelled; a failed write arrives as an exception instead.
    if (!save_sequence(data, data.active_seq).first) return false;
    saved_actions(data);
    return true;
  } catch (const lenticular::SequenceError& e) {
    data.dialogs->error(QString::fromStdString(e.title()), QString::fromUtf8(e.what()));
  } catch (const imaging::ImageError& e) {
    data.dialogs->error("Error", QString::fromUtf8(e.what()));
  }
  return false;
}

// Returns whether a file was chosen, and its name. Errors from the writing are not caught here, so
// callers have to handle them.
std::pair<bool, QString> save_sequence(Data& data, const imaging::Sequence& sequence, const SequenceWrite& write) {
  FileRequest request;
  request.title = "Save first processed image";
  request.initialdir = QString::fromStdString(data.paths["out"]);
  request.filetypes = {{"Graphics", {"*.jpg", "*.tiff", "*.png"}}};
  request.initialfile = QString::fromStdString(lenticular::save_name_proposal(data.imseq.alpha));
  request.defaultextension = QString::fromStdString(data.imseq.imformat.value_or(".png"));
  const QString chosen = data.dialogs->save_file(request);
  if (chosen.isEmpty()) return {false, QString()};
  remember_out(data, folder_of(chosen));
  // Gives one path per view, derived from the chosen name, with .png standing in when the sequence
  // has no format of its own.
  const auto files = lenticular::numbered_save_paths(chosen.toStdString(), sequence.size(),
                                                     data.imseq.imformat.value_or(".png"));
  // All or nothing, off the GUI thread, the bar stepping once per view: a failed file
  // leaves every old one as it was.
  const double PAR = data.picture.PAR.value;
  const int nom_dpi = data.picture.nom_dpi;
  // Like the two values above, copied beforehand so that the work off the GUI thread does not read
  // them from the session.
  const std::optional<imaging::IccProfile> profile = data.imseq.profile.profile;
  // Declared before the work starts so that it outlives it, and is removed on return or when an
  // exception passes.
  const ProgressFrame progress_frame(data, "Saving images...");
  run_long_work(data, progress_frame.view(), [&](imaging::Progress& progress) {
    // A writer given by the caller replaces the default one and receives the same numbered paths.
    if (write)
      write(files, progress);
    else
      lenticular::write_sequence(files, sequence, PAR, nom_dpi, progress, profile);
  });
  return {true, chosen};
}

void saved_actions(Data& data) {
  data.dialogs->info(data.softname, "Active sequence saved");
  // Must come before update_title, which drops the star only once the history no longer counts as
  // unsaved.
  data.history.mark_saved();
  update_title(data);
  redraw(data);
}

}  // namespace app
