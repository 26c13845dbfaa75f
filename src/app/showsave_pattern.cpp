// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/showsave_pattern.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <algorithm>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "app/background_canvas.h"
#include "app/data.h"
#include "app/long_work.h"
#include "app/seq_with_slider.h"
#include "app/show_graphics.h"
#include "imaging/io/codec.h"
#include "imaging/io/output_file.h"
#include "lenticular/display/print_preview.h"
#include "lenticular/display/thumbnails.h"
#include "lenticular/settings/paths_file.h"

namespace app {

namespace {

// What the message after a save says: the interlace tool's image is the print, a test
// pattern is named as its button names it ("Calibration pattern saved as cal.tif").
QString saved_text(const std::string& name, const std::filesystem::path& file) {
  QString what = name == "interlace" ? QString("Print") : QString::fromStdString(name);
  if (!what.isEmpty()) what[0] = what[0].toUpper();
  return what + " saved as " + QString::fromStdString(file.filename().string());
}

// Writes the pattern where the user chose; false (after an "Error" message) when it
// could not be written.
bool save_pattern(Data& data, const imaging::Image& pattern, const std::string& name,
                  const std::filesystem::path& file, const imaging::WriteOptions& options) {
  std::optional<imaging::Resolution> resolution;
  if (data.hppi && data.vppi) resolution = imaging::Resolution{*data.hppi, *data.vppi};
  try {
    if (imaging::is_supported_extension(file)) {
      imaging::check_file_dimensions(file, pattern.width(), pattern.height());
      const auto free = disk_space_free(data, file);
      const std::string problem =
          free ? imaging::disk_room_problem(
                     file,
                     imaging::file_size_estimate(file, pattern.width(), pattern.height(), pattern.mode()),
                     *free)
               : std::string();
      if (!problem.empty()) throw std::runtime_error(problem);
    }
    run_long_work(data, {}, [&](imaging::Progress&) {
      imaging::WriteOptions saved = options;
      saved.drop_alpha = true;
      imaging::write_image(file, pattern, resolution, saved);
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
  data.dialogs->info("Save", saved_text(name, file));
  return true;
}

/// The caption row below a pattern (none without a caption), made before the pattern is
/// fitted: the pattern is made lower by the height the caption takes, so that the caption
/// and the buttons below it stay inside the work area. The caption wraps only where the
/// work area is narrower than its text.
class Caption {
 public:
  Caption(const Data& data, const std::string& text) {
    if (text.empty()) return;
    const int room_width = lenticular::viewer_room(data.bc->canvas_width(), data.bc->canvas_height()).width;
    m_label = new QLabel(QString::fromStdString(text));
    m_label->setObjectName("caption");
    m_label->setWordWrap(true);
    m_label->setContentsMargins(5, 5, 5, 0);
    const QMargins margins = m_label->contentsMargins();
    const int one_line =
        m_label->fontMetrics().horizontalAdvance(m_label->text()) + margins.left() + margins.right() + 2;
    m_label->setMinimumWidth(std::max(1, std::min(room_width, one_line)));
    m_height = m_label->heightForWidth(m_label->minimumWidth()) + row_spacing;
  }
  Caption(const Caption&) = delete;
  Caption& operator=(const Caption&) = delete;
  ~Caption() { delete m_label.data(); }  // when never placed

  /// The height the caption row takes in the viewer, spacing included.
  int height() const { return m_height; }
  /// Places the caption in its row below the pattern; the viewer then owns it.
  void place(SeqWithSlider* viewer) {
    if (!m_label) return;
    viewer->grid()->addWidget(m_label, 2, 0);
    m_label = nullptr;
  }

 private:
  static constexpr int row_spacing = 10;  // the viewer grid's vertical spacing
  QPointer<QLabel> m_label;
  int m_height = 0;
};

/// Ends a pattern display: the panel goes and the active sequence shows again.
void close_pattern(Data& data, SeqWithSlider* viewer) {
  delete viewer;
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  clear_desktop(data);
  cancel_actions(data);
}

}  // namespace

namespace {

/// A pattern's viewer in a new work-area frame: the pattern made by `make`, the caption
/// below it and a row of buttons, each ending the wait with its result; the tool's button,
/// when one is offered, comes first and sets `chosen`.
SeqWithSlider* pattern_viewer(Data& data, const SeqWithSlider::ThumbnailMaker& make, const std::string& caption,
                              const std::vector<std::pair<QString, WaitResult>>& buttons, const ViewerTool& tool,
                              bool& chosen) {
  Caption below(data, caption);
  auto* viewer = new SeqWithSlider(data, make, 0, below.height());
  viewer->remove_slider();
  below.place(viewer);
  auto* row = new QHBoxLayout;
  row->setContentsMargins(5, 5, 5, 5);
  row->setSpacing(10);
  row->addStretch();
  if (tool.run) {
    auto* offered = new QPushButton(tool.label);
    row->addWidget(offered);
    QObject::connect(offered, &QPushButton::clicked, viewer, [&data, viewer, &chosen] {
      chosen = true;
      data.waits.end(viewer, WaitResult::submitted);
    });
  }
  for (const auto& [label, how] : buttons) {
    auto* button = new QPushButton(label);
    row->addWidget(button);
    QObject::connect(button, &QPushButton::clicked, viewer,
                     [&data, viewer, how = how] { data.waits.end(viewer, how); });
  }
  viewer->grid()->addLayout(row, 3, 0);
  return viewer;
}

/// The viewer's tool has been chosen: it takes the work area. True when the viewer is to
/// show again (the tool ended through its own buttons).
bool run_tool_of_viewer(Data& data, SeqWithSlider* viewer, const ViewerTool& tool) {
  delete viewer;
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  clear_desktop(data);
  return tool.run();
}

}  // namespace

std::filesystem::path showsave_pattern(Data& data, const imaging::Image& pattern, const std::string& name,
                                       const std::string& caption, const imaging::WriteOptions& options,
                                       const ViewerTool& tool) {
  const QString save_title = "Save " + QString::fromStdString(name);
  const SeqWithSlider::ThumbnailMaker make = [&](double room_width, double room_height, imaging::Progress& progress) {
    return lenticular::print_thumbnails(pattern, data.hppi, data.vppi, room_width, room_height, progress);
  };
  std::filesystem::path saved;
  for (;;) {
    bool chosen = false;
    QPointer<SeqWithSlider> guard(pattern_viewer(
        data, make, caption, {{save_title, WaitResult::submitted}, {"Cancel", WaitResult::cancelled}}, tool, chosen));
    for (;;) {
      const WaitResult how = data.waits.wait_for(guard);
      if (how == WaitResult::abandoned || !guard) return saved;
      if (chosen) break;
      if (how == WaitResult::cancelled) {
        close_pattern(data, guard.data());
        return saved;
      }
      FileRequest request;
      request.title = save_title;
      request.initialdir = QString::fromStdString(data.paths["out"]);
      request.filetypes = {{"images", {"*.jpg", "*.jpeg", "*.tif", "*.png"}}};
      request.defaultextension = ".png";
      const QString chosen_file = data.dialogs->save_file(request);
      if (!chosen_file.isEmpty() && !save_pattern(data, pattern, name, chosen_file.toStdString(), options)) {
        if (!guard) return saved;
        continue;  // not written: the pattern stays on screen to be saved elsewhere
      }
      if (!chosen_file.isEmpty()) saved = chosen_file.toStdString();
      if (guard) close_pattern(data, guard.data());
      return saved;
    }
    if (!run_tool_of_viewer(data, guard.data(), tool)) return saved;
  }
}

void show_written_pattern(Data& data, const lenticular::PrintPreview& preview, const std::string& caption,
                          const ViewerTool& tool) {
  const SeqWithSlider::ThumbnailMaker make = [&](double room_width, double room_height, imaging::Progress&) {
    return lenticular::preview_thumbnails(preview, data.hppi, data.vppi, room_width, room_height);
  };
  for (;;) {
    bool chosen = false;
    QPointer<SeqWithSlider> guard(
        pattern_viewer(data, make, caption, {{"Close", WaitResult::submitted}}, tool, chosen));
    const WaitResult how = data.waits.wait_for(guard);
    if (how == WaitResult::abandoned || !guard) return;
    if (!chosen) {
      close_pattern(data, guard.data());
      return;
    }
    if (!run_tool_of_viewer(data, guard.data(), tool)) return;
  }
}

}  // namespace app
