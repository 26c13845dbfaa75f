// SPDX-License-Identifier: GPL-3.0-or-later
// Rectangle: the rectangle selector on a canvas that shows an image at thumbnail scale.
// The left button draws the rectangle (green, 3 pixels wide) until the first release;
// after that presses on an edge or inside move it (lenticular::RectangleSelector decides
// what a press grabs and how a drag changes it). The aspect label sits in the canvas's
// top-left corner. A double click of the left button or Return asks to confirm; Return
// before any rectangle does nothing. The canvas takes the keyboard focus for Return.
#pragma once

#include <QObject>

#include "lenticular/imageedit/crop.h"
#include "lenticular/imageedit/rectangle.h"

class QGraphicsRectItem;
class QGraphicsSimpleTextItem;
class QGraphicsView;

namespace app {
class SeqWithSlider;
}

namespace tools {

/// The scale from the canvas of `viewer` to its images' pixels, for a rectangle drawn on it.
lenticular::ThumbnailScale canvas_scale(const app::SeqWithSlider& viewer);

class Rectangle : public QObject {
  Q_OBJECT

 public:
  /// Installs the mouse and key handlers on `canvas` and gives it the keyboard focus. The
  /// selector lives as long as the canvas. Return also confirms while the focus is on
  /// `panel` (the widget around the canvas, with its slider and buttons), when given.
  explicit Rectangle(QGraphicsView* canvas, QWidget* panel = nullptr);

  const lenticular::RectangleSelector& selector() const { return m_selector; }
  /// The canvas item of the rectangle (tag "rectangle"); null until the first press.
  QGraphicsRectItem* rect_item() const { return m_rect_id; }
  /// The aspect label's canvas item.
  QGraphicsSimpleTextItem* aspect_item() const { return m_label; }

  /// The caller refused the confirmed rectangle: one without width or height is dropped
  /// so that a new one can be drawn; any other stays to be edited.
  void refuse();

 signals:
  /// The user confirmed `coords` (canvas pixels). Sent after the event that confirmed has
  /// been handled, so the receiver may open a dialog.
  void confirmed(lenticular::RectD coords);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void take_focus();
  void show_selection();
  void confirm();

  QGraphicsView* m_canvas;
  // Kept apart from the canvas: the filter still sees events while the canvas is being
  // destroyed, when asking it for its viewport would call into a half-destroyed view.
  QWidget* m_viewport;
  QWidget* m_panel;
  lenticular::RectangleSelector m_selector;
  QGraphicsRectItem* m_rect_id = nullptr;
  QGraphicsSimpleTextItem* m_label = nullptr;
};

}  // namespace tools
