// SPDX-License-Identifier: GPL-3.0-or-later
// The lens views, the thumbnails and, after each click, the marked thumbnails and the
// extracts of every view are computed off the GUI thread and kept as pixmaps, so the
// slider only swaps prepared images.
#include "tools/display/preview.h"

#include <QFont>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <algorithm>
#include <optional>
#include <vector>

#include "app/background_canvas.h"
#include "app/data.h"
#include "app/image_qt.h"
#include "app/long_work.h"
#include "app/main_window.h"
#include "app/progress_frame.h"
#include "app/show_graphics.h"
#include "app/text_window.h"
#include "imaging/parallel.h"
#include "forms/job.h"
#include "lenticular/display/preview.h"
#include "lenticular/settings/paths_file.h"
#include "lenticular/settings/preferences.h"
#include "tools/display/display_panel.h"
#include "tools/seqedit/panel_parts.h"
#include "tools/sequence/define_picture.h"

namespace tools {

namespace {


std::vector<QPixmap> pixmaps(const std::vector<QImage>& images) {
  std::vector<QPixmap> result;
  result.reserve(images.size());
  for (const QImage& image : images) result.push_back(QPixmap::fromImage(image));
  return result;
}

std::vector<QImage> qimages(const imaging::Sequence& images) {
  std::vector<QImage> result;
  result.reserve(images.size());
  for (const imaging::Image& image : images) result.push_back(app::to_display_qimage(image));
  return result;
}

/// What the panel works from, prepared before it opens.
struct PreviewWork {
  lenticular::Thumbnails thumbnails;
  lenticular::PreviewGeometry geometry;
  lenticular::PreviewMapping mapping;
  /// seq_lent: data.active_seq_view, or the active sequence when the views are used as
  /// they are. The panel leaves the work area before either can change.
  const imaging::Sequence* lens_views = nullptr;
  std::vector<QImage> thumbnail_images;
  QImage hint;
};

/// The two image panels, the slider and the buttons.
class PreviewPanel : public QWidget {
 public:
  PreviewPanel(app::Data& data, PreviewWork work) : m_data(data), m_work(std::move(work)) {
    setObjectName("preview");
    m_thumbnails = pixmaps(m_work.thumbnail_images);
    m_work.thumbnail_images.clear();
    m_hint = QPixmap::fromImage(m_work.hint);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(5, 5, 5, 5);
    grid->setHorizontalSpacing(5);
    const QFont title_font("Arial", 12);
    int column = 0;
    for (const char* title : {"Picture", "1:1 scale preview"}) {
      auto* label = new QLabel(title);
      label->setFont(title_font);
      grid->addWidget(label, 0, column++, Qt::AlignHCenter);
    }
    m_picture = image_label("picture");
    m_picture->setCursor(Qt::PointingHandCursor);
    on_left_click(m_picture, [this](QPoint at) { click_actions(at); });
    m_extract = image_label("extract");
    grid->addWidget(m_picture, 1, 0);
    grid->addWidget(m_extract, 1, 1);

    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    m_slider = new QSlider(Qt::Horizontal);
    m_slider->setObjectName("slider");
    m_slider->setRange(1, static_cast<int>(m_thumbnails.size()));
    m_slider->setFixedWidth(200);
    auto* done = new QPushButton("Done");
    auto* help = new QPushButton("Help");
    row->addStretch();
    row->addWidget(m_slider);
    row->addWidget(done);
    row->addWidget(help);
    row->addStretch();
    grid->addLayout(row, 2, 0, 1, 2);

    connect(m_slider, &QSlider::valueChanged, this, [this](int s) { slider(s); });
    connect(done, &QPushButton::clicked, this,
            [this] { m_data.waits.end(parentWidget(), app::WaitResult::submitted); });
    connect(help, &QPushButton::clicked, this, [this] { app::disp_text(m_data, preview_help()); });
    slider(1);
  }

  /// Shows view s (1-based): its thumbnail and the hint before the first click, its
  /// marked thumbnail and extract after.
  void slider(int s) {
    displayed_index = static_cast<std::size_t>(std::clamp(s, 1, static_cast<int>(m_thumbnails.size())) - 1);
    if (clicked && displayed_index < m_marked.size())
      show_images(m_marked[displayed_index], m_extracts[displayed_index]);
    else
      show_images(m_thumbnails[displayed_index], m_hint);
  }

  std::size_t displayed_index = 0;
  bool clicked = false;

 private:
  QLabel* image_label(const QString& name) {
    auto* label = new QLabel;
    label->setObjectName(name);
    label->setFixedSize(m_work.geometry.thumbnail_width, m_work.geometry.thumbnail_height);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
  }

  void show_images(const QPixmap& main, const QPixmap& extract) {
    m_picture->setPixmap(main);
    m_extract->setPixmap(extract);
  }

  /// Chooses the region around the clicked point and prepares both images of every view.
  /// Every click writes over the images of the one before (same sizes), so a click costs
  /// the pixels it changes and not the first touch of fresh memory for every view.
  void click_actions(QPoint at) {
    const double cx = std::clamp<double>(at.x(), 0, m_work.geometry.thumbnail_width);
    const double cy = std::clamp<double>(at.y(), 0, m_work.geometry.thumbnail_height);
    lenticular::PreviewClick click;
    try {
      click = lenticular::preview_click(m_work.geometry, m_work.mapping, cx, cy);
    } catch (const std::exception& error) {
      report_error(m_data, error);
      return;
    }
    // The pixmaps share their pixels with the images about to be written: let them go, so
    // the images are written in place (the two on show are copied once, as Qt shares).
    m_marked.clear();
    m_extracts.clear();
    try {
      const PreviewWork& work = m_work;
      app::run_long_work(m_data, {}, [&work, &click, this](imaging::Progress&) {
        lenticular::prepare_preview_into(work.thumbnails.images, *work.lens_views, click, work.geometry, m_images);
        m_marked_images.resize(m_images.thumbnails_with_rectangle.size());
        m_extract_images.resize(m_images.cropped_images.size());
        imaging::parallel_for(0, static_cast<std::ptrdiff_t>(m_marked_images.size()),
                              [this](std::ptrdiff_t b, std::ptrdiff_t e) {
                                for (auto i = static_cast<std::size_t>(b); i < static_cast<std::size_t>(e); ++i) {
                                  app::to_display_qimage_into(m_images.thumbnails_with_rectangle[i],
                                                              m_marked_images[i]);
                                  app::to_display_qimage_into(m_images.cropped_images[i], m_extract_images[i]);
                                }
                              });
      });
    } catch (const std::exception& error) {
      // Images half written are not shown: the panel starts again from the hint.
      report_error(m_data, error);
      clicked = false;
      slider(m_slider->value());
      return;
    }
    m_marked = pixmaps(m_marked_images);
    m_extracts = pixmaps(m_extract_images);
    clicked = true;
    slider(m_slider->value());
  }

  app::Data& m_data;
  PreviewWork m_work;
  std::vector<QPixmap> m_thumbnails, m_marked, m_extracts;
  /// What the last click prepared, kept to be written over by the next one.
  lenticular::PreviewImages m_images;
  std::vector<QImage> m_marked_images, m_extract_images;
  QPixmap m_hint;
  QLabel* m_picture = nullptr;
  QLabel* m_extract = nullptr;
  QSlider* m_slider = nullptr;
};

}  // namespace

Preview::Preview(app::Data& data) {
  data.softname = "Preview";
  data.paths = lenticular::openpaths(data.paths, data.paths_file);
  lenticular::FormTable table =
      lenticular::preview_table(data.OS.toStdString(), data.preferences.Length_units == "inch");
  table.params.help_text = preview_help();
  const auto job = forms::Job::run(data, std::move(table));
  // Cancelled (the form shows the sequence again) or abandoned; a refused value keeps the
  // form open, so the picture changes only with accepted values.
  if (!job->submitted || !job->get_settings(data)) return;
  define_picture_no_ui(data, *job);
  data.logging.info(data.softname.toStdString() + " submitted");

  PreviewWork work;
  const imaging::Sequence& views = data.active_seq;
  const double PAR = data.picture.PAR.value;
  const bool ready = prepare_panel(data, [&] {
    const long long columns = lenticular::preview_lens_columns(*data.picture.width, *data.picture.lpi);
    const imaging::Filter filter = lenticular::resize_filter(data.preferences);
    app::clear_desktop(data);
    const app::ProgressFrame status(data, "Sampling by the lens...");
    data.active_seq_view = app::run_long_work(data, status.view(), [&](imaging::Progress& progress) {
      return lenticular::preview_seq_lent(views, columns, filter, progress);
    });
    data.logging.info(data.softname.toStdString() + " launched");

    const std::optional<double> density = window_monitor_density(data);
    if (!density) {
      data.logging.info("Monitor not found in Preview.");
      return false;
    }

    work.lens_views = data.active_seq_view ? &*data.active_seq_view : &views;
    const lenticular::ViewerRoom room =
        lenticular::preview_room(data.bc->canvas_width(), data.bc->canvas_height());
    work.thumbnails = app::run_long_work(data, status.view(), [&](imaging::Progress& progress) {
      progress.stage("Making thumbnails...");
      lenticular::Thumbnails made =
          lenticular::get_thumbnails_window(views, room.width, room.height, PAR, progress);
      work.thumbnail_images = qimages(made.images);
      return made;
    });
    const lenticular::ThumbnailGeometry& thumbs = work.thumbnails.geometry;
    work.geometry = lenticular::preview_geometry(thumbs.width, thumbs.height, *data.picture.width, *density);
    const imaging::Image& lens = work.lens_views->front();
    work.mapping = lenticular::preview_mapping(thumbs, PAR, views.front().width(), views.front().height(),
                                               lens.width(), lens.height());
    work.hint = app::to_display_qimage(lenticular::preview_hint(thumbs.width, thumbs.height));
    return true;
  });
  if (!ready) return;

  app::clear_desktop(data);
  QPointer<QFrame> frame = place_in_work_area(data, new PreviewPanel(data, std::move(work)));
  if (data.waits.wait_for(frame) == app::WaitResult::abandoned || !frame) return;
  delete frame.data();
  app::cancel_actions(data);
}

}  // namespace tools
