// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/seqedit/panel_parts.h"

#include <QEvent>
#include <QGridLayout>
#include <QMouseEvent>
#include <QPixmap>
#include <QProgressBar>
#include <QVBoxLayout>

#include "app/background_canvas.h"
#include "app/data.h"
#include "app/image_qt.h"
#include "app/lifecycle.h"
#include "app/show_graphics.h"
#include "forms/job.h"
#include "lenticular/sequence/sequence_files.h"
#include "tools/sequence/define_picture.h"

namespace tools {

namespace {

/// Forwards left presses on the watched widget; lives as long as it.
class LeftClick : public QObject {
 public:
  // Being a child of the watched widget, the filter is deleted with it and needs no other owner.
  LeftClick(QWidget* widget, std::function<void(QPoint)> on_click)
      : QObject(widget), m_on_click(std::move(on_click)) {
    widget->installEventFilter(this);
  }

 protected:
  // Returning true consumes the left press, so the widget's own handler does not see it. Other
  // buttons and events go on to the base class.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonPress) {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() == Qt::LeftButton) {
        m_on_click(mouse->position().toPoint());
        return true;
      }
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void(QPoint)> m_on_click;
};

}  // namespace

// With digits 8 pixels wide, 10 characters give 10 * 8 + 12 = 92 pixels.
int char_width(const QWidget* widget, int chars) {
  return widget->fontMetrics().horizontalAdvance(QString(chars, '0')) + 12;
}

QPushButton* char_button(const QString& text, int chars) {
  auto* button = new QPushButton(text);
  // A minimum, not a fixed width, so a longer caption can still widen the button.
  button->setMinimumWidth(char_width(button, chars));
  return button;
}

void on_left_click(QWidget* widget, std::function<void(QPoint)> on_click) {
  new LeftClick(widget, std::move(on_click));
}

// The layout makes `panel` a child of the frame, so deleting the returned frame deletes the panel
// as well; ParallaxPanel::run() relies on this.
QFrame* place_in_work_area(app::Data& data, QWidget* panel) {
  QFrame* frame = data.bc->get_frame();
  auto* grid = new QGridLayout(frame);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->addWidget(panel, 0, 0);
  return frame;
}

void show_image(QLabel* label, const imaging::Image& image) {
  label->setPixmap(QPixmap::fromImage(app::to_qimage(image)));
}

// The redraw puts the text on screen before the caller starts its work. The label and bar in the
// result belong to the frame and must not be used once it is removed.
app::ProgressView work_status(app::Data& data, const QString& text) {
  app::clear_desktop(data);
  QFrame* frame = data.bc->get_frame();
  auto* layout = new QVBoxLayout(frame);
  layout->setContentsMargins(10, 10, 10, 10);
  auto* label = new QLabel(text);
  label->setMinimumWidth(300);
  auto* bar = new QProgressBar;
  bar->setRange(0, 100);
  layout->addWidget(label);
  layout->addWidget(bar);
  app::redraw(data);
  return {label, bar, nullptr};
}

void report_error(app::Data& data, const std::exception& error) {
  // A cast of the pointer gives null for other exception types, where a cast of the reference
  // would throw.
  const auto* sequence_error = dynamic_cast<const lenticular::SequenceError*>(&error);
  const QString title = sequence_error ? QString::fromStdString(sequence_error->title()) : QString("Error");
  data.dialogs->error(title, QString::fromUtf8(error.what()));
}

}  // namespace tools
