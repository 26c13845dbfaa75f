// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/imageedit/rectangle.h"

#include <QFont>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPen>
#include <QTimer>

#include "app/seq_with_slider.h"

namespace tools {

namespace {

// Above the viewer's image, which stays below every overlay.
constexpr qreal overlay_layer = 1;

}  // namespace

lenticular::ThumbnailScale canvas_scale(const app::SeqWithSlider& viewer) {
  return lenticular::viewer_scale({viewer.canvas_width, viewer.canvas_height, viewer.thumbnails_scale,
                                   viewer.thumbnails_scalex, viewer.thumbnails_scaley},
                                  viewer.PAR);
}

Rectangle::Rectangle(QGraphicsView* canvas, QWidget* panel)
    : QObject(canvas), m_canvas(canvas), m_viewport(canvas->viewport()), m_panel(panel) {
  m_label = canvas->scene()->addSimpleText(QString());
  m_label->setFont(QFont("Arial", 10));
  m_label->setBrush(Qt::black);
  m_label->setZValue(overlay_layer + 1);
  // A white backing keeps the label readable on any image.
  auto* backing = new QGraphicsRectItem(m_label);
  backing->setBrush(QColor(255, 255, 255, 200));
  backing->setPen(Qt::NoPen);
  backing->setFlag(QGraphicsItem::ItemStacksBehindParent);
  backing->hide();
  m_label->setPos(4, 2);

  m_viewport->installEventFilter(this);
  canvas->installEventFilter(this);
  if (panel) {
    // A click on a widget that takes no focus (the slider, a button) hands the focus to the
    // nearest ancestor that takes it: the panel then, so Return still reaches the selector.
    panel->installEventFilter(this);
    if (panel->focusPolicy() == Qt::NoFocus) panel->setFocusPolicy(Qt::ClickFocus);
  }
  canvas->setFocusPolicy(Qt::StrongFocus);
  take_focus();
  // The canvas may not be shown yet, and the menu that started the tool gives the focus
  // back to where it was when it closes: take it again once the start is done.
  QTimer::singleShot(0, this, [this] { take_focus(); });
}

void Rectangle::take_focus() {
  // Return reaches the canvas only in the active window (a dialog that just closed may
  // have left none active).
  QWidget* window = m_canvas->window();
  if (window->isVisible() && !window->isActiveWindow()) window->activateWindow();
  m_canvas->setFocus();
}

void Rectangle::show_selection() {
  const auto& coords = m_selector.coords();
  if (!coords) {
    if (m_rect_id) {
      m_canvas->scene()->removeItem(m_rect_id);
      delete m_rect_id;
      m_rect_id = nullptr;
    }
  } else {
    const QRectF rect(QPointF(coords->left, coords->top), QPointF(coords->right, coords->bottom));
    if (!m_rect_id) {
      m_rect_id = m_canvas->scene()->addRect(rect, QPen(QColor("green"), 3));
      m_rect_id->setData(0, "rectangle");
      m_rect_id->setZValue(overlay_layer);
    } else {
      m_rect_id->setRect(rect);
    }
  }
  const QString text = QString::fromStdString(m_selector.aspect_label());
  if (m_label->text() == text) return;
  m_label->setText(text);
  auto* backing = static_cast<QGraphicsRectItem*>(m_label->childItems().front());
  backing->setRect(m_label->boundingRect().adjusted(-3, -1, 3, 1));
  backing->setVisible(!text.isEmpty());
}

void Rectangle::confirm() {
  if (!m_selector.coords()) return;  // nothing drawn yet
  const lenticular::RectD coords = *m_selector.coords();
  QMetaObject::invokeMethod(
      this, [this, coords] { emit confirmed(coords); }, Qt::QueuedConnection);
}

void Rectangle::refuse() {
  m_selector.refused();
  show_selection();
}

bool Rectangle::eventFilter(QObject* watched, QEvent* event) {
  if ((watched == m_canvas || watched == m_panel) && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
    confirm();
    return true;
  }
  if (watched != m_viewport) return false;
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
      break;
    default:
      return false;
  }
  auto* mouse = static_cast<QMouseEvent*>(event);
  const QPointF at = m_canvas->mapToScene(mouse->position().toPoint());
  switch (event->type()) {
    case QEvent::MouseButtonPress:
      if (mouse->button() != Qt::LeftButton) return false;
      take_focus();
      m_selector.press(at.x(), at.y());
      break;
    case QEvent::MouseMove:
      if (!(mouse->buttons() & Qt::LeftButton)) return false;
      m_selector.drag(at.x(), at.y());
      break;
    case QEvent::MouseButtonRelease:
      if (mouse->button() != Qt::LeftButton) return false;
      m_selector.release();
      break;
    default:  // the double click
      if (mouse->button() != Qt::LeftButton) return false;
      confirm();
      return true;
  }
  show_selection();
  return true;
}

}  // namespace tools
