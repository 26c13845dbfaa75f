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
#include "lenticular/picture/picture.h"
#include "lenticular/sequence/sequence_files.h"
#include "lenticular/sequence/sequence_names.h"
#include "lenticular/settings/paths_file.h"

namespace fs = std::filesystem;

namespace app {

namespace {

void set_title(Data& data, const QString& title) {
  if (data.root) data.root->setWindowTitle(title);
}

void remember_out(Data& data, const std::string& folder) {
  data.paths["out"] = folder;
  lenticular::savepaths(data.paths, data.paths_file);
}

bool more_than_one_view(const Data& data) { return data.active_seq.size() > 1; }

void enable_sequence_tools_if_many(Data& data) {
  if (more_than_one_view(data)) seqmenu_switch_state(data);
}

void refit_if_sized(Data& data) {
  if (data.picture.width && data.picture.height && more_than_one_view(data)) fit_picture(data);
}

/// The folder of a chosen file, as the paths file keeps it.
std::string folder_of(const QString& file) { return fs::path(file.toStdString()).parent_path().string(); }

}  // namespace

void redraw(Data& data) {
  if (data.root) data.root->repaint();
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void make_pictdata_text(Data& data) {
  data.picture_data.set(lenticular::make_pictdata_text(data.picture, data.preferences.Length_units == "inch"));
}

void fit_picture(Data& data) {
  if (data.active_seq.empty()) return;
  const imaging::Image& first = data.active_seq.front();
  lenticular::fit_picture(data.picture, first.width(), first.height());
  make_pictdata_text(data);
}

void start_new(Data& data) {
  if (data.general.clear_on_new) clear_desktop(data);
  redraw(data);
  data.general.clear_on_new = true;
  if (!data.active_seq_saved && data.general.display_save_prompt) {
    if (data.dialogs->ask_yes_no("Warning", "Graphics not saved. Do you want to save it?"))
      save_graphics(data);
    else
      save_actions(data, QString::fromStdString(data.paths["out"]));
  }
  // Undo keeps the sequence as it is; tools make new views rather than write these, so the
  // snapshot shares their pixels.
  data.previous_active_seq = imaging::share_sequence(data.active_seq);
  data.previous_job = data.current_job;
  data.previous_picture = data.picture;
  data.active_seq_view.reset();
}

void processed_actions(Data& data) {
  if (data.general.run_as_function) return;
  clear_desktop(data);
  data.menu_state.save_active = true;
  data.menu_state.view_active = true;
  data.active_seq_saved = false;
  const QString folder = data.imseq.seqpath ? QString::fromStdString(data.imseq.seqpath->string()) : QString();
  data.root_title_with_path_unsaved = data.root_title + "*   [" + folder + "]";
  set_title(data, data.root_title_with_path_unsaved);
  display_workflow(data);
  data.menu_state.reset = true;
  data.menu_state.undo = data.previous_active_seq.size() > 1;
  update_actions(data);
  enable_sequence_tools_if_many(data);
  refit_if_sized(data);
  show_graphics(data, data.active_seq);
  redraw(data);
}

void undo_actions(Data& data) {
  if (!data.workflow.isEmpty()) data.workflow.removeLast();
  display_workflow(data);
  clear_desktop(data);
  data.current_job = data.previous_job;
  data.picture = data.previous_picture;
  if (data.picture.defined) make_pictdata_text(data);
  if (data.previous_active_seq.size() > 1) {
    data.active_seq = imaging::share_sequence(data.previous_active_seq);
    show_graphics(data, data.active_seq);
  }
  data.menu_state.undo = false;
  update_actions(data);
  data.active_seq_saved = true;
  set_title(data, data.root_title_with_path);
  enable_sequence_tools_if_many(data);
  refit_if_sized(data);
  redraw(data);
}

void reset_actions(Data& data) {
  if (!data.active_seq_saved) {
    const YesNoCancel answer =
        data.dialogs->ask_yes_no_cancel("Warning", "Active graphics unsaved. Do you want to save the graphics?");
    if (answer == YesNoCancel::cancel) {
      data.active_seq_saved = true;
      return;
    }
    if (answer == YesNoCancel::yes) save_graphics(data);
  }
  data.active_seq_saved = true;
  if (data.imseq.im) data.active_seq = imaging::share_sequence(*data.imseq.im);
  data.active_seq_view.reset();
  set_title(data, data.root_title_with_path);
  data.menu_state.save_active = false;
  data.workflow.clear();
  display_workflow(data);
  enable_sequence_tools_if_many(data);
  clear_desktop(data);
  data.menu_state.reset = false;
  data.menu_state.undo = false;
  update_actions(data);
}

void save_graphics(Data& data) {
  try {
    if (data.active_seq.size() == 1) {
      FileRequest request;
      request.title = "Save interlaced image";
      request.initialdir = QString::fromStdString(data.paths["out"]);
      request.filetypes = {{"All files", {"*.*"}}};
      request.defaultextension = ".png";
      const QString file = data.dialogs->save_file(request);
      if (file.isEmpty()) return;
      std::optional<imaging::Resolution> resolution;
      if (data.hppi && data.vppi) resolution = imaging::Resolution{*data.hppi, *data.vppi};
      imaging::write_image(file.toStdString(), data.active_seq.front(), resolution,
                           {.drop_alpha = true, .profile = data.imseq.profile.profile});
      remember_out(data, folder_of(file));
      saved_actions(data);
      return;
    }
    if (save_sequence(data, data.active_seq).first) saved_actions(data);
  } catch (const lenticular::SequenceError& e) {
    data.dialogs->error(QString::fromStdString(e.title()), QString::fromUtf8(e.what()));
  } catch (const imaging::ImageError& e) {
    data.dialogs->error("Error", QString::fromUtf8(e.what()));
  }
}

std::pair<bool, QString> save_sequence(Data& data, const imaging::Sequence& sequence) {
  FileRequest request;
  request.title = "Save first processed image";
  request.initialdir = QString::fromStdString(data.paths["out"]);
  request.filetypes = {{"Graphics", {"*.jpg", "*.tiff", "*.png"}}};
  request.initialfile = QString::fromStdString(lenticular::save_name_proposal(data.imseq.alpha));
  request.defaultextension = QString::fromStdString(data.imseq.imformat.value_or(".png"));
  const QString chosen = data.dialogs->save_file(request);
  if (chosen.isEmpty()) return {false, QString()};
  remember_out(data, folder_of(chosen));
  const auto files = lenticular::numbered_save_paths(chosen.toStdString(), sequence.size(),
                                                     data.imseq.imformat.value_or(".png"));
  // All or nothing, off the GUI thread, the bar stepping once per view: a failed file
  // leaves every old one as it was.
  const double PAR = data.picture.PAR.value;
  const int nom_dpi = data.picture.nom_dpi;
  const std::optional<imaging::IccProfile> profile = data.imseq.profile.profile;
  const ProgressFrame progress_frame(data, "Saving images...");
  run_long_work(data, progress_frame.view(), [&](imaging::Progress& progress) {
    lenticular::write_sequence(files, sequence, PAR, nom_dpi, progress, profile);
  });
  return {true, chosen};
}

void saved_actions(Data& data) {
  data.dialogs->info(data.softname, "Active sequence saved");
  data.active_seq_saved = true;
  set_title(data, data.root_title_with_path);
  redraw(data);
}

void save_actions(Data& data, const QString& out_dir) {
  data.active_seq_saved = true;
  remember_out(data, out_dir.toStdString());
  set_title(data, data.root_title_with_path);
  redraw(data);
}

}  // namespace app
