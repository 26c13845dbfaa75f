// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/imageedit/adjustment_panel.h"

#include <QFrame>
#include <QFutureWatcher>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "app/background_canvas.h"
#include "app/data.h"
#include "app/image_qt.h"
#include "app/long_work.h"
#include "app/progress_frame.h"
#include "app/text_window.h"
#include "lenticular/display/thumbnails.h"

namespace tools {

namespace {

// The room the thumbnails get: the work area less the sliders and buttons below them.
constexpr int room_margin_x = 30;
constexpr int room_margin_y = 180;
// The sliders are as long as the preview less the label column, but never so short that
// two positions share a pixel: a 0–200 slider gets at least 201 pixels besides its handle.
constexpr int label_column = 150;
constexpr int shortest_slider = 120;
constexpr int slider_handle = 20;

int slider_length(int preview_width, const AdjustmentSlider& spec) {
  return std::max({shortest_slider, preview_width - label_column, spec.max - spec.min + 1 + slider_handle});
}

// One preview, made displayable where it is computed; a null image when the arithmetic
// refused the thumbnails (the full-size run reports the cause then).
QImage preview_image(const AdjustmentPreview& preview, const imaging::Sequence& thumbnails, int first,
                     int second, std::size_t index) {
  try {
    return app::to_qimage(preview(thumbnails, first, second, index));
  } catch (const std::exception&) {
    return {};
  }
}

class AdjustmentPanel : public QWidget {
 public:
  /// `first_preview` is view 1 at the initial positions, made with the thumbnails.
  AdjustmentPanel(app::Data& data, lenticular::Thumbnails thumbnails, const QImage& first_preview,
                  const AdjustmentPanelSpec& spec, AdjustmentPreview preview)
      : m_data(data),
        m_thumbnails(std::make_shared<const imaging::Sequence>(std::move(thumbnails.images))),
        m_preview(std::move(preview)),
        m_made(m_thumbnails->size()) {
    setObjectName("adjustment");
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(5, 5, 5, 5);
    m_image = new QLabel;
    m_image->setObjectName("preview");
    m_image->setFixedSize(thumbnails.geometry.width, thumbnails.geometry.height);
    grid->addWidget(m_image, 0, 0, 1, 3, Qt::AlignCenter);

    const int count = static_cast<int>(m_thumbnails->size());
    const AdjustmentSlider image{"Image", "image", 1, std::max(1, count), 1};
    // One length for the three, so they line up.
    const int width = thumbnails.geometry.width;
    const int length =
        std::max({slider_length(width, spec.first), slider_length(width, spec.second), slider_length(width, image)});
    m_first = add_slider(grid, 1, spec.first, length);
    m_second = add_slider(grid, 2, spec.second, length);
    m_view = add_slider(grid, 3, image, length);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addStretch();
    const int button_width = fontMetrics().horizontalAdvance('0') * 10 + 10;
    auto add_button = [&](const char* text, auto&& clicked) {
      auto* button = new QPushButton(text);
      button->setMinimumWidth(button_width);
      buttons->addWidget(button);
      connect(button, &QPushButton::clicked, this, clicked);
    };
    add_button("Set", [this] { end(app::WaitResult::submitted); });
    add_button("Help", [this, help = spec.help_text] { app::disp_text(m_data, help); });
    add_button("Cancel", [this] { end(app::WaitResult::cancelled); });
    buttons->addStretch();
    grid->addLayout(buttons, 4, 0, 1, 3);

    connect(&m_watcher, &QFutureWatcher<QImage>::finished, this, [this] { finished(); });
    m_made_for = key();
    if (!first_preview.isNull()) m_made[0] = QPixmap::fromImage(first_preview);
    refresh();
  }

  int first() const { return m_first->value(); }
  int second() const { return m_second->value(); }

 private:
  struct Key {
    int first = 0;
    int second = 0;
    bool operator==(const Key&) const = default;
  };

  QSlider* add_slider(QGridLayout* grid, int row, const AdjustmentSlider& spec, int length) {
    auto* label = new QLabel(spec.label);
    label->setContentsMargins(5, 5, 5, 5);
    grid->addWidget(label, row, 0, Qt::AlignLeft | Qt::AlignBottom);
    auto* slider = new QSlider(Qt::Horizontal);
    slider->setObjectName(spec.name);
    slider->setRange(spec.min, spec.max);
    slider->setValue(spec.initial);
    slider->setPageStep(10);
    slider->setFixedWidth(length);
    grid->addWidget(slider, row, 1, Qt::AlignLeft | Qt::AlignBottom);
    // The position as a number, as the user sets a factor or a level by it.
    auto* value = new QLabel(QString::number(spec.initial));
    value->setObjectName(spec.name + "_value");
    value->setMinimumWidth(fontMetrics().horizontalAdvance("0000"));
    grid->addWidget(value, row, 2, Qt::AlignLeft | Qt::AlignBottom);
    connect(slider, &QSlider::valueChanged, this, [this, value](int position) {
      value->setText(QString::number(position));
      refresh();
    });
    return slider;
  }

  Key key() const { return {m_first->value(), m_second->value()}; }
  std::size_t shown_index() const { return static_cast<std::size_t>(m_view->value() - 1); }

  // Shows the view on show if its preview for the current positions is made, and keeps
  // the worker busy with what is missing.
  void refresh() {
    if (key() != m_made_for) {
      m_made_for = key();
      std::fill(m_made.begin(), m_made.end(), std::nullopt);
    }
    if (const auto& made = m_made[shown_index()]) m_image->setPixmap(*made);
    start_next();
  }

  // The view on show first, then the others nearest to it.
  std::optional<std::size_t> next_missing() const {
    const std::size_t shown = shown_index();
    const std::size_t count = m_made.size();
    for (std::size_t distance = 0; distance < count; ++distance)
      for (std::size_t index : {shown + distance, shown + count - distance}) {
        index %= count;
        if (!m_made[index]) return index;
      }
    return std::nullopt;
  }

  void start_next() {
    if (m_watcher.isRunning()) return;
    const std::optional<std::size_t> index = next_missing();
    if (!index) return;
    m_running_key = key();
    m_running_index = *index;
    // The worker holds the thumbnails and the function itself, so it may outlive the panel.
    m_watcher.setFuture(QtConcurrent::run(
        [thumbnails = m_thumbnails, preview = m_preview, key = m_running_key, index = *index] {
          return preview_image(preview, *thumbnails, key.first, key.second, index);
        }));
  }

  void finished() {
    if (m_running_key == m_made_for) {
      m_made[m_running_index] = QPixmap::fromImage(m_watcher.result());
      if (m_running_index == shown_index()) m_image->setPixmap(*m_made[m_running_index]);
    }
    start_next();
  }

  void end(app::WaitResult how) {
    if (QWidget* frame = parentWidget()) m_data.waits.end(frame, how);
  }

  app::Data& m_data;
  std::shared_ptr<const imaging::Sequence> m_thumbnails;
  AdjustmentPreview m_preview;
  // Previews made for the positions m_made_for, by view; a null pixmap when one failed.
  std::vector<std::optional<QPixmap>> m_made;
  Key m_made_for{-1, -1};
  QFutureWatcher<QImage> m_watcher;
  Key m_running_key;
  std::size_t m_running_index = 0;
  QLabel* m_image = nullptr;
  QSlider* m_first = nullptr;
  QSlider* m_second = nullptr;
  QSlider* m_view = nullptr;
};

}  // namespace

AdjustmentChoice ask_adjustment(app::Data& data, const imaging::Sequence& views,
                                const AdjustmentPanelSpec& spec, AdjustmentPreview preview) {
  const double room_width = data.bc->canvas_width() - room_margin_x;
  const double room_height = data.bc->canvas_height() - room_margin_y;
  lenticular::Thumbnails thumbnails;
  QImage first_preview;
  {
    const app::ProgressFrame progress(data, "Preparing preview...");
    app::run_long_work(data, progress.view(), [&](imaging::Progress& report) {
      thumbnails = lenticular::get_thumbnails_window(views, room_width, room_height, spec.PAR, report);
      if (!thumbnails.images.empty())
        first_preview = preview_image(preview, thumbnails.images, spec.first.initial, spec.second.initial, 0);
    });
  }

  QFrame* frame = data.bc->get_frame();
  auto* layout = new QGridLayout(frame);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* panel = new AdjustmentPanel(data, std::move(thumbnails), first_preview, spec, std::move(preview));
  layout->addWidget(panel);

  QPointer<QFrame> guard(frame);
  AdjustmentChoice choice;
  choice.how = data.waits.wait_for(frame);
  if (choice.how == app::WaitResult::abandoned || !guard) {
    choice.how = app::WaitResult::abandoned;
    return choice;
  }
  choice.first = panel->first();
  choice.second = panel->second();
  delete guard.data();
  return choice;
}

}  // namespace tools
