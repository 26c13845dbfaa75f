// SPDX-License-Identifier: GPL-3.0-or-later
// The import reads everything it needs before it changes the session, so a failure at any
// point (a missing serial number, one view only, an unreadable view, a bad "PAR.txt"),
// and "No" to the memory question, leave the previous sequence, its history and the
// picture as they were, and the program keeps running. Unsaved views are offered for
// saving first, since the import starts a new history.
#include "tools/sequence/get_sequence.h"

#include "app/background_canvas.h"
#include "app/data.h"
#include "app/lifecycle.h"
#include "app/long_work.h"
#include "app/main_window.h"
#include "app/menus.h"
#include "app/progress_frame.h"
#include "app/show_graphics.h"
#include "imaging/errors.h"
#include "imaging/io/codec.h"
#include "lenticular/display/thumbnails.h"
#include "lenticular/sequence/sequence_files.h"
#include "lenticular/settings/paths_file.h"
#include "lenticular/settings/preferences.h"

namespace fs = std::filesystem;

namespace tools {

namespace {

void show_error(app::Data& data, const QString& title, const std::string& text) {
  data.dialogs->error(title, QString::fromStdString(text));
}

/// What the import reads: the views and their thumbnails for the viewer.
struct ImportedViews {
  lenticular::LoadedSequence loaded;
  app::PreparedThumbnails prepared;
};

/// Reads the views off the GUI thread, on every core, while a small frame shows the
/// progress view by view. Each view gets its thumbnail as soon as it is read, so the viewer
/// shows them the moment reading ends.
ImportedViews read_views(app::Data& data, const std::vector<fs::path>& paths, const imaging::ImageInfo& first,
                         double PAR) {
  ImportedViews views;
  views.prepared.room = lenticular::viewer_room(data.bc->canvas_width(), data.bc->canvas_height());
  views.prepared.PAR = PAR;
  lenticular::Thumbnails& thumbnails = views.prepared.thumbnails;
  thumbnails.geometry = lenticular::thumbnail_geometry(first.width, first.height, views.prepared.room.width,
                                                       views.prepared.room.height, PAR);
  thumbnails.images.resize(paths.size());

  const app::ProgressFrame progress_frame(data, "Reading images...");
  const auto filter = lenticular::resize_filter(data.preferences);
  views.loaded = app::run_long_work(data, progress_frame.view(), [&](imaging::Progress& progress) {
    return lenticular::read_sequence(paths, filter, progress, [&](std::size_t i, const imaging::Image& view) {
      thumbnails.images[i] = lenticular::thumbnail(view, thumbnails.geometry);
    });
  });
  return views;
}

}  // namespace

void get_sequence(app::Data& data) {
  data.paths = lenticular::openpaths(data.paths, data.paths_file);
  if (!app::offer_to_save(data, "Warning",
                          "The active sequence is not saved. Save it before you import another sequence?"))
    return;
  app::FileRequest request;
  request.title = "Choose first sequence image";
  request.initialdir = QString::fromStdString(data.paths["in"]);
  const QString chosen = data.dialogs->open_file(request);
  if (chosen.isEmpty()) return;
  const fs::path first = chosen.toStdString();

  lenticular::SequenceLocation location;
  lenticular::SequenceMarkers markers;
  imaging::ImageInfo info;
  std::vector<fs::path> paths;
  try {
    location = lenticular::locate_sequence(first);
    markers = lenticular::read_markers(location.folder);
    info = imaging::read_image_info(first);
    paths = lenticular::sequence_paths(location);
  } catch (const lenticular::SequenceError& e) {
    show_error(data, QString::fromStdString(e.title()), e.what());
    return;
  } catch (const imaging::ImageError& e) {
    show_error(data, "Error", e.what());
    return;
  }

  // The next import starts in this folder, whatever becomes of this one.
  data.paths["in"] = location.folder.string();
  lenticular::savepaths(data.paths, data.paths_file);
  const lenticular::PixelAspect PAR = lenticular::import_pixel_aspect(markers, info.resolution, data.picture.PAR);

  const long long first_missing = location.first_serial + static_cast<long long>(paths.size());
  const auto free = app::memory_available(data);
  if (free && lenticular::import_memory_required(first_missing, info.width, info.height, info.mode) > *free &&
      !data.dialogs->ask_yes_no("Memory", "This sequence may cause memory overflow. Proceed anyway?"))
    return;
  if (paths.size() < 2) {
    show_error(data, "Error", "We need at least two images in the sequence");
    return;
  }

  ImportedViews views;
  try {
    views = read_views(data, paths, info, PAR.value);
  } catch (const lenticular::SequenceError& e) {
    app::clear_desktop(data);
    show_error(data, QString::fromStdString(e.title()), e.what());
    return;
  } catch (const imaging::Cancelled&) {
    app::clear_desktop(data);
    return;
  }

  data.imseq.imformat = location.extension;
  data.imseq.alpha = location.alpha;
  data.imseq.seqpath = location.folder;
  if (markers.dir) {
    data.imseq.dir = *markers.dir;
    data.imseq.dir_specified = true;
  }
  data.imseq.mode = imaging::mode_name(views.loaded.images.front().mode());
  data.imseq.impaths = views.loaded.paths;
  data.imseq.profile = std::move(views.loaded.profile);

  // The first state of a new history: the views (shared with the original, so the import
  // holds them once), with the picture as defined, given their PAR and fitted to them.
  lenticular::SessionState imported;
  imported.views = imaging::share_sequence(views.loaded.images);
  imported.picture = data.picture;
  imported.picture.PAR = PAR;
  const imaging::Image& first_view = imported.views.front();
  if (imported.picture.width && imported.picture.height)
    lenticular::fit_picture(imported.picture, first_view.width(), first_view.height());
  imported.folder = location.folder;
  imported.step = lenticular::imported_step;
  data.imseq.im = std::move(views.loaded.images);
  data.logging.info("Sequence imported");
  app::start_history(data, std::move(imported), std::move(views.prepared));
}

QString chkdir(app::Data& data, const fs::path& seqpath, QString dir) {
  std::error_code error;
  if (fs::exists(seqpath / "LR.txt", error) && dir == "RL" &&
      data.dialogs->ask_yes_no("Warning",
                               "You have specified right-to-left direction in the job form, but the sequence contains "
                               "a direction indicator left-to-right. Do you want to switch the direction to "
                               "left-to-right?"))
    dir = "LR";
  if (fs::exists(seqpath / "RL.txt", error) && dir == "LR" &&
      data.dialogs->ask_yes_no("Warning",
                               "You have specified left-to-right direction in the job form, but the sequence contains "
                               "a direction indicator right-to-left. Do you want to switch the direction to "
                               "right-to-left?"))
    dir = "RL";
  return dir;
}

}  // namespace tools
