// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/showsave_pattern.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <filesystem>
#include <optional>

#include "app/background_canvas.h"
#include "app/data.h"
#include "app/long_work.h"
#include "app/seq_with_slider.h"
#include "app/show_graphics.h"
#include "imaging/io/codec.h"
#include "lenticular/display/thumbnails.h"
#include "lenticular/settings/paths_file.h"

namespace app {

namespace {

// Writes the pattern where the user chose; false (after an "Error" message) when it
// could not be written.
bool save_pattern(Data& data, const imaging::Image& pattern, const std::filesystem::path& file) {
  std::optional<imaging::Resolution> resolution;
  if (data.hppi && data.vppi) resolution = imaging::Resolution{*data.hppi, *data.vppi};
  try {
    run_long_work(data, {}, [&](imaging::Progress&) {
      imaging::write_image(file, pattern, resolution, {.drop_alpha = true});
    });
  } catch (const std::exception& error) {
    data.dialogs->error("Error", error.what());
    return false;
  }
  data.paths["out"] = file.parent_path().string();
  try {
    lenticular::savepaths(data.paths, data.paths_file);
  } catch (const std::exception& error) {
    data.dialogs->error("Error", error.what());
  }
  data.dialogs->info("Save", "Pattern saved");
  return true;
}

}  // namespace

void showsave_pattern(Data& data, const imaging::Image& pattern, const std::string& name) {
  const QString save_title = "Save " + QString::fromStdString(name);
  auto* viewer =
      new SeqWithSlider(data, [&](double room_width, double room_height, imaging::Progress& progress) {
        return lenticular::print_thumbnails(pattern, data.hppi, data.vppi, room_width, room_height, progress);
      });
  viewer->remove_slider();
  auto* row = new QHBoxLayout;
  row->setContentsMargins(5, 5, 5, 5);
  row->setSpacing(10);
  row->addStretch();
  auto* save = new QPushButton(save_title);
  auto* cancel = new QPushButton("Cancel");
  row->addWidget(save);
  row->addWidget(cancel);
  viewer->grid()->addLayout(row, 2, 0);
  QObject::connect(save, &QPushButton::clicked, viewer,
                   [&data, viewer] { data.waits.end(viewer, WaitResult::submitted); });
  QObject::connect(cancel, &QPushButton::clicked, viewer,
                   [&data, viewer] { data.waits.end(viewer, WaitResult::cancelled); });

  QPointer<SeqWithSlider> guard(viewer);
  for (;;) {
    const WaitResult how = data.waits.wait_for(viewer);
    if (how == WaitResult::abandoned || !guard) return;
    if (how == WaitResult::cancelled) break;
    FileRequest request;
    request.title = save_title;
    request.initialdir = QString::fromStdString(data.paths["out"]);
    request.filetypes = {{"images", {"*.jpg", "*.jpeg", "*.tif", "*.png"}}};
    request.defaultextension = ".png";
    const QString chosen = data.dialogs->save_file(request);
    if (chosen.isEmpty() || save_pattern(data, pattern, chosen.toStdString())) break;
    if (!guard) return;
  }
  delete guard.data();
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  clear_desktop(data);
  cancel_actions(data);
}

}  // namespace app
